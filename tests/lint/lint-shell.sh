#!/bin/bash
# lint-shell.sh SOURCE
#
# Every shell script of the project (by its first line: the build, the installer, the tests'
# scripts and runner) passes Debian's shellcheck, an exception written where it stands with its
# reason.
set -uo pipefail
cd "$1" || exit 1
if ! command -v shellcheck >/dev/null; then
    echo "lint-shell.sh: shellcheck is not installed here (scripts/install.sh installs it)" >&2
    exit 1
fi
mapfile -t scripts < <(git -c safe.directory="$PWD" ls-files -z |
    xargs -0 grep -lE '^#!(/bin/bash|/usr/bin/env bash|/bin/sh)' --)
((${#scripts[@]})) || { echo "lint-shell.sh: no shell scripts found in $PWD" >&2; exit 1; }
shellcheck -x "${scripts[@]}" || exit 1
echo "lint-shell.sh: ${#scripts[@]} scripts, no findings: ${scripts[*]}"
