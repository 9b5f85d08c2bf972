#!/bin/bash
# The release's signing step (scripts/sign.sh) with a throwaway certificate:
#
#   signing-test.sh DIR EXE setup   makes a code-signing certificate for this run only, its
#                                   PKCS#12 file and password file, and DIR/zamblo.exe: EXE
#                                   signed as the release signs it
#   signing-test.sh DIR EXE CHECK   one of the checks below, on DIR/zamblo.exe (or, for the
#                                   release of a tag, on the release archive beside EXE)
set -u
dir=$1 exe=$2 check=$3
sign=$(dirname "$0")/../../scripts/sign.sh
signed=$dir/zamblo.exe
fail() {
    echo "FAILED: $*"
    exit 1
}
verify() {
    osslsigncode verify -CAfile "$dir/certificate.pem" -in "$1" >"$dir/verify.log" 2>&1
}

case "$check" in
setup)
    rm -rf "$dir"
    mkdir -p "$dir"
    head -c 24 /dev/urandom | base64 >"$dir/password"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Throwaway test signer" \
        -addext "keyUsage=digitalSignature" -addext "extendedKeyUsage=codeSigning" \
        -keyout "$dir/key.pem" -out "$dir/certificate.pem" 2>"$dir/openssl.log" ||
        fail "no certificate: $(cat "$dir/openssl.log")"
    openssl pkcs12 -export -inkey "$dir/key.pem" -in "$dir/certificate.pem" \
        -passout "file:$dir/password" -out "$dir/certificate.p12" || fail "no PKCS#12 file"
    rm "$dir/key.pem"
    bash "$sign" "$exe" "$signed" "$dir/certificate.p12" "$dir/password" || fail "the signing failed"
    ;;
Verifies)
    verify "$signed" || fail "$(cat "$dir/verify.log")"
    grep -q 'Signature verification: ok' "$dir/verify.log" || fail "$(cat "$dir/verify.log")"
    # The signature names the program and its home page (the certificate names neither).
    rm -f "$dir/signature.der"
    osslsigncode extract-signature -in "$signed" -out "$dir/signature.der" >/dev/null 2>&1 ||
        fail "no signature to extract"
    grep -qaF Zamblo "$dir/signature.der" || fail "the signature does not name Zamblo"
    grep -qaF 'https://ru.wikipedia.org/wiki/' "$dir/signature.der" || fail "the signature does not name the home page"
    echo "verified: $(grep -m1 'Signing time' "$dir/verify.log")"
    ;;
AChangedByteFailsVerification)
    # A byte of the headers' start, of the code, of the last part of the image, and of the
    # signature itself.
    unsigned=$(stat -c %s "$exe")
    for offset in 64 4096 $((unsigned - 64)) $((unsigned + 256)); do
        cp "$signed" "$dir/altered.exe"
        old=$(od -An -tu1 -j "$offset" -N1 "$signed" | tr -d ' ')
        printf '%b' "$(printf '\\%03o' $(((old + 1) % 256)))" |
            dd of="$dir/altered.exe" bs=1 seek="$offset" conv=notrunc status=none
        cmp -s "$signed" "$dir/altered.exe" && fail "byte $offset was not changed"
        verify "$dir/altered.exe" && fail "byte $offset changed, and the signature still verifies"
        if ((offset < unsigned)); then
            grep -q 'Calculated message digest.*MISMATCH' "$dir/verify.log" ||
                fail "byte $offset changed, and the digest still matches: $(cat "$dir/verify.log")"
        fi
        echo "byte $offset changed: $(grep -m1 -E 'message digest.*MISMATCH|verification: failed|Failed' "$dir/verify.log")"
    done
    rm -f "$dir/altered.exe"
    ;;
SignsTheSameFileToTheSameBytes)
    sleep 1 # a second later: a signing time taken from the clock would show
    bash "$sign" "$exe" "$dir/again.exe" "$dir/certificate.p12" "$dir/password" || fail "the second signing failed"
    cmp "$signed" "$dir/again.exe" || fail "two signings of the same file differ"
    rm -f "$dir/again.exe"
    ;;
