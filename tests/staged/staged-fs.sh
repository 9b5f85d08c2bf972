#!/bin/bash
# Stages the log's file-system faults from the Linux side, for the suite's staged-fault tests:
#
#   staged-fs.sh mount DIR      DIR/full: a tmpfs of 64 KiB, to be filled to the last byte;
#                               DIR/readonly: a folder holding a log, bind-mounted read-only,
#                               which no one can write, root included;
#                               DIR/flushed: a folder seen through tests/staged/flush-fs.py, which
#                               notes in DIR/flush-journal each write and flush to the disk
#                               that reaches it, and fails the flushes while DIR/fail-flush
#                               exists (with the error it names, else EIO), and the
#                               truncations while DIR/fail-truncate does (else EPERM)
#   staged-fs.sh writable DIR   makes DIR/readonly writable again (the cause removed)
#   staged-fs.sh unmount DIR    takes them away again, and DIR with them; leaves no mount behind
#
# Mounting needs root. Where it cannot be done, DIR/not-staged says why and the tests report
# themselves skipped with that reason; where only the journalling file system cannot be
# mounted, DIR/not-staged-flushed says why, and only its tests are skipped.
set -u
verb=$1
dir=$2

unmount_all() {
    for point in "$dir/flushed" "$dir/readonly" "$dir/full"; do
        while mountpoint -q "$point"; do umount "$point" || umount -l "$point" || break; done
    done
}

# The journalling file system runs in a session of its own with its output in a file: it
# must not hold the output of the test run that started it.
mount_flushed() {
    mkdir -p "$dir/flushed" "$dir/flushed-store"
    if ! /usr/bin/python3 -c 'import fusepy' 2>"$dir/not-staged-flushed"; then
        echo "python3-fusepy is not installed" >"$dir/not-staged-flushed"
        return
    fi
    setsid /usr/bin/python3 "$(dirname "$0")/flush-fs.py" "$dir/flushed-store" "$dir/flushed" \
        "$dir/flush-journal" "$dir/fail-flush" "$dir/fail-truncate" </dev/null >"$dir/flush-fs.log" 2>&1 &
    for ((i = 0; i < 100; i++)); do
        if mountpoint -q "$dir/flushed"; then
            rm -f "$dir/not-staged-flushed"
            return
        fi
        kill -0 $! 2>/dev/null || break
        sleep 0.1
    done
    kill $! 2>/dev/null
    { echo "the journalling file system did not mount:"; cat "$dir/flush-fs.log"; } >"$dir/not-staged-flushed"
}

case "$verb" in
mount)
    unmount_all
    rm -rf "$dir"
    mkdir -p "$dir/full" "$dir/readonly"
    if [[ $EUID -ne 0 ]]; then
        echo "mounting a small file system needs root; this suite runs as $(id -un)" >"$dir/not-staged"
        exit 0
    fi
    if ! mount -t tmpfs -o size=64k,mode=0777 zamblo-full "$dir/full" 2>"$dir/not-staged"; then
        exit 0
    fi
    printf '15.12.2026 9:00:00: Started\r\n' >"$dir/readonly/zamblo.log"
    if ! { mount --bind "$dir/readonly" "$dir/readonly" &&
           mount -o remount,bind,ro "$dir/readonly" "$dir/readonly"; } 2>"$dir/not-staged"; then
        unmount_all
        exit 0
    fi
    rm -f "$dir/not-staged"
    mount_flushed
    ;;
writable)
    mount -o remount,bind,rw "$dir/readonly" "$dir/readonly"
    ;;
unmount)
    unmount_all
    # Nothing is left for a test to take for staged, once nothing is mounted any more.
    for point in "$dir/flushed" "$dir/readonly" "$dir/full"; do
        mountpoint -q "$point" && exit 0
    done
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 mount|writable|unmount DIR" >&2
    exit 2
    ;;
esac
