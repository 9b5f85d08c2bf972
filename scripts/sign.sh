#!/bin/bash
# sign.sh IN OUT CERTIFICATE PASSWORD-FILE [TIME-STAMP-URL]
#
# Writes OUT: the Windows executable IN with an Authenticode signature (SHA-256) that names
# Zamblo and its home page, made with the certificate and key of the PKCS#12 file CERTIFICATE.
# Its password is read from PASSWORD-FILE by the signing tool itself: it is never on a command
# line, where other users of the machine can see it, and never printed. With the address of a
# time-stamping server the signature is time-stamped and stays valid after the certificate
# expires; without one, the same file signed twice gives the same bytes. OUT appears only
# whole: a signing that fails leaves nothing behind, and no older OUT either.
set -euo pipefail
if (($# < 4 || $# > 5)); then
    echo "usage: $0 IN OUT CERTIFICATE PASSWORD-FILE [TIME-STAMP-URL]" >&2
    exit 2
fi
in=$1 out=$2 certificate=$3 password=$4 timestamp=${5:-}
# The first link of the About window, as a signature carries it.
HOME_PAGE="https://ru.wikipedia.org/wiki/%D0%A1%D0%B5%D0%BA%D1%83%D0%BD%D0%B4%D0%BE%D0%BC%D0%B5%D1%80"

fail() {
    echo "sign.sh: $*; $out not written" >&2
    exit 1
}
rm -f "$out"
[[ -f "$certificate" && -r "$certificate" ]] || fail "cannot read the certificate file '$certificate'"
[[ -f "$password" && -r "$password" ]] || fail "cannot read the password file '$password'"

work=$(mktemp -d "$(dirname "$out")/.signing.XXXXXX")
trap 'rm -rf "$work"' EXIT
command=(osslsigncode sign -pkcs12 "$certificate" -readpass "$password" -h sha256 -n Zamblo -i "$HOME_PAGE")
# Without a time stamp, the signing time the signature states is the release's own date, the
# one the archive's entries carry (scripts/release.py says which), so that the signed bytes are
# the same from every signing of the same commit.
if [[ -n "$timestamp" ]]; then
    command+=(-ts "$timestamp")
else
    epoch=$(python3 "$(dirname "$0")/release.py" --source-date-epoch) || fail "the release has no date"
    command+=(-time "$epoch")
fi
if ! "${command[@]}" -in "$in" -out "$work/signed.exe" >"$work/output" 2>&1; then
    reason=$(grep -m1 -iE 'password|fail|error|unable|cannot' "$work/output" || true)
    fail "signing '$in' with '$certificate' failed${reason:+: $reason}"
fi
mv -f "$work/signed.exe" "$out"
