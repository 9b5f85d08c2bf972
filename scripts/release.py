#!/usr/bin/env python3
"""release.py ARCHIVE FILE...: writes the release archive and SHA256SUMS beside it.

The archive holds the files in the order given, each with a fixed time stamp and fixed
permissions and nothing else about the machine that made it, so the same sources always give
the same bytes. SHA256SUMS is as sha256sum writes it: a user checks a download with
`sha256sum -c SHA256SUMS`.
"""
import hashlib
import os
import sys
import zipfile

STAMP = (2026, 12, 15, 0, 0, 0)


def main(archive, files):
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as out:
        for path in files:
            entry = zipfile.ZipInfo(os.path.basename(path), STAMP)
            entry.create_system = 3  # Unix, so that the permissions below are read
            mode = 0o755 if path.endswith(".exe") else 0o644
            entry.external_attr = (0o100000 | mode) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as data:
                out.writestr(entry, data.read(), compresslevel=9)
    with open(archive, "rb") as data:
        digest = hashlib.sha256(data.read()).hexdigest()
    with open(os.path.join(os.path.dirname(archive), "SHA256SUMS"), "w") as sums:
        sums.write(f"{digest}  {os.path.basename(archive)}\n")
    print(f"{os.path.basename(archive)}: {digest}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
