#!/bin/bash
# kit-test.sh KIT FOLDER WINE-RUN COUNT
#
# Unpacks the test kit KIT into a fresh FOLDER and runs its run-tests.cmd there under Wine's
# cmd, through the suite's Wine runner WINE-RUN, as a user on Windows would. Passes only if the
# kit's total says that all COUNT test programs ran and passed: a kit that lacks a program, a
# module it reads or a DLL it needs fails here.
set -uo pipefail
kit=$1 folder=$2 wine_run=$3 count=$4
rm -rf "$folder"
mkdir -p "$folder"
python3 -m zipfile -e "$kit" "$folder" || exit 1
cd "$folder"
"$wine_run" cmd.exe /c run-tests.cmd 2>&1 | tr -d '\r' | tee output.txt
status=${PIPESTATUS[0]}
if ! grep -qx "run-tests: $count of $count test programs passed" output.txt; then
    echo "kit-test.sh: the kit's total is not all $count test programs passed" >&2
    exit 1
fi
if ((status != 0)); then
    echo "kit-test.sh: run-tests.cmd ended with status $status" >&2
    exit 1
fi
echo "kit-test.sh: the kit ran; reports in $folder/results"
