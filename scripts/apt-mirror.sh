#!/bin/bash
# apt-mirror.sh SUITE
#
# Prints the address of the mirror from which this machine's own apt sources take Debian's
# SUITE (bookworm, bookworm-security, ...), read from /etc/apt in either format: deb822
# (.sources files) or one-line (sources.list). Prints nothing and fails where no source names
# the suite. The scripts that add a suite, or make a Debian root, use the machine's own mirror.
set -euo pipefail
suite=$1
shopt -s nullglob
for file in /etc/apt/sources.list.d/*.sources; do
    # Paragraph by paragraph: the URIs of one whose Suites and Types name the suite and "deb".
    awk -v suite="$suite" 'BEGIN { RS = "" }
        {
            uri = ""; suites = ""; types = ""
            n = split($0, lines, "\n")
            for (i = 1; i <= n; i++) {
                if (lines[i] ~ /^URIs:/) { split(lines[i], field, /[ \t]+/); uri = field[2] }
                if (lines[i] ~ /^Suites:/) suites = " " lines[i] " "
                if (lines[i] ~ /^Types:/) types = " " lines[i] " "
            }
            if (uri != "" && index(suites, " " suite " ") && index(types, " deb ")) { print uri; found = 1; exit }
        }
        END { exit !found }' "$file" && exit 0
done
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] || continue
    # deb [options] URI SUITE COMPONENT...
    awk -v suite="$suite" '$1 == "deb" {
            i = 2
            if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
            if ($(i + 1) == suite) { print $i; found = 1; exit }
        }
        END { exit !found }' "$file" && exit 0
done
echo "apt-mirror.sh: no apt source of this machine names the Debian suite $suite" >&2
exit 1
