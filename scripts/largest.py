#!/usr/bin/env python3
"""largest.py MAP [N]: the N largest contributors to an executable, from the linker's map.

Sums the input sections the linker kept, debugging information aside, by the object file or
library member they came from.
"""
import collections
import re
import sys


def contributors(lines):
    sizes = collections.Counter()
    pending = None  # an input section whose address and size are on the next line
    in_map = False
    for line in lines:
        if line.startswith("Linker script and memory map"):
            in_map = True
        if not in_map:
            continue
        whole = re.match(r"^ (\.\S+)\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S+)", line)
        split = re.match(r"^\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S+)", line)
        if whole:
            section, size, source = whole.groups()
        elif split and pending:
            section, (size, source) = pending, split.groups()
        else:
            named = re.match(r"^ (\.\S+)$", line.rstrip())
            pending = named.group(1) if named else None
            continue
        pending = None
        if not section.startswith(".debug"):
            source = source.split("/")[-1]
            # Whole-program optimisation compiles the program's own code into temporary objects
            # with made-up names.
            if re.match(r"^cc\w+\.ltrans\d+\.ltrans\.o$", source):
                source = "the program's own code and static data (optimised whole)"
            sizes[source] += int(size, 16)
    return sizes


if __name__ == "__main__":
    with open(sys.argv[1]) as map_file:
        sizes = contributors(map_file)
    for source, size in sizes.most_common(int(sys.argv[2]) if len(sys.argv) > 2 else 10):
        print(f"  {size:7d}  {source}")
