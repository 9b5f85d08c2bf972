#!/bin/bash
# Sourced by the tests' Wine runner when ZAMBLO_FORENSICS=1, for the day a test hangs or its
# output stays open: watch_over PID STARTED LIMIT PROGRAM... says on standard error which
# processes of the Wine prefix still run 5 s before the program's time limit of LIMIT seconds
# from STARTED (none if empty), and, once it has ended, which processes still hold its output.
watch_over() {
    local program=$1 started=$2 limit=$3 me=$BASHPID outputs=() output reported='' held fd pid
    shift 3
    for output in "$(readlink "/proc/$program/fd/1" || true)" "$(readlink "/proc/$program/fd/2" || true)"; do
        [[ $output == pipe:* && " ${outputs[*]} " != *" $output "* ]] && outputs+=("$output")
    done
    while [[ -e /proc/$program ]]; do
        if [[ -n "$limit" && -z "$reported" ]] && ((EPOCHSECONDS >= started + limit - 5)); then
            echo "wine-run.sh: $* still runs, 5 s before its time limit of $limit s; running in the prefix:" >&2
            wine_processes >&2
            reported=1
        fi
        sleep 0.2
    done
    # The processes that can still write to the output, less this watch and the runner, which
    # ends next; those of the search itself have ended once it returns.
    for output in "${outputs[@]}"; do
        held=()
        for fd in $(find /proc/[0-9]*/fd -lname "${output//[/\\[}" 2>/dev/null || true); do
            pid=${fd#/proc/} pid=${pid%%/*}
            [[ $pid != "$me" && $pid != "$$" && -e /proc/$pid && " ${held[*]} " != *" $pid "* ]] &&
                grep -qs '^flags:.*[123]$' "${fd/\/fd\///fdinfo/}" && held+=("$pid")
        done
        ((${#held[@]})) || continue
        echo "wine-run.sh: $* has ended, but its output is still held by:" >&2
        for pid in "${held[@]}"; do process_line "$pid" >&2; done
    done
}
