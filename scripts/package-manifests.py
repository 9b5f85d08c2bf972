#!/usr/bin/env python3
"""Writes the manifests that install a release of Zamblo with Scoop and with winget.

    package-manifests.py VERSION RELEASE

RELEASE is the folder of a release's files, as scripts/prepare-release.sh makes them: both
archives (zamblo-VERSION-win32.zip, zamblo-VERSION-win64.zip) and SHA256SUMS. Written beside
them, from them alone (each archive's hash is SHA256SUMS' line for it, checked against the file):

  zamblo.json                       the Scoop manifest, as bucket/zamblo.json holds it
  ZambloTeam.Zamblo.yaml            winget's version manifest,
  ZambloTeam.Zamblo.installer.yaml  its installer manifest (a zip with zamblo.exe, portable),
  ZambloTeam.Zamblo.locale.en-US.yaml  its default locale, and
  ZambloTeam.Zamblo.locale.ru-RU.yaml  the Russian one: the four files of a submission to
                                    winget-pkgs, manifests/z/ZambloTeam/Zamblo/VERSION/

The download addresses are the release's on GitHub: GITHUB_SERVER_URL and GITHUB_REPOSITORY
must be set (as GitHub's CI sets them). The release date is the stamp release.py gives.
"""
import hashlib
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from release import source_date_epoch  # noqa: E402

IDENTIFIER = "ZambloTeam.Zamblo"
PUBLISHER = "Zamblo Team"  # the maker, as the version record names it
WINGET_SCHEMA = "1.28.0"
ARCHITECTURES = {"win32": ("32bit", "x86"), "win64": ("64bit", "x64")}
DESCRIPTION = {
    "en-US": "A small stopwatch with a Russian interface: every start and every finish is written, dated, "
             "to zamblo.log.",
    "ru-RU": "Маленький секундомер: каждый старт и каждая остановка записываются с датой и временем в "
             "журнал zamblo.log.",
}


def hashes(release, version):
    """Each archive's SHA-256, as SHA256SUMS gives it and the file has it."""
    listed = {}
    with open(os.path.join(release, "SHA256SUMS"), encoding="ascii") as sums:
        for line in sums:
            digest, _, name = line.strip().partition("  ")
            listed[name] = digest
    found = {}
    for target in ARCHITECTURES:
        name = f"zamblo-{version}-{target}.zip"
        with open(os.path.join(release, name), "rb") as archive:
            digest = hashlib.sha256(archive.read()).hexdigest()
        if listed.get(name) != digest:
            sys.exit(f"package-manifests.py: SHA256SUMS does not hold {name}'s hash {digest}")
        found[target] = digest
    return found


def scoop(version, home, download, digests):
    # Started from its shortcut, Zamblo writes its log into the app's folder, which an update
    # replaces: the log is persisted. Scoop persists a name it finds nowhere as a folder, so the
    # empty log is made first, where there is none yet.
    return {
        "version": version,
        "description": DESCRIPTION["en-US"],
        "homepage": home,
        "license": "MIT",
        "architecture": {
            bits: {"url": f"{download}/v{version}/zamblo-{version}-{target}.zip", "hash": digests[target]}
            for target, (bits, _) in ARCHITECTURES.items()
        },
        "pre_install": 'if (!(Test-Path "$persist_dir\\zamblo.log")) { New-Item "$dir\\zamblo.log" -ItemType File | '
                       "Out-Null }",
        "bin": "zamblo.exe",
        "shortcuts": [["zamblo.exe", "Замбло"]],
        "persist": "zamblo.log",
        "checkver": {"github": home},
        "autoupdate": {
            "architecture": {
                bits: {"url": f"{download}/v$version/zamblo-$version-{target}.zip"}
                for target, (bits, _) in ARCHITECTURES.items()
            },
            "hash": {"url": "$baseurl/SHA256SUMS"},
        },
    }


def yaml_value(value):
    # JSON's strings are YAML's too, quoted: no version, date or word is read as anything else.
    return json.dumps(value, ensure_ascii=False)


def yaml_document(kind, fields):
    lines = [f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}.{WINGET_SCHEMA}.schema.json", ""]
    for key, value in fields.items():
        if isinstance(value, list):
            lines.append(f"{key}:")
            for item in value:
                entries = [f"{name}: {yaml_value(entry)}" for name, entry in item.items()]
                lines += [f"- {entries[0]}"] + [f"  {entry}" for entry in entries[1:]]
        else:
            lines.append(f"{key}: {yaml_value(value)}")
    return "\n".join(lines) + "\n"


def winget(version, home, download, digests):
    common = {"PackageIdentifier": IDENTIFIER, "PackageVersion": version}
    tail = {"ManifestVersion": WINGET_SCHEMA}
    released = time.strftime("%Y-%m-%d", time.gmtime(source_date_epoch()))
    documents = {
        f"{IDENTIFIER}.yaml": ("version", {**common, "DefaultLocale": "en-US", "ManifestType": "version", **tail}),
        f"{IDENTIFIER}.installer.yaml": ("installer", {
            **common,
            "InstallerType": "zip",
            "NestedInstallerType": "portable",
            "NestedInstallerFiles": [{"RelativeFilePath": "zamblo.exe", "PortableCommandAlias": "zamblo"}],
            "ReleaseDate": released,
            "Installers": [{"Architecture": architecture,
                            "InstallerUrl": f"{download}/v{version}/zamblo-{version}-{target}.zip",
                            "InstallerSha256": digests[target].upper()}
                           for target, (_, architecture) in ARCHITECTURES.items()],
            "ManifestType": "installer", **tail}),
    }
    for locale, name, kind in (("en-US", "Zamblo", "defaultLocale"), ("ru-RU", "Замбло", "locale")):
        fields = {**common, "PackageLocale": locale, "Publisher": PUBLISHER, "PackageName": name}
        if kind == "defaultLocale":
            fields.update({"PublisherUrl": home, "PackageUrl": home, "License": "MIT",
                           "LicenseUrl": f"{home}/blob/v{version}/LICENSE", "Moniker": "zamblo"})
        fields.update({"ShortDescription": DESCRIPTION[locale], "ReleaseNotesUrl": f"{home}/releases/tag/v{version}",
                       "ManifestType": kind, **tail})
        documents[f"{IDENTIFIER}.locale.{locale}.yaml"] = (kind, fields)
    return {name: yaml_document(kind, fields) for name, (kind, fields) in documents.items()}


def main(version, release):
    server, repository = os.environ.get("GITHUB_SERVER_URL", ""), os.environ.get("GITHUB_REPOSITORY", "")
    if not server or not repository:
        sys.exit("package-manifests.py: GITHUB_SERVER_URL and GITHUB_REPOSITORY name the release's home; "
                 "neither may be empty")
    home = f"{server}/{repository}"
    download = f"{home}/releases/download"
    digests = hashes(release, version)
    with open(os.path.join(release, "zamblo.json"), "w", encoding="utf-8", newline="\n") as out:
        out.write(json.dumps(scoop(version, home, download, digests), ensure_ascii=False, indent=4) + "\n")
    for name, text in winget(version, home, download, digests).items():
        with open(os.path.join(release, name), "w", encoding="utf-8", newline="\n") as out:
            out.write(text)
    print(f"package-manifests.py: zamblo.json and {IDENTIFIER}'s winget manifests for {version}, from {home}")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
