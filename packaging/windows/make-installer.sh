#!/usr/bin/env bash
# Builds the per-user Windows installer from the release folder the zip was made of
# (make-zip.sh), so that both hold the same kolvex.exe, licence, notices and sources:
#
#   packaging/windows/make-installer.sh BUILD   -> BUILD/kolvex-<version>-win64-setup.exe
#
# The installer and its uninstaller are signed as kolvex.exe was, when KOLVEX_SIGN_CERT
# names a certificate (sign.sh). Reproducible: the files carry no dates (SetDateSave off)
# and makensis puts nothing of the build machine's or the time into its output.
set -euo pipefail
shopt -s inherit_errexit
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: $0 BUILD}" && pwd)
here=$repo/packaging/windows
# shellcheck source=common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

version=$(release_version "$build")
stage=$build/zip/kolvex-$version-win64
[ -f "$stage/kolvex.exe" ] || die "no $stage: run the zip stage first"
out=$build/kolvex-$version-win64-setup.exe
work=$build/installer
rm -rf "$work"
mkdir -p "$work"

# Everything of the release folder but its README, which is about the zip; the
# uninstaller removes these files by name, then the folders, deepest first, if empty.
files=$(cd "$stage" && find . -type f ! -path ./README.txt | sed 's|^\./||' | LC_ALL=C sort)
folders=$(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort -r)
windows() { [ "$1" = . ] && return; printf '\\%s' "${1//\//\\}"; }  # a/b -> \a\b
{
  echo '!macro installFiles'
  at=''
  while read -r f; do
    dir=$(windows "$(dirname "$f")")
    [ -n "$at" ] && [ "$dir" = "${at#-}" ] || echo "  SetOutPath \"\$INSTDIR$dir\""
    at=-$dir
    echo "  File \"$stage/$f\""
  done <<< "$files"
  echo '!macroend'
  echo '!macro removeFiles'
  while read -r f; do echo "  Delete \"\$INSTDIR$(windows "$f")\""; done <<< "$files"
  while read -r d; do echo "  RMDir \"\$INSTDIR$(windows "$d")\""; done <<< "$folders"
  echo '!macroend'
} > "$work/files.nsh"

python3 "$repo/tools/make_icon/make_icon.py" --installer "$work"

defines=(-DVERSION="$version" -DVERSION_QUAD="$version.0" -DSTAGE="$stage"
         -DFILES="$work/files.nsh" -DICON="$repo/packaging/icons/kolvex.ico"
         -DSIDE="$work/kolvex-installer.bmp" -DOUT="$out.part")
[ -z "${KOLVEX_SIGN_CERT:-}" ] || defines+=(-DSIGN="\"$here/sign.sh\" \"%1\" \"%1\"")
rm -f "$out" "$out.part"
makensis -V2 -WX -INPUTCHARSET UTF8 "${defines[@]}" "$here/kolvex.nsi" >"$work/makensis.log" 2>&1 ||
  { cat "$work/makensis.log" >&2; die "makensis"; }
mv "$out.part" "$out"
log "installer: $out, $(stat -c %s "$out") bytes"
