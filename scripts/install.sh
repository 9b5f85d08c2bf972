#!/bin/bash
# Installs what scripts/packages.txt lists and this machine (Debian 12 or 13) lacks, and makes
# 32-bit Windows programs run: Wine's 32-bit half, and where the kernel runs no 32-bit code (some
# virtual machines and containers), qemu's i386 emulator registered with the kernel first. Skips
# whatever is already there. As a normal user it asks sudo.
#
#   scripts/install.sh           everything, to build, run and test
#   scripts/install.sh release   only what makes a release's files (the lines marked "release")
set -euo pipefail
cd "$(dirname "$0")"
only=${1:-}

sudo=()
[[ $EUID -ne 0 ]] && sudo=(sudo)
updated=

is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

apt_install() {
    ((${#@})) || return 0
    echo "Installing: $*"
    if [[ -z "$updated" ]]; then
        "${sudo[@]}" apt-get update -qq
        updated=1
    fi
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "$@"
}

# Packages of the list with the given condition ("" for everywhere), as apt or npm names them,
# that this machine lacks; with "release" asked for, only the release's.
missing_packages() {
    local name words condition
    while read -r name words; do
        [[ -z "$name" || "$name" == \#* ]] && continue
        condition=${words%release}
        condition=${condition% }
        [[ "$condition" != "$1" || ("$only" == release && " $words " != *" release "*) ]] && continue
        case "$condition" in
        if-missing) command -v "$name" >/dev/null || echo "$name" ;;
        npm) npm ls -g --depth=0 "$name" 2>/dev/null | grep -qF " $name" || echo "$name" ;;
        *) is_installed "${name%%/*}" || echo "$name" ;;
        esac
    done <packages.txt
}

# Whether this kernel runs 32-bit x86 programs, by trying one before any 32-bit package is
# there: the smallest static i386 program, which only ends (exit 0). It is written into the
# build folder, where programs may run.
kernel_runs_32bit_code() {
    local probe=../build/.i386-probe
    mkdir -p ../build
    printf '%b' '\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00' \
        '\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' \
        '\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00' \
        '\x00\x80\x04\x08\x00\x80\x04\x08\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00' \
        '\x00\x10\x00\x00\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80' >"$probe"
    chmod +x "$probe"
    "$probe" 2>/dev/null
}

# Whether 32-bit programs of Debian's run: the 32-bit loader, once wine32:i386 brought it.
runs_32bit_code() {
    [[ -x /lib/ld-linux.so.2 ]] && /lib/ld-linux.so.2 --version >/dev/null 2>&1
}

# The backports suite, from the same mirror as the machine's own Debian sources.
add_backports() {
    grep -rqs "bookworm-backports" /etc/apt/sources.list /etc/apt/sources.list.d/ && return 0
    local uri
    if ! uri=$(./apt-mirror.sh bookworm); then
        echo "No Debian bookworm source in /etc/apt: cannot add bookworm-backports for qemu." >&2
        exit 1
    fi
    printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' "$uri" |
        "${sudo[@]}" tee /etc/apt/sources.list.d/bookworm-backports.sources >/dev/null
    updated=
}

# The kernel hands 32-bit x86 programs to qemu: qemu's standard entry for i386 ELF
# executables (Debian ships none for it on amd64), with flag F so that the emulator is found
# in any mount namespace.
register_emulator() {
    local binfmt=/proc/sys/fs/binfmt_misc
    [[ -e $binfmt/register ]] || "${sudo[@]}" mount -t binfmt_misc binfmt_misc $binfmt
    [[ -e $binfmt/qemu-i386 ]] && return 0
    local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    echo ":qemu-i386:M::$magic:$mask:/usr/bin/qemu-i386-static:F" | "${sudo[@]}" tee $binfmt/register >/dev/null
}

if [[ "$only" == release ]]; then
    mapfile -t packages < <(missing_packages "")
    apt_install "${packages[@]}"
    exit 0
fi
if grep -q ':i386' packages.txt && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
    updated=
fi
# Where the kernel runs no 32-bit code, qemu takes it before the first 32-bit package comes:
# some of them run 32-bit programs as they are installed.
if ! kernel_runs_32bit_code; then
    mapfile -t packages < <(missing_packages emulated)
    if ((${#packages[@]})); then
        # Debian 12 takes them from its backports; a later Debian's own are as new.
        if [[ $(. /etc/os-release && echo "$VERSION_CODENAME") == bookworm ]]; then
            add_backports
        else
            packages=("${packages[@]%%/*}")
        fi
        apt_install "${packages[@]}"
    fi
    register_emulator
    if ! kernel_runs_32bit_code; then
        echo "32-bit programs do not run here, even under qemu." >&2
        exit 1
    fi
fi
mapfile -t packages < <(missing_packages "")
apt_install "${packages[@]}"
mapfile -t packages < <(missing_packages if-missing)
apt_install "${packages[@]}"
if ! runs_32bit_code; then
    echo "32-bit programs of Debian's do not run here." >&2
    exit 1
fi
[[ -e /proc/sys/fs/binfmt_misc/qemu-i386 ]] && echo "32-bit code runs here under qemu's i386 emulator."

mapfile -t packages < <(missing_packages npm)
if ((${#packages[@]})); then
    echo "Installing with npm: ${packages[*]}"
    "${sudo[@]}" npm install -g --no-audit --no-fund --loglevel=error "${packages[@]}"
fi