RefusesAWrongPasswordOrAMissingCertificate)
    echo "not the password" >"$dir/wrong-password"
    for case in "wrong password:$dir/certificate.p12:$dir/wrong-password:Wrong password" \
                "missing certificate:$dir/missing.p12:$dir/password:cannot read the certificate file" \
                "missing password file:$dir/certificate.p12:$dir/missing-password:cannot read the password file"; do
        IFS=: read -r name certificate password message <<<"$case"
        echo "old" >"$dir/refused.exe"
        if bash "$sign" "$exe" "$dir/refused.exe" "$certificate" "$password" 2>"$dir/refused.log"; then
            fail "$name: signed all the same"
        fi
        echo "$name: $(cat "$dir/refused.log")"
        grep -q "$message" "$dir/refused.log" || fail "$name: the message does not say '$message'"
        [[ -e "$dir/refused.exe" ]] && fail "$name: a file was left where the signed one would be"
        compgen -G "$dir/.signing.*" >/dev/null && fail "$name: the signing's work folder was left"
        grep -q "$(cat "$dir/password")" "$dir/refused.log" && fail "$name: the password was printed"
    done
    ;;
PreparesTheReleaseOfATag)
    # The release of a version tag (scripts/prepare-release.sh), from this build's release
    # archive, which stands in for the other width's too.
    archive=$(compgen -G "$(dirname "$exe")/zamblo-*-win??.zip" | head -1)
    name=$(basename "$archive" .zip) && name=${name#zamblo-} && version=${name%-win??}
    release=$dir/release
    rm -rf "$release"
    for target in win32 win64; do
        mkdir -p "$release/archives/$target"
        cp "$archive" "$release/archives/$target/zamblo-$version-$target.zip"
    done
    prepare() { bash "$(dirname "$0")/../../scripts/prepare-release.sh" "$1" "$release/archives" "$release/$2"; }
    prepare v0.0.0.1 refused >"$release/refused.log" 2>&1 && fail "a tag that is not the version was taken"
    grep -q "the tag v0.0.0.1 does not name the program's version $version" "$release/refused.log" ||
        fail "the refusal does not say why: $(cat "$release/refused.log")"
    # Unsigned: the archives as they were built.
    prepare "v$version" unsigned >/dev/null || fail "the unsigned release was not made"
    cmp "$archive" "$release/unsigned/zamblo-$version-win32.zip" || fail "the unsigned archive changed"
    (cd "$release/unsigned" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not hold"
    grep -q "zamblo.exe is not signed" "$release/unsigned/notes.md" || fail "the notes do not say it is unsigned"
    # Signed, twice: the same bytes, the program's signature verifies, every other entry as built.
    for run in signed again; do
        SIGNING_CERTIFICATE=$(base64 -w0 "$dir/certificate.p12") SIGNING_PASSWORD=$(cat "$dir/password") \
            prepare "v$version" $run >"$release/$run.log" 2>&1 || fail "no signed release: $(cat "$release/$run.log")"
    done
    cmp "$release/signed/zamblo-$version-win64.zip" "$release/again/zamblo-$version-win64.zip" ||
        fail "two signed releases of the same archive differ"
    grep -q "zamblo.exe is signed" "$release/signed/notes.md" || fail "the notes do not say it is signed"
    (cd "$release/signed" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not hold"
    python3 -m zipfile -e "$release/signed/zamblo-$version-win32.zip" "$release/signed-entries"
    python3 -m zipfile -e "$archive" "$release/built-entries"
    verify "$release/signed-entries/zamblo.exe" || fail "the released program's signature: $(cat "$dir/verify.log")"
    for entry in "$release/built-entries"/*; do
        [[ "$(basename "$entry")" == zamblo.exe ]] || cmp "$entry" "$release/signed-entries/$(basename "$entry")" ||
            fail "$(basename "$entry") changed in the signed release"
    done
    grep -rqF "$(cat "$dir/password")" "$release"/*.log && fail "the password was printed"
    echo "released: $(head -c 64 "$release/signed/SHA256SUMS")..."
    ;;
*)
    echo "usage: $0 DIR EXE setup|Verifies|AChangedByteFailsVerification|SignsTheSameFileToTheSameBytes|RefusesAWrongPasswordOrAMissingCertificate|PreparesTheReleaseOfATag" >&2
    exit 2
    ;;
esac
echo "PASSED"
