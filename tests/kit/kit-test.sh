#!/bin/bash
# kit-test.sh KIT FOLDER WINE-RUN PASSED SKIPPED [HANG WINEPREFIX]
#
# Unpacks the test kit KIT into a folder named as awkwardly as a user's may be (a space, a "!",
# Cyrillic letters) in a fresh FOLDER, and runs its run-tests.cmd there under Wine's cmd, through
# the suite's Wine runner WINE-RUN. The kit enters its folder by the long path, as it must on a
# volume that keeps no short names, and Wine's code page lacks the Cyrillic letters. It is
# started as Explorer starts a double-clicked script, with no standard input: passes only if the
# kit waits for a key (and, with no input, goes on at once), and its total says that PASSED test
# programs passed and SKIPPED ran no test, all of them: a kit that lacks a program, a module it
# reads or a DLL it needs fails here. Then one program of it is run as a console starts a
# script ("cmd /c run-tests", no extension), and as PowerShell does: neither may wait, with
# standard input open. Last, a kit whose pictures cannot be taken must fail. Wine's cmd has no
# %cmdcmdline%: each form is given to it by a variable of that name, which cmd reads in its
# place, as Windows' does.
#
# With HANG, a program that never ends (it starts another that never ends either) is run first,
# under a limit of 10 s, then one of the kit's programs: passes only if the hang is reported as
# timed out within its limit, ended with its child, and the other program still runs and passes.
# Its processes are this run's in WINEPREFIX (the runner's): the other width's suite may run
# this test at this very moment, and its programs are left alone (here a stand-in for them).
set -uo pipefail
kit=$1 folder=$2 wine_run=$3 passed=$4 skipped=$5 hang=${6:-} prefix=${7:-}
rm -rf "$folder"
kit_folder="$folder/a kit! Тест"
mkdir -p "$kit_folder"
python3 -m zipfile -e "$kit" "$kit_folder" || exit 1
cd "$kit_folder" || exit 1
# The kit's programs read the zamblo.exe beside them and find nothing staged, as on Windows; the
# kit runs as on a person's machine, not in CI.
export ZAMBLO_PROGRAM='' ZAMBLO_STAGED='' ZAMBLO_STAGED_SCRIPT=''
unset CI
# The kit's last line: so many programs passed and skipped of so many.
total_line() { echo "run-tests: $1 passed, $2 skipped of $3 test programs"; }
expected=$(total_line "$passed" "$skipped" $((passed + skipped)))
script="Z:${PWD//\//\\}\\run-tests.cmd"
explorer="C:\\windows\\system32\\cmd.exe /c \"\"$script\" \""
if [[ -n "$hang" ]]; then
    WINEPREFIX="$folder/other-prefix" bash -c 'exec -a "zamblo_hang.exe --child" sleep 300' </dev/null >/dev/null 2>&1 &
    other=$!
    trap 'kill "$other" 2>/dev/null' EXIT
    cp "$hang" zamblo_hang.exe
    export ZAMBLO_KIT_PROGRAMS="zamblo_hang zamblo_noversion_tests" ZAMBLO_KIT_LIMIT=10
    expected=$(total_line 1 0 2)
fi
started=$EPOCHSECONDS
cmdcmdline=$explorer "$wine_run" cmd.exe /c run-tests.cmd <&- 2>&1 | tr -d '\r' | tee output.txt
status=${PIPESTATUS[0]}
if ! grep -qxF "$expected" output.txt; then
    echo "kit-test.sh: the kit's total is not \"$expected\"" >&2
    exit 1
fi
if [[ -n "$hang" ]]; then
    if ! grep -qxF "zamblo_hang: FAILED, timed out after 10 s" output.txt; then
        echo "kit-test.sh: the program that never ends was not reported as timed out" >&2
        exit 1
    fi
    # Its processes, by their command lines (its arguments follow it; in this script's, nothing
    # does) and their prefix.
    left=()
    for pid in $(pgrep -f 'zamblo_hang\.exe --'); do
        grep -qsxF "WINEPREFIX=$prefix" --null-data "/proc/$pid/environ" && left+=("$pid")
    done
    if ((${#left[@]})); then
        echo "kit-test.sh: the program that never ends, or its child, is still running" >&2
        kill -KILL "${left[@]}"
        exit 1
    fi
    if ! kill "$other" 2>/dev/null; then
        echo "kit-test.sh: the run ended a program of another prefix" >&2
        exit 1
    fi
    if ((status == 0 || EPOCHSECONDS - started > 120)); then
        echo "kit-test.sh: status $status after $((EPOCHSECONDS - started)) s" >&2
        exit 1
    fi
    echo "kit-test.sh: the hang was ended at its limit and reported; the run went on"
    exit 0
fi
if ((status != 0)); then
    echo "kit-test.sh: run-tests.cmd ended with status $status" >&2
    exit 1
fi
if ! grep -qi "press any key" output.txt; then
    echo "kit-test.sh: started as Explorer starts it, the kit did not wait for a key" >&2
    exit 1
fi
echo "kit-test.sh: the kit ran from \"$kit_folder\", as Explorer starts it; reports in its results folder"

# Started otherwise, or in CI, with standard input open and no one to press a key, it ends on
# its own.
export ZAMBLO_KIT_PROGRAMS=zamblo_noversion_tests
for form in "console||cmd  /c run-tests" "PowerShell||C:\\windows\\system32\\cmd.exe /c \"\"$script\"\"" \
    "Explorer in CI|true|$explorer"; do
    IFS='|' read -r name ci line <<<"$form"
    # Input that stays open and brings nothing, as a pipe no one writes to.
    rm -f "$folder/input" && mkfifo "$folder/input"
    sleep 600 >"$folder/input" 2>/dev/null &
    holder=$!
    env ${ci:+"CI=$ci"} cmdcmdline="$line" timeout 300 "$wine_run" cmd.exe /c run-tests <"$folder/input" 2>&1 |
        tr -d '\r' >"$name.txt"
    status=${PIPESTATUS[0]}
    kill "$holder" 2>/dev/null
    if ((status != 0)) || ! grep -qxF "$(total_line 1 0 1)" "$name.txt" ||
        grep -qi "press any key" "$name.txt"; then
        echo "kit-test.sh: started as $name starts it, the kit waited or failed (status $status):" >&2
        cat "$name.txt" >&2
        exit 1
    fi
    echo "kit-test.sh: started as $name starts it, the kit ran and did not wait"
done

# Pictures that cannot be taken fail the run, whatever the test programs did.
mv zamblo_screenshots.exe zamblo_screenshots.exe.away
CI=true cmdcmdline="cmd  /c run-tests" "$wine_run" cmd.exe /c run-tests <&- 2>&1 | tr -d '\r' >no-pictures.txt
status=${PIPESTATUS[0]}
mv zamblo_screenshots.exe.away zamblo_screenshots.exe
if ((status == 0)) || ! grep -qxF "pictures: FAILED, they could not be taken" no-pictures.txt ||
    ! grep -qxF "$(total_line 1 0 1)" no-pictures.txt; then
    echo "kit-test.sh: with no pictures taken, the kit ended with status $status:" >&2
    cat no-pictures.txt >&2
    exit 1
fi
echo "kit-test.sh: a kit that takes no pictures fails"
