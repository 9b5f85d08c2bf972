#!/usr/bin/env python3
"""check-release.py short|longest SCRATCH SOURCES VERSION EXE TEXT...

A release as GitHub's CI makes it, for a repository of a made-up name, the shortest kind or the
longest GitHub allows (an owner of 39 characters, a name of 100): both archives (this build's
program standing in for the other width's), made by scripts/release.py from EXE and the TEXTs
(NAME=PATH, as the build gives them); then the release of its tag, by
scripts/prepare-release.sh. Passes only if

- the guide passes tests/release/check-guide.py, named repository and all, and README.txt names
  the address, the attestation's check and the Scoop bucket;
- zamblo.json is valid by Scoop's own schema, downloads each archive from the release with the
  hash SHA256SUMS gives it, keeps the log across updates, has the Start menu's «Замбло», and
  its autoupdate gives the same addresses for this version;
- the four winget manifests are valid by the winget client's schemas, agree on the package and
  its version, and give each archive's address and hash, zamblo.exe as a portable command in it,
  an English default locale and a Russian one;
- a manifest broken on purpose fails the schemas: the check is at work.
"""
import hashlib
import json
import os
import shutil
import subprocess
import sys
import zipfile

import jsonschema
import yaml

kind, scratch, sources, version, exe, *texts = sys.argv[1:]
names = {"short": "zb/zamblo", "longest": "o" * 39 + "/" + "z" * 100}
server, repository = "https://github.com", names[kind]
home = f"{server}/{repository}"
schemas = os.path.join(sources, "tests", "release", "schemas")
environment = dict(os.environ, GITHUB_SERVER_URL=server, GITHUB_REPOSITORY=repository)
problems = []


def run(*command):
    result = subprocess.run(command, env=environment, capture_output=True, text=True)
    if result.returncode:
        sys.exit(f"check-release.py: {' '.join(command)} failed:\n{result.stdout}{result.stderr}")
    return result.stdout


def schema(name):
    with open(os.path.join(schemas, name), encoding="utf-8") as file:
        return jsonschema.Draft7Validator(json.load(file))


def invalid(validator, document):
    return [f"{'/'.join(map(str, error.absolute_path))}: {error.message}" for error in validator.iter_errors(document)]


shutil.rmtree(scratch, ignore_errors=True)
for target in ("win32", "win64"):
    os.makedirs(f"{scratch}/archives/{target}")
    run(sys.executable, f"{sources}/scripts/release.py", f"{scratch}/archives/{target}/zamblo-{version}-{target}.zip",
        exe, *texts)
archive = f"{scratch}/archives/win32/zamblo-{version}-win32.zip"

# The texts.
print(run(sys.executable, f"{sources}/tests/release/check-guide.py", archive, sources).strip())
with zipfile.ZipFile(archive) as opened:
    readme = opened.read("README.txt").decode("utf-8").split("\r\n")
    entries = opened.namelist()
for needed in (home, f"  scoop bucket add zamblo {home}",
               f"  gh attestation verify zamblo-<version>-win32.zip --repo {repository}"):
    if needed not in readme:
        problems.append(f"README.txt has no line {needed!r}")

# The release of the tag, and its manifests.
out = f"{scratch}/release"
print(run("bash", f"{sources}/scripts/prepare-release.sh", f"v{version}", f"{scratch}/archives", out).strip())
sums = dict(reversed(line.split("  ")) for line in open(f"{out}/SHA256SUMS", encoding="ascii").read().splitlines())
download = {target: f"{home}/releases/download/v{version}/zamblo-{version}-{target}.zip" for target in ("win32", "win64")}
for target in download:
    with open(f"{out}/zamblo-{version}-{target}.zip", "rb") as file:
        if hashlib.sha256(file.read()).hexdigest() != sums[f"zamblo-{version}-{target}.zip"]:
            problems.append(f"SHA256SUMS does not hold the {target} archive")

scoop_schema = schema("scoop.schema.json")
with open(f"{out}/zamblo.json", encoding="utf-8") as file:
    scoop = json.load(file)
