#!/usr/bin/env python3
"""Writes Zamblo's archives, and says what time they are stamped with.

    release.py ARCHIVE FILE...            the release archive, and SHA256SUMS beside it
    release.py --no-sums ARCHIVE FILE...  an archive alone (the test kit)
    release.py --source-date-epoch [FILE] the stamp, printed, or written to FILE when it changed

An archive holds the files in the order given, each with the same time stamp and fixed
permissions and nothing else about the machine that made it, so the same commit always gives
the same bytes. A FILE given as NAME=PATH is a text for people, held as NAME: its lines end
with CR LF, as Notepad before Windows 10 wants them, and @SOURCES@ in it becomes the address of
the sources and the issues, @REPOSITORY@ the repository's OWNER/REPO, where the build knows them
(a build on GitHub's CI, which sets GITHUB_SERVER_URL and GITHUB_REPOSITORY); where it does not,
each paragraph that names them is left out, with the empty line after it.
SHA256SUMS is as sha256sum writes it: a user checks a download with `sha256sum -c SHA256SUMS`.

The stamp, here and in the signature that sign.sh makes without a time-stamping server, is
SOURCE_DATE_EPOCH (seconds since 1970, UTC) where it is set, as the convention of reproducible
builds has it, else the commit time of the sources' HEAD: each release carries the date of
the commit it was built from.
"""
import hashlib
import os
import subprocess
import sys
import time
import zipfile


def source_date_epoch():
    value = os.environ.get("SOURCE_DATE_EPOCH", "").strip()
    if value:
        return int(value)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    try:
        # The sources may belong to another user than the builder's (a CI container).
        commit = subprocess.run(["git", "-c", f"safe.directory={root}", "-C", root, "log", "-1", "--format=%ct"],
                                capture_output=True, text=True, check=True).stdout.strip()
        return int(commit)
    except (OSError, subprocess.CalledProcessError, ValueError):
        sys.exit(f"release.py: SOURCE_DATE_EPOCH is not set and {root} has no git commit to take the date from")


def repository():
    """The repository's address and its OWNER/REPO, where the build knows them, else None."""
    server, name = os.environ.get("GITHUB_SERVER_URL", ""), os.environ.get("GITHUB_REPOSITORY", "")
    return {"@SOURCES@": f"{server}/{name}", "@REPOSITORY@": name} if server and name else None


def text_for_people(data):
    paragraphs = data.decode("utf-8").replace("\r\n", "\n").split("\n\n")
    known = repository()
    kept = []
    for paragraph in paragraphs:
        if known:
            for placeholder, value in known.items():
                paragraph = paragraph.replace(placeholder, value)
        elif "@SOURCES@" in paragraph or "@REPOSITORY@" in paragraph:
            continue
        kept.append(paragraph)
    return "\n\n".join(kept).replace("\n", "\r\n").encode("utf-8")


def write_archive(archive, files, sums):
    # A zip entry's time is a local date and time from 1980 on: the stamp's, in UTC.
    stamp = time.gmtime(max(source_date_epoch(), 315532800))[:6]
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as out:
        for file in files:
            name, text, path = file.partition("=") if "=" in file else (os.path.basename(file), "", file)
            entry = zipfile.ZipInfo(name, stamp)
            entry.create_system = 3  # Unix, so that the permissions below are read
            mode = 0o755 if name.endswith(".exe") else 0o644
            entry.external_attr = (0o100000 | mode) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as data:
                content = data.read()
            out.writestr(entry, text_for_people(content) if text else content, compresslevel=9)
    with open(archive, "rb") as data:
        digest = hashlib.sha256(data.read()).hexdigest()
    if sums:
        with open(os.path.join(os.path.dirname(archive), "SHA256SUMS"), "w") as out:
            out.write(f"{digest}  {os.path.basename(archive)}\n")
    print(f"{os.path.basename(archive)}: {digest}")


def write_stamp(path):
    # Rewritten only when it changes, so that what depends on it is made again only then.
    stamp = f"{source_date_epoch()}\n"
    try:
        with open(path) as old:
            if old.read() == stamp:
                return
    except OSError:
        pass
    with open(path, "w") as out:
        out.write(stamp)


def main(args):
    if args and args[0] == "--source-date-epoch":
        if len(args) > 1:
            write_stamp(args[1])
        else:
            print(source_date_epoch())
    elif args and args[0] == "--no-sums":
        write_archive(args[1], args[2:], sums=False)
    else:
        write_archive(args[0], args[1:], sums=True)


if __name__ == "__main__":
    main(sys.argv[1:])
