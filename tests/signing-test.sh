#!/bin/bash
# The release's signing step (scripts/sign.sh) with a throwaway certificate:
#
#   signing-test.sh DIR EXE setup   makes a code-signing certificate for this run only, its
#                                   PKCS#12 file and password file, and DIR/zamblo.exe: EXE
#                                   signed as the release signs it
#   signing-test.sh DIR EXE CHECK   one of the checks below, on DIR/zamblo.exe
set -u
dir=$1 exe=$2 check=$3
sign=$(dirname "$0")/../scripts/sign.sh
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
*)
    echo "usage: $0 DIR EXE setup|Verifies|AChangedByteFailsVerification|SignsTheSameFileToTheSameBytes|RefusesAWrongPasswordOrAMissingCertificate" >&2
    exit 2
    ;;
esac
echo "PASSED"