problems += [f"zamblo.json: {error}" for error in invalid(scoop_schema, scoop)]
for target, bits in (("win32", "32bit"), ("win64", "64bit")):
    given = scoop.get("architecture", {}).get(bits, {})
    if given.get("url") != download[target] or given.get("hash") != sums[f"zamblo-{version}-{target}.zip"]:
        problems.append(f"zamblo.json: {bits} is {given}, not {download[target]} with its hash")
    later = scoop.get("autoupdate", {}).get("architecture", {}).get(bits, {}).get("url", "")
    if later.replace("$version", version) != download[target]:
        problems.append(f"zamblo.json: autoupdate's {bits} address {later} is not this release's for {version}")
expected = {"version": version, "bin": "zamblo.exe", "shortcuts": [["zamblo.exe", "Замбло"]],
            "persist": "zamblo.log", "checkver": {"github": home}, "homepage": home}
for key, value in expected.items():
    if scoop.get(key) != value:
        problems.append(f"zamblo.json: {key} is {scoop.get(key)!r}, not {value!r}")
if scoop.get("autoupdate", {}).get("hash") != {"url": "$baseurl/SHA256SUMS"}:
    problems.append("zamblo.json: autoupdate does not take the hashes from the release's SHA256SUMS")
if "zamblo.log" not in scoop.get("pre_install", ""):
    problems.append("zamblo.json: the log is not made before it is persisted (Scoop would persist a folder)")

identifier = "ZambloTeam.Zamblo"
winget = {}
for suffix, kind_name in (("", "version"), (".installer", "installer"), (".locale.en-US", "defaultLocale"),
                          (".locale.ru-RU", "locale")):
    with open(f"{out}/{identifier}{suffix}.yaml", encoding="utf-8") as file:
        document = yaml.safe_load(file)
    winget[kind_name] = document
    problems += [f"{identifier}{suffix}.yaml: {error}"
                 for error in invalid(schema(f"winget.{kind_name}.1.28.0.schema.json"), document)]
    if document.get("PackageIdentifier") != identifier or document.get("PackageVersion") != version:
        problems.append(f"{identifier}{suffix}.yaml is for {document.get('PackageIdentifier')} "
                        f"{document.get('PackageVersion')}")
    if document.get("ManifestType") != kind_name:
        problems.append(f"{identifier}{suffix}.yaml is of the type {document.get('ManifestType')}")
installers = {entry.get("Architecture"): entry for entry in winget["installer"].get("Installers", [])}
for target, architecture in (("win32", "x86"), ("win64", "x64")):
    entry = installers.get(architecture, {})
    if entry.get("InstallerUrl") != download[target] or \
            entry.get("InstallerSha256", "").lower() != sums[f"zamblo-{version}-{target}.zip"]:
        problems.append(f"the winget installer for {architecture} is {entry}")
nested = winget["installer"].get("NestedInstallerFiles") or [{}]
if winget["installer"].get("InstallerType") != "zip" or winget["installer"].get("NestedInstallerType") != "portable" \
        or nested[0].get("RelativeFilePath") not in entries:
    problems.append(f"the winget installer does not install the archive's zamblo.exe, portable: {winget['installer']}")
if winget["version"].get("DefaultLocale") != "en-US" or winget["defaultLocale"].get("PackageLocale") != "en-US" \
        or winget["locale"].get("PackageLocale") != "ru-RU" or winget["locale"].get("PackageName") != "Замбло":
    problems.append("the winget locales are not English by default and Russian besides")

# Broken on purpose.
broken_scoop = json.loads(json.dumps(scoop))
broken_scoop["architecture"]["32bit"]["hash"] = "not a hash"
broken_installer = json.loads(json.dumps(winget["installer"]))
del broken_installer["Installers"][0]["InstallerSha256"]
if not invalid(scoop_schema, broken_scoop):
    problems.append("a Scoop manifest with a malformed hash passes Scoop's schema")
if not invalid(schema("winget.installer.1.28.0.schema.json"), broken_installer):
    problems.append("a winget installer without its hash passes the winget schema")

if problems:
    sys.exit("check-release.py: " + "; ".join(problems))
print(f"check-release.py: the release for {repository} ({len(repository)} characters): the guide fits, "
      f"zamblo.json and the four winget manifests are valid and name the release's files")
