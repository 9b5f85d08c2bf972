#!/usr/bin/env python3
"""check-stamp.py ARCHIVE: every entry of the release archive carries the release's date, the
time of the commit it was built from (or SOURCE_DATE_EPOCH, where that is set), to the two
seconds a zip entry's time can tell."""
import os
import subprocess
import sys
import time
import zipfile

archive = sys.argv[1]
source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
epoch = os.environ.get("SOURCE_DATE_EPOCH") or subprocess.run(
    ["git", "-c", f"safe.directory={source}", "-C", source, "log", "-1", "--format=%ct"],
    capture_output=True, text=True, check=True).stdout.strip()
expected = time.gmtime(int(epoch))[:6]
expected = expected[:5] + (expected[5] // 2 * 2,)
with zipfile.ZipFile(archive) as zip:
    stamps = {entry.filename: entry.date_time for entry in zip.infolist()}
wrong = {name: stamp for name, stamp in stamps.items() if stamp != expected}
if wrong:
    sys.exit(f"{archive}: stamped {wrong}, not the release's date {expected}")
print(f"{os.path.basename(archive)}: every entry stamped {time.strftime('%Y-%m-%d %H:%M:%S', expected + (0, 0, 0))} UTC")
