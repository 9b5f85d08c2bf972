#!/usr/bin/env python3
"""check-guide.py ARCHIVE: the release archive's guide, readme-ru.txt, reads in Notepad on any
Windows as it was written: UTF-8 with a byte-order mark, every line ended by CR LF, and it tells
what a user needs (the buttons, the keys, the log and its lines, the check of a download)."""
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1]) as archive:
    data = archive.read("readme-ru.txt")
failures = []
bom = b"\xef\xbb\xbf"
if not data.startswith(bom):
    failures.append("it has no UTF-8 byte-order mark")
try:
    text = data.removeprefix(bom).decode("utf-8")
except UnicodeDecodeError as error:
    sys.exit(f"check-guide.py: readme-ru.txt is not UTF-8: {error}")
if text.replace("\r\n", "").count("\n") or text.replace("\r\n", "").count("\r"):
    failures.append("a line ends otherwise than with CR LF")
if not text.endswith("\r\n"):
    failures.append("its last line has no end")
for needed in ["«Старт»", "«Стоп»", "«Поверх окон»", "F1", "Esc", "zamblo.log", "Started", "Finished after",
               "Windows Vista", "SHA256SUMS", "Get-AuthenticodeSignature"]:
    if needed not in text:
        failures.append(f"it does not mention {needed}")
if failures:
    sys.exit("check-guide.py: readme-ru.txt: " + "; ".join(failures))
print(f"check-guide.py: readme-ru.txt, {len(text.splitlines())} lines, UTF-8 with a byte-order mark, CR LF")
