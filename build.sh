#!/bin/bash
# Builds, runs and tests Zamblo on Debian 12 or 13. Installs the Debian packages it needs
# (scripts/packages.txt) when they are missing.
#
#   ./build.sh run    build, then run the 32-bit product under Wine on this display
#   ./build.sh build  build both targets: products, release archives, test kits, test programs
#   ./build.sh test   build both targets and run the whole suite on each under Wine and Xvfb
#   ./build.sh screenshots   write docs/*.png: Zamblo's windows in a Wine virtual desktop
#   ./build.sh bench  print size, start-up, CPU, memory and display-accuracy figures
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

install_packages() {
    scripts/install.sh
}

build() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j"$(nproc)" "${@:2}"
}

case "${1:-}" in
run)
    install_packages
    build product
    if [[ -z "${DISPLAY:-}" ]]; then
        echo "Built build/product/zamblo.exe, the product." >&2
        echo "There is no X display (DISPLAY is not set), so Zamblo cannot be shown here." >&2
        echo "Run this command in a graphical session, or copy build/product/zamblo.exe to Windows." >&2
        exit 1
    fi
    # The product itself. The log goes to the current directory.
    export WINEPREFIX="$ROOT/build/wineprefix-run"
    source scripts/wine-prefix.sh
    prepare_wine_prefix
    exec "$WINE64" "$ROOT/build/product/zamblo.exe"
    ;;
build)
    install_packages
    build win32
    build win64
    ;;
test)
    install_packages
    echo "build.sh: the packages are here ($SECONDS s)"
    build win32
    build win64
    echo "build.sh: both targets are built ($SECONDS s)"
    # Both suites at once, each with its own X display, Wine prefix and desktop: the 32-bit
    # run proves the product, the 64-bit run the second archive.
    declare -A pid title=([win32]="the 32-bit product" [win64]="the 64-bit build")
    for target in win32 win64; do
        xvfb-run -a -s "-screen 0 1024x768x24" ctest --preset $target >build/$target/ctest.log 2>&1 &
        pid[$target]=$!
        sleep 3 # xvfb-run -a picks its display number racily
    done
    status=0
    for target in win32 win64; do
        code=0
        wait "${pid[$target]}" || code=$?
        echo "=== $target suite (${title[$target]}) ==="
        cat build/$target/ctest.log
        WINEPREFIX="$ROOT/build/$target/wineprefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
        ((code == 0)) || status=$code
    done
    echo "build.sh: both suites ran ($SECONDS s)"
    exit $status
    ;;
screenshots)
    install_packages
    build win32 --target zamblo_screenshots
    export WINEPREFIX="$ROOT/build/wineprefix-shots" ZAMBLO_PROGRAM="Z:$ROOT/build/win32/zamblo.exe"
    source scripts/wine-prefix.sh
    prepare_wine_prefix
    mkdir -p docs
    # The 32-bit driver photographs the 32-bit product.
    # shellcheck disable=SC2016 # the script's $1 and $2 are its own arguments, given after it
    xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        /usr/lib/wine/wine64 explorer /desktop=Zamblo,800x600 "$1" "Z:$2"
        /usr/lib/wine/wineserver -w' _ "$ROOT/build/win32/tests/zamblo_screenshots.exe" "$ROOT/docs"
    for picture in main-idle main-counting about; do
        [[ -f "docs/$picture.bmp" ]] || { echo "no picture of $picture" >&2; exit 1; }
        convert "docs/$picture.bmp" "docs/$picture.png"
        rm "docs/$picture.bmp"
    done
    echo "Written: docs/main-idle.png docs/main-counting.png docs/about.png"
    ;;
bench)
    install_packages
    build win32
    build win64
    exe=build/win32/zamblo.exe
    echo "32-bit zamblo.exe: $(stat -c %s "$exe") bytes ($(( ($(stat -c %s "$exe") + 1023) / 1024 )) KiB; budget 120 KiB)"
    echo "  imports: $(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr '\n' ' ')"
    echo "  largest contributors, in bytes (linker map):"
    python3 scripts/largest.py build/win32/zamblo.map 8
    # One 64-bit driver measures both builds' programs in one Wine prefix and X display.
    z() { echo "Z:$ROOT/build/$1/$2"; }
    if [[ -e /proc/sys/fs/binfmt_misc/qemu-i386 ]] && grep -q enabled /proc/sys/fs/binfmt_misc/qemu-i386; then
        how32="emulated: qemu-i386 runs the 32-bit Wine, so ratios only" emulated=--emulated
    else
        how32="run natively" emulated=
    fi
    # shellcheck disable=SC2016 # the script's $1 to $9 are its own arguments, given after it
    xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        echo; echo "== 64-bit build, run natively by 64-bit Wine =="
        build/win64/wine-run.sh build/win64/bench/zamblo_bench.exe "$1" "$2" "$3" "$4" "$9"
        echo; echo "== 32-bit product, ${10} =="
        build/win64/wine-run.sh build/win64/bench/zamblo_bench.exe "$5" "$6" "$7" "$8" "$9" ${11}' _ \
        "$(z win64 zamblo.exe)" "$(z win64 bench/zamblo_floor.exe)" "$(z win64 bench/zamblo_floor_copy.exe)" \
        "$(z win64 bench/zamblo_minimal.exe)" \
        "$(z win32 zamblo.exe)" "$(z win32 bench/zamblo_floor.exe)" "$(z win32 bench/zamblo_floor_copy.exe)" \
        "$(z win32 bench/zamblo_minimal.exe)" \
        "${2:-16}" "$how32" "$emulated"
    WINEPREFIX="$ROOT/build/win64/wineprefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
    ;;
*)
    echo "usage: $0 run|build|test|screenshots|bench [ROUNDS]" >&2
    exit 2
    ;;
esac
