#!/bin/bash
# fresh-root.sh [--debian 12|13] COMMAND [ARGUMENT...]
#
# Runs COMMAND as a newcomer would on a fresh Debian machine, 12 unless told: as root, in a clean
# clone of this repository's committed HEAD, in a minimal Debian root (debootstrap
# --variant=minbase with git and the certificate store, like CI's debian:12 container) unpacked
# anew for this run.
#
#   scripts/fresh-root.sh ./build.sh test
#   scripts/fresh-root.sh --debian 13 ./build.sh test
#
# The root is made once and kept as a tarball; the packages that runs download are kept too
# (apt's archive folder); nothing installed is. The root reaches the package registries as this
# machine does: its Debian mirror (read from /etc/apt), its name servers, its system-wide npm
# configuration and certificate store (never a user's own). The command's processes and mounts
# live in namespaces of their own, so they end with it, however it ends; the root is removed.
# A 32-bit emulator that the run registered with the kernel is taken out again, so that the
# next run finds the machine as this one did.
#
# In: CI, DISPLAY (and then the X server's sockets), ZAMBLO_FRESH_CACHE: where the tarball and the
# packages are kept (/var/cache/zamblo-fresh-root). Needs root; asks sudo.
set -euo pipefail
if ((EUID != 0)); then
    exec sudo --preserve-env=CI,DISPLAY,ZAMBLO_FRESH_CACHE "$0" "$@"
fi
usage() {
    echo "usage: $0 [--debian 12|13] COMMAND [ARGUMENT...]" >&2
    exit 2
}
suite=bookworm
if [[ "${1:-}" == --debian ]]; then
    case "${2:-}" in
    12) suite=bookworm ;;
    13) suite=trixie ;;
    *) usage ;;
    esac
    shift 2
fi
(($#)) || usage
repo=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
cache=${ZAMBLO_FRESH_CACHE:-/var/cache/zamblo-fresh-root}
tarball=$cache/$suite-minbase.tar
archives=$cache/$suite-archives
mkdir -p "$archives/partial"
# One run at a time; a root that a killed run left is removed.
exec 9>"$cache/lock"
flock 9
rm -rf "$cache"/run.* "$cache"/make.*
say() { echo "fresh-root.sh: $* ($((SECONDS - start)) s)"; }
start=$SECONDS

make_root() {
    if ! command -v debootstrap >/dev/null; then
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
    fi
    # The mirror and the security mirror of this machine's own release serve the others too.
    local mirror security dir host
    host=$(. /etc/os-release && echo "$VERSION_CODENAME")
    mirror=$("$repo/scripts/apt-mirror.sh" "$host")
    security=$("$repo/scripts/apt-mirror.sh" "$host-security" 2>/dev/null || true)
    dir=$(mktemp -d "$cache/make.XXXXXX")
    say "making a minimal Debian $suite root from $mirror, once"
    if ! debootstrap --variant=minbase --include=git,ca-certificates $suite "$dir" "$mirror" \
        >"$cache/debootstrap.log" 2>&1; then
        tail -n 20 "$cache/debootstrap.log" >&2
        echo "fresh-root.sh: debootstrap failed; its log: $cache/debootstrap.log" >&2
        exit 1
    fi
    # An installed Debian's sources: the release and its updates, and its security fixes.
    rm -f "$dir/etc/apt/sources.list"
    {
        printf 'Types: deb\nURIs: %s\nSuites: %s %s-updates\nComponents: main\n' "$mirror" $suite $suite
        printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
        if [[ -n "$security" ]]; then
            printf '\nTypes: deb\nURIs: %s\nSuites: %s-security\nComponents: main\n' "$security" $suite
            printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
        fi
    } >"$dir/etc/apt/sources.list.d/debian.sources"
    # As a new machine comes: no package lists yet, no packages kept.
    rm -rf "$dir"/var/lib/apt/lists/* "$dir"/var/cache/apt/archives/*.deb
    chmod 755 "$dir"
    tar -C "$dir" --numeric-owner -cf "$tarball.new" .
    mv "$tarball.new" "$tarball"
    rm -rf "$dir"
}

[[ -f "$tarball" ]] || make_root
root=$(mktemp -d "$cache/run.XXXXXX")
trap 'rm -rf "$root"' EXIT
tar -C "$root" --numeric-owner -xpf "$tarball"
chmod 755 "$root"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
cp -L /etc/ssl/certs/ca-certificates.crt "$root/etc/ssl/certs/ca-certificates.crt"
[[ -f /etc/npmrc ]] && cp -L /etc/npmrc "$root/etc/npmrc"
git clone --quiet --no-hardlinks "$repo" "$root/root/zamblo"
say "a fresh root with a clone of $(git -C "$repo" rev-parse --short HEAD) in /root/zamblo"

# In new mount and process namespaces: the system's devices and /sys, the kept packages and, with
# a display given, the X sockets bound in; a /proc of the root's own processes, and the kernel's
# handlers of foreign executables as a machine shows them. Whatever the command leaves running
# ends with it, and all of it ends when unshare does: unshare ignores SIGTERM, so this script,
# stopped, kills it.
inside=$(
    cat <<'INSIDE'
set -eu
root=$1 archives=$2
shift 2
binfmt=/proc/sys/fs/binfmt_misc
mount -t binfmt_misc binfmt_misc "$root$binfmt" 2>/dev/null || true
[[ -e $root$binfmt/qemu-i386 ]] && emulator_was_there=1 || emulator_was_there=
mount --rbind /dev "$root/dev"
mount --rbind /sys "$root/sys"
mount --bind "$archives" "$root/var/cache/apt/archives"
if [[ -n "${DISPLAY:-}" && -d /tmp/.X11-unix ]]; then
    mkdir -p "$root/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
fi
code=0
chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" CI="${CI:-}" DISPLAY="${DISPLAY:-}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd /root/zamblo && \"\$@\"" command "$@" || code=$?
if [[ -z $emulator_was_there && -e $root$binfmt/qemu-i386 ]]; then
    echo -1 >"$root$binfmt/qemu-i386"
fi
exit "$code"
INSIDE
)
unshare --mount --pid --fork --kill-child --mount-proc="$root/proc" /bin/bash -c "$inside" _ "$root" "$archives" "$@" &
inner=$!
trap 'kill -KILL "$inner" 2>/dev/null' INT TERM HUP
# A signal ends a wait early; the root is removed only once nothing runs in it.
while :; do
    code=0
    wait "$inner" || code=$?
    kill -0 "$inner" 2>/dev/null || break
done
say "the command ended with exit code $code"
exit "$code"
