#!/bin/bash
# Builds, runs and tests Zamblo on Debian 12. Installs the Debian packages it needs
# (scripts/packages.txt) when they are missing.
#
#   ./build.sh run    build, then run Zamblo under Wine on this display
#   ./build.sh test   build both targets and run every test under Wine and Xvfb
#   ./build.sh screenshots   write docs/*.png: Zamblo's windows in a Wine virtual desktop
#   ./build.sh bench  print size, start-up, CPU, memory and display-accuracy figures
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

install_packages() {
    local missing=() package
    while read -r package; do
        [[ -z "$package" || "$package" == \#* ]] && continue
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done < scripts/packages.txt
    ((${#missing[@]})) || return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [[ $EUID -ne 0 ]] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j"$(nproc)" "${@:2}"
}

case "${1:-}" in
run)
    install_packages
    build win32
    build win64
    if [[ -z "${DISPLAY:-}" ]]; then
        echo "Built build/win32/zamblo.exe (the product) and build/win64/zamblo.exe." >&2
        echo "There is no X display (DISPLAY is not set), so Zamblo cannot be shown here." >&2
        echo "Run this command in a graphical session, or copy build/win32/zamblo.exe to Windows." >&2
        exit 1
    fi
    # This machine's kernel runs only 64-bit Windows code under Wine; the 32-bit product is
    # the same program built from the same sources. The log goes to the current directory.
    export WINEPREFIX="$ROOT/build/wineprefix-run" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    exec /usr/lib/wine/wine64 "$ROOT/build/win64/zamblo.exe"
    ;;
test)
    install_packages
    build win32 --target all package
    build win64 --target all package
    status=0
    xvfb-run -a -s "-screen 0 1024x768x24" ctest --preset win64 || status=$?
    WINEPREFIX="$ROOT/build/win64/wineprefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
    exit $status
    ;;
screenshots)
    install_packages
    build win64
    export WINEPREFIX="$ROOT/build/wineprefix-shots" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p docs
    xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
        /usr/lib/wine/wine64 explorer /desktop=Zamblo,800x600 "$1" "Z:$2" 
        /usr/lib/wine/wineserver -w' _ "$ROOT/build/win64/tests/zamblo_screenshots.exe" "$ROOT/docs"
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
    echo "32-bit zamblo.exe: $(stat -c %s "$exe") bytes ($(( $(stat -c %s "$exe") / 1024 )) KiB; target at most 512 KiB)"
    echo "  imports: $(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr '\n' ' ')"
    xvfb-run -a -s "-screen 0 1024x768x24" build/win64/wine-run.sh build/win64/bench/zamblo_bench.exe "${2:-5}"
    WINEPREFIX="$ROOT/build/win64/wineprefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
    ;;
*)
    echo "usage: $0 run|test|screenshots|bench [ROUNDS]" >&2
    exit 2
    ;;
esac
