#!/bin/bash
# format-check.sh SOURCE
#
# Every C++ source of the program, the thin layer, the version reader, the bench and the tests is
# in the format that SOURCE/.clang-format describes: clang-format would change nothing. What it
# would change it shows; `clang-format -i FILE` applies it.
set -uo pipefail
cd "$1" || exit 1
if ! command -v clang-format >/dev/null; then
    echo "format-check.sh: clang-format is not installed here (scripts/install.sh installs it)" >&2
    exit 1
fi
mapfile -t files < <(git -c safe.directory="$PWD" ls-files 'Zamblo/*.cpp' 'Zamblo/*.h' 'Lib/*.cpp' 'Lib/*.h' \
    'Platform/*.cpp' 'Platform/*.h' 'bench/*.cpp' 'bench/*.h' 'outside/*.cpp' 'outside/*.h' 'tests/*.cpp' 'tests/*.h' \
    'tests/*.c')
((${#files[@]})) || { echo "format-check.sh: no sources found in $PWD" >&2; exit 1; }
status=0
for file in "${files[@]}"; do
    if ! clang-format "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" -; then
        status=1
    fi
done
((status == 0)) && echo "format-check.sh: ${#files[@]} files, all in format"
exit $status
