#!/usr/bin/env bash
# Signs Windows binaries in place with osslsigncode (Authenticode, SHA-256) and
# verifies each signature; exits non-zero at the first that fails.
#   KORVEL_SIGN_CERT      the code-signing certificate (PEM, with its chain) or a
#                         PKCS#12 file (.p12/.pfx, key inside)
#   KORVEL_SIGN_KEY       its private key (PEM); not needed with PKCS#12
#   KORVEL_SIGN_PASS      the key's or PKCS#12 file's password, if any
#   KORVEL_SIGN_CA        the CA certificates to verify against (default: the
#                         system's bundle)
#   KORVEL_SIGN_TIMESTAMP a timestamp server URL (optional; none by default, so
#                         signing needs no network)
# Usage: sign.sh FILE...
set -euo pipefail

[ -n "${KORVEL_SIGN_CERT:-}" ] || { echo "sign.sh: KORVEL_SIGN_CERT is not set" >&2; exit 2; }
[ -r "$KORVEL_SIGN_CERT" ] || { echo "sign.sh: cannot read $KORVEL_SIGN_CERT" >&2; exit 2; }
command -v osslsigncode >/dev/null || { echo "sign.sh: osslsigncode is missing (package osslsigncode)" >&2; exit 2; }

credentials=()
case "$KORVEL_SIGN_CERT" in
  *.p12 | *.pfx) credentials=(-pkcs12 "$KORVEL_SIGN_CERT") ;;
  *)
    [ -r "${KORVEL_SIGN_KEY:-}" ] || { echo "sign.sh: KORVEL_SIGN_KEY names no readable key" >&2; exit 2; }
    credentials=(-certs "$KORVEL_SIGN_CERT" -key "$KORVEL_SIGN_KEY")
    ;;
esac
# The password reaches osslsigncode through a file of our own, never the command line.
work="$(mktemp -d "${TMPDIR:-/tmp}/korvel-sign.XXXXXX")"
trap 'rm -rf "$work"' EXIT
if [ -n "${KORVEL_SIGN_PASS:-}" ]; then
  (umask 077 && printf '%s' "$KORVEL_SIGN_PASS" >"$work/pass")
  credentials+=(-readpass "$work/pass")
fi
timestamp=()
[ -z "${KORVEL_SIGN_TIMESTAMP:-}" ] || timestamp=(-ts "$KORVEL_SIGN_TIMESTAMP")
ca="${KORVEL_SIGN_CA:-/etc/ssl/certs/ca-certificates.crt}"

for file in "$@"; do
  signed="$work/$(basename "$file").signed"
  rm -f "$signed"
  osslsigncode sign "${credentials[@]}" "${timestamp[@]}" -h sha256 -n "Korvel" \
    -i "https://www.korvel.example/" -in "$file" -out "$signed" >"$work/sign.log" 2>&1 ||
    { echo "sign.sh: signing $file failed:" >&2; cat "$work/sign.log" >&2; exit 1; }
  osslsigncode verify -CAfile "$ca" -in "$signed" >"$work/verify.log" 2>&1 ||
    { echo "sign.sh: the signature of $file does not verify:" >&2; tail -n 15 "$work/verify.log" >&2; exit 1; }
  # Same permissions, the signed bytes in place.
  cat "$signed" >"$file"
done
