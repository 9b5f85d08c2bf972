#!/bin/bash
# Stages the log's file-system faults from the Linux side, for the suite's staged-fault tests:
#
#   staged-fs.sh mount DIR      DIR/full: a tmpfs of 64 KiB, to be filled to the last byte;
#                               DIR/readonly: a folder holding a log, bind-mounted read-only,
#                               which no one can write, root included
#   staged-fs.sh writable DIR   makes DIR/readonly writable again (the cause removed)
#   staged-fs.sh unmount DIR    takes both away again; leaves no mount behind
#
# Mounting needs root. Where it cannot be done, DIR/not-staged says why and the tests report
# themselves skipped with that reason.
set -u
verb=$1
dir=$2

unmount_all() {
    for point in "$dir/readonly" "$dir/full"; do
        while mountpoint -q "$point"; do umount "$point" || umount -l "$point" || break; done
    done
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
    ;;
writable)
    mount -o remount,bind,rw "$dir/readonly" "$dir/readonly"
    ;;
unmount)
    unmount_all
    ;;
*)
    echo "usage: $0 mount|writable|unmount DIR" >&2
    exit 2
    ;;
esac
