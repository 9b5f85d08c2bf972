#!/bin/bash
# The Wine runner from a cold start: Wine taken down, and the desktop keeper held back for a
# few seconds, as a busy machine holds it back. A test program's list of tests, read through
# the runner the way CMake reads it (until its output is closed), must come whole and end
# with the program: no Wine process that the program started may keep its output open. The
# runner says how a program that failed ended, a program killed from outside included, and how
# a keeper that could not bring the desktop up ended; asked for its forensics, it names a process
# left behind holding a program's output.
#
#   runner-test.sh RUNNER WINESERVER WINEPREFIX TEST-PROGRAM HANG
set -u
runner=$1 wineserver=$2 prefix=$3 program=$4 hang=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAILED: $*"
    exit 1
}
# Takes this prefix's Wine down, and waits until its desktop keeper is gone too.
take_wine_down() {
    WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null
    flock "$prefix/.keeper.lock" true
}

take_wine_down

# The runner starts the keeper in a session of its own; here that start waits three seconds.
mkdir "$work/bin"
cat >"$work/bin/setsid" <<EOF
#!/bin/sh
touch "$work/held-back"
sleep 3
exec /usr/bin/setsid "\$@"
EOF
chmod +x "$work/bin/setsid"

mkfifo "$work/output"
cat "$work/output" >"$work/listing" &
reader=$!
PATH="$work/bin:$PATH" "$runner" "$program" --gtest_list_tests >"$work/output" 2>&1
status=$?
ended=$EPOCHREALTIME
[[ -e "$work/held-back" ]] || fail "the runner started no desktop keeper in a session of its own"

# The output must close within a few seconds of the program's end.
for ((i = 0; i < 50; i++)); do
    kill -0 $reader 2>/dev/null || break
    sleep 0.1
done
if kill -0 $reader 2>/dev/null; then
    take_wine_down
    wait $reader
    fail "the test program's output was still open 5 s after the program ended (ZAMBLO_FORENSICS=1 names what holds it)"
fi
wait $reader
closed=$EPOCHREALTIME

echo "The program ended with $status; its output closed $(awk "BEGIN { print $closed - $ended }") s later."
((status == 0)) || { head -20 "$work/listing"; fail "the listing ended with $status"; }
grep -q '^LogTest\.' "$work/listing" || { head -20 "$work/listing"; fail "no test of the log in the listing"; }

# Asked for its forensics, the runner names a process left behind holding the output.
ZAMBLO_FORENSICS=1 "$runner" cmd /c "start /b cmd /c ping -n 3 127.0.0.1 >nul" 2>&1 | cat >"$work/report"
cat "$work/report"
grep -A9 'has ended, but its output is still held by:' "$work/report" | grep -q 'ping -n 3 127.0.0.1' ||
    fail "the runner did not name the process left holding the output"
# Every Wine process runs without address randomisation, the program's children too: with it,
# a process's heap may cover the page that Wine maps at a fixed address, and it dies unstarted.
# Its answer is what it writes; Wine's own messages (on its error output) are not.
personality=$("$runner" cmd /c "start /wait /b cmd /c type Z:\\proc\\self\\personality" 2>"$work/errors" |
    tr -d '\r\n')
echo "The personality of a program's child: $personality"
if ! [[ $personality =~ ^[0-9a-f]{8}$ ]] || (((0x$personality & 0x40000) == 0)); then
    cat "$work/errors"
    fail "a program's child runs with address randomisation (personality $personality)"
fi
# A program that fails says how it ended, even when it wrote nothing.
"$runner" cmd /c "exit 3" >"$work/report" 2>&1
status=$?
cat "$work/report"
((status == 3)) || fail "the runner ended with $status for a program that ended with 3"
grep -q 'ended with status 3' "$work/report" || fail "the runner did not say how the program ended"

# A program that dies without ending (killed from outside, as when its Wine or emulator goes)
# fails, in either width: it must not pass with status 0. The program itself is killed once it
# runs, not Wine's start.exe, which would wait for it, and only this prefix's: the other width's
# suite may run this test at this very moment (here a stand-in for its program, left alone).
WINEPREFIX="$work/other-prefix" bash -c 'exec -a "zamblo_hang.exe --child" sleep 120' </dev/null >/dev/null 2>&1 &
other=$!
"$runner" "$hang" --child >"$work/report" 2>&1 &
run=$!
killed=
for ((i = 0; i < 600 && !killed; i++)); do
    sleep 0.1
    grep -q '^zamblo_hang: running' "$work/report" || continue
    for pid in $(pgrep -f 'zamblo_hang\.exe --child'); do
        grep -qsxF "WINEPREFIX=$prefix" --null-data "/proc/$pid/environ" || continue
        [[ $(readlink "/proc/$pid/exe") == */bash || $(tr "\0" " " <"/proc/$pid/cmdline") == *start.exe* ]] && continue
        kill -KILL "$pid" 2>/dev/null && killed=$pid
    done
done
kill $other 2>/dev/null
wait $other
(($? == 143)) || fail "the test killed a program of another prefix"
[[ -n "$killed" ]] || { cat "$work/report"; fail "the program did not run within a minute"; }
wait $run
status=$?
tail -3 "$work/report"
((status != 0)) || fail "a test program that was killed passed"
grep -q 'ended with status 137' "$work/report" || fail "the runner did not say the program was killed"

# A keeper that cannot say the desktop is up (here: its ready mark is to go to a folder that
# does not exist) is reported with its status and its own words.
take_wine_down
cat >"$work/bin/setsid" <<EOF
#!/bin/bash
exec /usr/bin/setsid "\${@:1:\$#-1}" "Z:$work/no-such-folder/ready"
EOF
PATH="$work/bin:$PATH" "$runner" "$program" --gtest_list_tests >"$work/report" 2>&1
status=$?
cat "$work/report"
((status != 0)) || fail "the runner went on without a desktop"
grep -q 'the desktop keeper ended with status [1-9]' "$work/report" ||
    fail "the runner did not say how the keeper ended"
grep -q 'zamblo_desktop: writing the ready mark failed, system error 3' "$work/report" ||
    fail "the runner did not show what the keeper said"
take_wine_down
echo "PASSED"
