#!/bin/bash
# prepare-release.sh TAG ARCHIVES OUT
#
# Makes what a release of version tag TAG publishes, in OUT: both release archives of the
# folder ARCHIVES (as the build keeps them: ARCHIVES/win32/zamblo-<version>-win32.zip and
# ARCHIVES/win64/...), one SHA256SUMS for both, notes.md, the release's text, which says
# whether zamblo.exe is signed, and, where the repository is known (GITHUB_SERVER_URL and
# GITHUB_REPOSITORY, as GitHub's CI sets them), the Scoop manifest zamblo.json and the four
# winget manifests, made from those files (scripts/package-manifests.py). The tag must be "v"
# and the program's version (CMakeLists.txt), or nothing is made.
#
# Where the environment gives a signing certificate (SIGNING_CERTIFICATE: the PKCS#12 file in
# base64; SIGNING_PASSWORD: its password), each archive's zamblo.exe is signed with
# scripts/sign.sh and the archive made again, as the build makes it (scripts/release.py); the
# certificate and its password are written only to a private folder that is removed at the end.
set -euo pipefail
if (($# != 3)); then
    echo "usage: $0 TAG ARCHIVES OUT" >&2
    exit 2
fi
tag=$1 archives=$2 out=$3
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(Zamblo VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
if [[ "$tag" != "v$version" ]]; then
    echo "prepare-release.sh: the tag $tag does not name the program's version $version" \
        "(CMakeLists.txt): tag the commit v$version, or change the version first" >&2
    exit 1
fi
rm -rf "$out"
mkdir -p "$out"
private=$(mktemp -d)
trap 'rm -rf "$private"' EXIT
signed=no
if [[ -n "${SIGNING_CERTIFICATE:-}" ]]; then
    (
        umask 077
        printf '%s' "$SIGNING_CERTIFICATE" | base64 -d >"$private/certificate.p12"
        printf '%s' "${SIGNING_PASSWORD:-}" >"$private/password"
    )
    signed=yes
fi
for target in win32 win64; do
    archive="$archives/$target/zamblo-$version-$target.zip"
    [[ -f "$archive" ]] || { echo "prepare-release.sh: $archive is missing" >&2; exit 1; }
    if [[ "$signed" == no ]]; then
        cp "$archive" "$out/"
        continue
    fi
    # The entries as they are, in their order, the program signed.
    unpacked="$private/$target"
    mkdir -p "$unpacked"
    mapfile -t entries < <(python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$archive")
    python3 -m zipfile -e "$archive" "$unpacked"
    bash "$root/scripts/sign.sh" "$unpacked/zamblo.exe" "$unpacked/signed.exe" "$private/certificate.p12" \
        "$private/password" "${SIGNING_TIMESTAMP:-}"
    mv "$unpacked/signed.exe" "$unpacked/zamblo.exe"
    python3 "$root/scripts/release.py" --no-sums "$out/$(basename "$archive")" "${entries[@]/#/$unpacked/}"
done
(cd "$out" && sha256sum zamblo-*.zip >SHA256SUMS)
manifests=no
if [[ -n "${GITHUB_SERVER_URL:-}" && -n "${GITHUB_REPOSITORY:-}" ]]; then
    python3 "$root/scripts/package-manifests.py" "$version" "$out"
    manifests=yes
else
    echo "prepare-release.sh: the repository is not known here (GITHUB_REPOSITORY): no Scoop or winget manifests"
fi
{
    echo "Zamblo $version: a stopwatch for Windows (Vista or later)."
    echo
    echo "- \`zamblo-$version-win32.zip\`: the program for every Windows, 32- or 64-bit"
    echo "- \`zamblo-$version-win64.zip\`: the same program for 64-bit Windows"
    echo "- \`SHA256SUMS\`: their checksums (\`sha256sum -c SHA256SUMS\`)"
    if [[ "$manifests" == yes ]]; then
        echo "- \`zamblo.json\`: the Scoop manifest (\`scoop bucket add zamblo $GITHUB_SERVER_URL/$GITHUB_REPOSITORY\`," \
            "then \`scoop install zamblo/zamblo\`)"
        echo "- \`ZambloTeam.Zamblo*.yaml\`: the winget manifests, for manifests/z/ZambloTeam/Zamblo/$version/ of" \
            "winget-pkgs"
        echo
        echo "The archives and SHA256SUMS are attested as built by this repository's workflow from this tag's" \
            "commit: \`gh attestation verify zamblo-$version-win32.zip --repo $GITHUB_REPOSITORY\`."
    fi
    echo
    if [[ "$signed" == yes ]]; then
        echo "zamblo.exe is signed (Authenticode, SHA-256)."
    else
        echo "zamblo.exe is not signed: Windows may warn before the first start" \
            "(\"Windows protected your PC\"; readme-ru.txt says what to do)."
    fi
} >"$out/notes.md"
echo "prepare-release.sh: $tag in $out, signed: $signed, manifests: $manifests"
cat "$out/SHA256SUMS"
