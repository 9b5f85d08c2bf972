#!/bin/bash
# Sourced by the tests' Wine runner. wine_desktop_up LOADER KEEPER makes sure the Wine virtual
# desktop of $WINEPREFIX is up on $DISPLAY before a test program starts, held by the keeper
# program KEEPER (DesktopKeeper.cpp) run by LOADER.
#
# Whoever reads a program's output (CMake listing a program's tests, CTest running one) waits
# until the output is closed, not only until the program ends. So the program must not be the
# one that brings Wine up: a Wine server or desktop started from within it inherits its output
# and keeps it open, in the desktop's case for as long as the desktop stays. The keeper is
# started here, before the program, with its output going to a file of its own.
#
# The keeper holds a lock for as long as it runs; once its window exists it writes the ready
# mark, to which this adds the display. It ends with its X server, so a keeper that runs and
# says this display holds this display's desktop.
KEEPER_LOCK="$WINEPREFIX/.keeper.lock"
KEEPER_LOG="$WINEPREFIX/.keeper.log"
DESKTOP_READY="$WINEPREFIX/.desktop-ready"
DESKTOP_LIMIT=90

keeper_runs() {
    ! flock -n "$KEEPER_LOCK" true
}

# Seconds since a moment of $EPOCHREALTIME, to two places.
seconds_since() {
    awk "BEGIN { printf \"%.2f\", $EPOCHREALTIME - $1 }"
}

# A process as a line of a report: its pid and command line.
process_line() {
    echo "  $1 $(tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null | sed 's/ *$//' || true)"
}

# The processes of this Wine prefix.
wine_processes() {
    local file pid
    for file in $(grep -lsxF "WINEPREFIX=$WINEPREFIX" --null-data /proc/[0-9]*/environ || true); do
        pid=${file#/proc/} pid=${pid%/environ}
        if [[ -e /proc/$pid ]]; then process_line "$pid"; fi
    done
}

# Whatever is left of Wine here (an interrupted run, a desktop on another display) goes
# first, so everything of this Wine is started by the keeper. A keeper that ends before the
# desktop is up is shown with its status and its own words.
bring_desktop_up() {
    local loader=$1 keeper=$2 pid deadline=$((SECONDS + DESKTOP_LIMIT)) launched=$EPOCHREALTIME status
    "$WINESERVER" -k 2>/dev/null || true
    rm -f "$DESKTOP_READY"
    setsid flock -o "$KEEPER_LOCK" "$loader" "$keeper" "Z:$DESKTOP_READY" </dev/null >"$KEEPER_LOG" 2>&1 9>&- &
    pid=$!
    until [[ -e "$DESKTOP_READY" ]]; do
        if ! kill -0 $pid 2>/dev/null; then
            status=0
            wait $pid || status=$?
            echo "wine-run.sh: the desktop keeper ended with status $status after $(seconds_since "$launched") s, before the Wine desktop came up; it said:" >&2
            sed 's/^/  /' "$KEEPER_LOG" >&2
            return 1
        fi
        if ((SECONDS >= deadline)); then
            echo "wine-run.sh: the Wine desktop did not come up within $DESKTOP_LIMIT s; running in the prefix:" >&2
            wine_processes >&2
            "$WINESERVER" -k 2>/dev/null || true
            return 1
        fi
        sleep 0.1
    done
    echo "$DISPLAY" >"$DESKTOP_READY"
}

wine_desktop_up() {
    (
        flock 9
        if ! keeper_runs || [[ "$(cat "$DESKTOP_READY" 2>/dev/null || true)" != "$DISPLAY" ]]; then
            bring_desktop_up "$@"
        fi
    ) 9>"$WINEPREFIX/.desktop.lock"
}
