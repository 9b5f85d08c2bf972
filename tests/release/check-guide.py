#!/usr/bin/env python3
"""check-guide.py ARCHIVE SOURCES: the release archive's texts read in Notepad on any Windows as
they were written, and the guide tells what a user needs in the program's own words.

Every text of the archive (readme-ru.txt, README.txt, LICENSE.txt and any other .txt) has every
line ended by CR LF. The guide, readme-ru.txt, is UTF-8 with a byte-order mark, wrapped at about
72 characters, tells what a user needs (the buttons, the keys, the log and its lines, the check
of a download; where the build knows the repository, its address, the installation with Scoop
and the check of the archive's provenance), and every caption it quotes in «» is one the program
has (a text of its resources or its code, in SOURCES) or one of Windows' own that the guide
leads a person through. Copies of the guide broken on purpose (a line of 90 characters, a caption the program
lacks) must fail: the check is at work."""
import glob
import os
import re
import sys
import zipfile

# Wrapped at about 72: a line may run a few characters over, never far.
LONGEST = 76
NEEDED = ["«Старт»", "«Стоп»", "«Поверх окон»", "F1", "Esc", "zamblo.log", "Started", "Finished after",
          "Windows Vista", "SHA256SUMS", "Get-AuthenticodeSignature", "LICENSE.txt"]
# Windows' own captions on the way: unpacking, the warning for a downloaded program, a
# shortcut's and a file's properties, the Start menu.
WINDOWS_CAPTIONS = {"Извлечь все", "Система Windows защитила ваш компьютер", "Подробнее", "Выполнить в любом случае",
                    "Запустить", "Свойства", "Рабочая папка", "Цифровые подписи", "Пуск"}


def program_texts(sources):
    """Every text of the program: the strings of its resource script and of its code."""
    texts = set()
    for path in glob.glob(os.path.join(sources, "Zamblo", "*.rc")) + glob.glob(os.path.join(sources, "Zamblo", "*.cpp")):
        with open(path, encoding="utf-8") as source:
            for literal in re.findall(r'L?"((?:[^"\\]|\\.)*)"', source.read()):
                texts.add(literal.strip())
    return texts


def repository():
    """The repository's address and OWNER/REPO, where the build knows them (as release.py)."""
    server, name = os.environ.get("GITHUB_SERVER_URL", ""), os.environ.get("GITHUB_REPOSITORY", "")
    return (f"{server}/{name}", name) if server and name else None


def width(line, known):
    # The repository's address and name count as a short one's: GitHub allows names of up to 140
    # characters, which no width holds, and the lines that carry them are an address or a
    # command, which cannot be wrapped.
    if known:
        line = line.replace(known[0], "https://github.com/OWNER/REPO").replace(known[1], "OWNER/REPO")
    return len(line)


def guide_problems(text, texts, known):
    problems = []
    for number, line in enumerate(text.split("\r\n"), 1):
        if width(line, known) > LONGEST:
            problems.append(f"line {number} has {len(line)} characters, more than {LONGEST}")
    for needed in NEEDED + ([known[0], "scoop install", f"gh attestation verify zamblo-<version>-win32.zip --repo {known[1]}"]
                            if known else []):
        if needed not in text:
            problems.append(f"it does not mention {needed}")
    for caption in re.findall(r"«([^»]*)»", text.replace("\r\n", " ")):
        if caption.strip() not in texts and caption not in WINDOWS_CAPTIONS:
            problems.append(f"it quotes «{caption}», which is no caption of the program's or of Windows'")
    return problems


def line_end_problems(name, data):
    text = data.decode("utf-8", errors="replace")
    if text.replace("\r\n", "").count("\n") or text.replace("\r\n", "").count("\r"):
        return [f"{name}: a line ends otherwise than with CR LF"]
    if not text.endswith("\r\n"):
        return [f"{name}: its last line has no end"]
    return []


archive_path, sources = sys.argv[1:3]
texts = program_texts(sources)
failures = []
with zipfile.ZipFile(archive_path) as archive:
    for name in archive.namelist():
        if name.endswith(".txt"):
            failures += line_end_problems(name, archive.read(name))
    data = archive.read("readme-ru.txt")
bom = b"\xef\xbb\xbf"
if not data.startswith(bom):
    failures.append("readme-ru.txt: it has no UTF-8 byte-order mark")
try:
    guide = data.removeprefix(bom).decode("utf-8")
except UnicodeDecodeError as error:
    sys.exit(f"check-guide.py: readme-ru.txt is not UTF-8: {error}")
known = repository()
failures += [f"readme-ru.txt: {problem}" for problem in guide_problems(guide, texts, known)]

# Broken on purpose: each copy must fail on what it breaks.
first = guide.index("\r\n\r\n") + 4
broken = {
    "a line of 90 characters": (guide[:first] + "ж" * 90 + "\r\n" + guide[first:], "90 characters"),
    "a caption the program lacks": (guide.replace("«Стоп»", "«Пауза»", 1), "«Пауза»"),
}
for what, (copy, mark) in broken.items():
    if not any(mark in problem for problem in guide_problems(copy, texts, known)):
        failures.append(f"a copy of the guide with {what} passes the check")

if failures:
    sys.exit("check-guide.py: " + "; ".join(failures))
print(f"check-guide.py: readme-ru.txt, {len(guide.splitlines())} lines, UTF-8 with a byte-order mark, CR LF, "
      f"wrapped, quoting only captions the program or Windows has; the broken copies fail")
