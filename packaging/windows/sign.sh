#!/usr/bin/env bash
# Copies a Windows program, Authenticode-signing it with osslsigncode when a code-signing
# certificate is given; without one the copy is the same bytes.
#
#   packaging/windows/sign.sh IN OUT        (IN and OUT may be the same file)
#
# Environment:
#   KOLVEX_SIGN_CERT           the certificate (chain), PEM or DER; signing is on when set
#   KOLVEX_SIGN_KEY            its private key, PEM or DER
#   KOLVEX_SIGN_PASSWORD_FILE  a file holding the key's passphrase, for an encrypted key
#   KOLVEX_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamping server; without one the
#                              signature carries no countersignature and is valid only
#                              while the certificate is
# The signing time is SOURCE_DATE_EPOCH (default: the last commit), so the same
# certificate signs the same bytes the same way.
set -euo pipefail
shopt -s inherit_errexit
repo=$(cd "$(dirname "$0")/../.." && pwd)
in=${1:?usage: $0 IN OUT}
out=${2:?usage: $0 IN OUT}
# shellcheck source=common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if [ -z "${KOLVEX_SIGN_CERT:-}" ]; then
  [ "$in" -ef "$out" ] || cp "$in" "$out"
  exit 0
fi
[ -f "$KOLVEX_SIGN_CERT" ] || die "KOLVEX_SIGN_CERT: no such file: $KOLVEX_SIGN_CERT"
[ -f "${KOLVEX_SIGN_KEY:-}" ] || die "KOLVEX_SIGN_KEY must name the certificate's key file"
args=(sign -certs "$KOLVEX_SIGN_CERT" -key "$KOLVEX_SIGN_KEY" -h sha256 -n Kolvex
      -time "$("$repo/tools/source-date-epoch.sh")")
[ -z "${KOLVEX_SIGN_PASSWORD_FILE:-}" ] || args+=(-readpass "$KOLVEX_SIGN_PASSWORD_FILE")
[ -z "${KOLVEX_SIGN_TIMESTAMP_URL:-}" ] || args+=(-ts "$KOLVEX_SIGN_TIMESTAMP_URL")
# osslsigncode writes a file that must not exist yet; it lands in place once whole.
tmp=$(mktemp -d "$(dirname "$out")/.sign.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
osslsigncode "${args[@]}" -in "$in" -out "$tmp/signed" >"$tmp/log" 2>&1 ||
  { cat "$tmp/log" >&2; die "osslsigncode could not sign $in"; }
mv "$tmp/signed" "$out"
printf '[windows] signed %s\n' "$out"
