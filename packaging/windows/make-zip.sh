#!/usr/bin/env bash
# Packs the Windows release from a finished build (build.sh's game stage):
#
#   packaging/windows/make-zip.sh BUILD      -> BUILD/kolvex-<version>-win64.zip
#
# holding, in kolvex-<version>-win64/: kolvex.exe, README.txt, LICENSE.txt, the
# third-party notices written from the exe's link map, and under source/ what the LGPL
# asks of the static libmpg123 and libsoxr: their Debian source packages as fetched and
# checked, and the game's own source with the build scripts, to relink with a changed
# library.
# kolvex.exe is signed on its way in when KOLVEX_SIGN_CERT names a certificate (sign.sh).
# Reproducible: every entry dated SOURCE_DATE_EPOCH (default: the last commit), in a fixed
# order, with fixed permissions; the source tarball likewise.
set -euo pipefail
shopt -s inherit_errexit
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: $0 BUILD}" && pwd)
here=$repo/packaging/windows
# shellcheck source=common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

exe=$build/shell/kolvex.exe
map=$build/shell/kolvex.map
src=$build/deps/src
for f in "$exe" "$map"; do [ -f "$f" ] || die "no $f: run the game stage first"; done
# The LGPL libraries, by their source packages' names.
lgpl=(mpg123 libsoxr)
for pkg in "${lgpl[@]}"; do
  compgen -G "$src/$pkg/*.dsc" > /dev/null || die "no $pkg source in $src: run the deps stage"
done
SOURCE_DATE_EPOCH=$("$repo/tools/source-date-epoch.sh")
export SOURCE_DATE_EPOCH
version=$(release_version "$build")
name=kolvex-$version-win64
stage=$build/zip/$name
rm -rf "$build/zip"
mkdir -p "$stage/source"

crlf() { sed 's/\r*$/\r/' "$1"; }  # Notepad before Windows 10 shows LF-only text as one line
# Signed here when a certificate is given, so the zip and the installer get the same one.
"$here/sign.sh" "$exe" "$stage/kolvex.exe"
underline=$(printf '%*s' ${#version} '' | tr ' ' '=')
sed -e "s/@VERSION@/$version/" -e "s/@UNDERLINE@/$underline/" "$here/README.txt" > "$build/zip/README"
crlf "$build/zip/README" > "$stage/README.txt"
crlf "$repo/LICENSE" > "$stage/LICENSE.txt"
python3 "$here/notices.py" "$map" "$src" "$version" "$stage/THIRD-PARTY-NOTICES.txt"

# Their corresponding source: each Debian source package's files, byte for byte.
for pkg in "${lgpl[@]}"; do
  mkdir -p "$stage/source/$pkg"
  while read -r _ _ file; do
    [ -f "$src/$pkg/$file" ] && cp "$src/$pkg/$file" "$stage/source/$pkg/"
  done < <(sed -n '/^Files:/,/^[^ ]/{/^ /p}' "$src/$pkg"/*.dsc)
  cp "$src/$pkg"/*.dsc "$stage/source/$pkg/"
done

# The game's source: the files git tracks (or, in a tree unpacked from such a tarball,
# every file but build folders), as they are in the tree that was built.
if [ "$(git -C "$repo" rev-parse --show-toplevel 2>/dev/null)" = "$repo" ]; then
  files=$(cd "$repo" && git ls-files | while read -r f; do [ -f "$f" ] && echo "$f"; done)
else
  files=$(cd "$repo" && find . -path './build*' -prune -o -type f -print | sed 's|^\./||')
fi
LC_ALL=C sort <<< "$files" |
  tar -C "$repo" --no-recursion --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" \
    --owner=0 --group=0 --numeric-owner --mode='u+rw,go=rX' \
    --transform "s|^|kolvex-$version/|" -T - -cf - |
  gzip -9n > "$stage/source/kolvex-$version-source.tar.gz"

python3 - "$build/zip" "$name" "$build/$name.zip" <<'PY'
import os, sys, time, zipfile
root, name, out = sys.argv[1:]
stamp = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800))[:6]  # zip: 1980+
paths = []
for folder, dirs, files in os.walk(os.path.join(root, name)):
    paths += [os.path.join(folder, f) for f in files]
with zipfile.ZipFile(out + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    for path in sorted(paths, key=lambda p: os.path.relpath(p, root)):
        info = zipfile.ZipInfo(os.path.relpath(path, root).replace(os.sep, "/"), stamp)
        info.external_attr = (0o100755 if path.endswith(".exe") else 0o100644) << 16
        info.compress_type = zipfile.ZIP_DEFLATED
        with open(path, "rb") as f:
            z.writestr(info, f.read(), compresslevel=9)
os.replace(out + ".part", out)
PY
log "zip: $build/$name.zip, $(stat -c %s "$build/$name.zip") bytes"
