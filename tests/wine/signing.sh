#!/usr/bin/env bash
# The release signed with a throwaway self-signed code-signing certificate made here with
# openssl, as a release with a real one would be (packaging/windows/sign.sh):
# - kolvex.exe in the zip, the installer, and the uninstaller it installs each carry an
#   Authenticode signature that osslsigncode verifies against that certificate; a
#   changed byte breaks it;
# - signing twice gives the same bytes (the signing time is SOURCE_DATE_EPOCH), and
#   without a certificate the exe goes in as built;
# - the signed installer installs under Wine, and the signed game it installs shows its
#   title screen.
#
#   tests/wine/signing.sh BUILD      (a Windows build folder with its zip stage done:
#                                     packaging/windows/build.sh)
#
# KOLVEX_READ_SCREEN names a screen reader command built already (tests/screen/build.sh).
set -uo pipefail
build=$(cd "${1:?usage: $0 BUILD}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
win=$root/packaging/windows
"$root/tools/install-deps.sh" windows wine || { echo "cannot install what the test needs" >&2; exit 1; }

# shellcheck source=../checks.sh
. "$here/../checks.sh"
# shellcheck source=session.sh
. "$here/session.sh"
wine_session kolvex-signing
wine_reader

openssl req -x509 -newkey rsa:3072 -sha256 -nodes -days 2 -subj "/CN=Kolvex test signing" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>"$work/openssl.log"
check "openssl makes a self-signed code-signing certificate" $? "$(cat "$work/openssl.log")"

# A build folder of its own, so that the one given keeps its unsigned release.
copy=$work/build
mkdir -p "$copy/shell"
cp "$build/shell/kolvex.exe" "$build/shell/kolvex.map" "$copy/shell/"
cp "$build/CMakeCache.txt" "$copy/"
ln -s "$build/deps" "$copy/deps"
export KOLVEX_SIGN_CERT=$work/cert.pem KOLVEX_SIGN_KEY=$work/key.pem
"$win/make-zip.sh" "$copy" >"$work/zip.log" 2>&1 &&
  "$win/make-installer.sh" "$copy" >"$work/installer.log" 2>&1
check "the zip and the installer are made with the certificate" $? \
  "$(tail -n 20 "$work/zip.log" "$work/installer.log")"
exe=$(ls "$copy"/zip/kolvex-*-win64/kolvex.exe 2>/dev/null)
setup=$(ls "$copy"/kolvex-*-win64-setup.exe 2>/dev/null)

# verify NAME FILE: osslsigncode accepts FILE's signature, made by the test's certificate.
verify() {
  osslsigncode verify -in "$2" -CAfile "$work/cert.pem" >"$work/verify.log" 2>&1 &&
    grep -q 'Subject: /CN=Kolvex test signing' "$work/verify.log" &&
    grep -q 'Signature verification: ok' "$work/verify.log"
  check "$1 is signed, and osslsigncode verifies the signature" $? "$(tail -n 15 "$work/verify.log")"
}
verify "kolvex.exe in the zip" "$exe"
verify "the installer" "$setup"

cp "$exe" "$work/changed.exe"
# A byte of the code, past the headers, which the signature covers.
printf '\x90' | dd of="$work/changed.exe" bs=1 seek=4096 conv=notrunc 2>/dev/null
! osslsigncode verify -in "$work/changed.exe" -CAfile "$work/cert.pem" >/dev/null 2>&1
check "a signed exe changed by one byte fails the verification" $?

"$win/sign.sh" "$build/shell/kolvex.exe" "$work/again.exe" >/dev/null 2>&1 &&
  cmp -s "$exe" "$work/again.exe"
check "signing the same exe again gives the same bytes" $?
KOLVEX_SIGN_CERT='' "$win/sign.sh" "$build/shell/kolvex.exe" "$work/unsigned.exe" &&
  cmp -s "$build/shell/kolvex.exe" "$work/unsigned.exe"
check "without a certificate the exe is copied as built" $?

# The signed programs under Wine.
wine "$setup" /S
check "the signed installer installs silently" $?
folder=$(winepath -u "$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')\\Programs\\Kolvex")
verify "the installed uninstaller" "$folder/uninstall.exe"
cmp -s "$exe" "$folder/kolvex.exe"
check "the installed kolvex.exe is the zip's signed one" $?

wine "$folder/kolvex.exe" >"$work/game.out" 2>&1 &
game=$!
window=$(find_window)
check "the signed kolvex.exe opens its window under Wine" $?
shows_title "$window"
check "and shows the title screen" $? "$(reading problem)"
[ -n "$window" ] && close_game "$window" "$game"

finish signing
