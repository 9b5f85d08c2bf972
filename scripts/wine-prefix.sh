#!/bin/bash
# Sourced by build.sh and the tests' Wine runner. prepare_wine_prefix [DESKTOP-SIZE] makes
# the Wine prefix $WINEPREFIX ready once: no crash dialog (a crash fails instead of waiting
# for a click), and Wine's own Tahoma and Marlett, which this Wine finds only inside the
# prefix, so dialogs get Windows' metrics and title bars Windows' buttons. With a size,
# every program of the prefix runs in one virtual desktop of that size.
# Wine's 64-bit loader and server: the build's, found by CMake, else Debian's.
WINE64=${WINE64:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver}
# Quiet, and no prompts to install Mono or Gecko, which nothing here needs.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# shellcheck disable=SC2120 # the size is optional: callers without one mean no virtual desktop
prepare_wine_prefix() {
    [[ -f "$WINEPREFIX/.zamblo-ready" ]] && return 0
    mkdir -p "$WINEPREFIX"
    (
        flock 9
        [[ -f "$WINEPREFIX/.zamblo-ready" ]] && exit 0
        "$WINE64" wineboot --init >/dev/null 2>&1 || true
        "$WINE64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
        if [[ -n "${1:-}" ]]; then
            "$WINE64" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
            "$WINE64" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$1" /f >/dev/null 2>&1
        fi
        cp /usr/share/wine/fonts/{tahoma,tahomabd,marlett}.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
        # Fonts and the desktop setting take effect with the next Wine server.
        "$WINESERVER" -w || true
        touch "$WINEPREFIX/.zamblo-ready"
    ) 9>"$WINEPREFIX.lock"
}
