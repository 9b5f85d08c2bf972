#!/bin/bash
# tidy.sh SOURCE BUILD [FILE...]
#
# clang-tidy, with the checks of SOURCE/.clang-tidy, over the program's own code (Zamblo/, Lib/,
# Platform/; or the FILEs given) as the build BUILD compiles it for Windows: its compile commands,
# for the target and with the C++ library headers of its MinGW-w64 compiler, which clang does not
# find by itself. Passes only with no finding; an exception is written where it stands, with its
# reason (NOLINT).
set -uo pipefail
source=$1 build=$2
shift 2
cd "$source" || exit 1
if ! command -v clang-tidy >/dev/null; then
    echo "tidy.sh: clang-tidy is not installed here (scripts/install.sh installs it)" >&2
    exit 1
fi
if (($#)); then
    files=("$@")
else
    mapfile -t files < <(git -c safe.directory="$PWD" ls-files 'Zamblo/*.cpp' 'Lib/*.cpp' 'Platform/*.cpp')
fi
((${#files[@]})) || { echo "tidy.sh: no sources found in $PWD" >&2; exit 1; }
# The compiler of the build, and where it finds the C++ library's headers (clang finds the
# Windows headers itself, and has intrinsics of its own in place of GCC's).
compiler=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))[0]["command"].split()[0])' \
    "$build/compile_commands.json") || exit 1
extra=(--extra-arg="--target=$($compiler -dumpmachine)")
while read -r folder; do
    extra+=(--extra-arg=-isystem --extra-arg="$folder")
done < <($compiler -xc++ -E -v /dev/null 2>&1 | sed -n '/^#include <...> search starts here:/,/^End of search list/{s/^ //p}' | grep '/c++')
# LTO's option that clang does not know: the analysis reads the source, not the objects.
extra+=(--extra-arg=-Wno-unused-command-line-argument --extra-arg=-Wno-unknown-argument)
# Its findings come on standard output; on standard error, beside the count of warnings in the
# system's headers, what went wrong (a configuration it cannot read, a file it cannot parse).
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
status=0
for file in "${files[@]}"; do
    clang-tidy --quiet -p "$build" "${extra[@]}" "$file" 2>"$errors" || status=1
    if grep -i '^error' "$errors"; then status=1; fi
done
((status == 0)) && echo "tidy.sh: ${#files[@]} files, no findings"
exit $status
