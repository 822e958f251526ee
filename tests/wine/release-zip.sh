#!/usr/bin/env bash
# Checks the Windows release archive as a user and a licence reviewer would see it, then
# runs the kolvex.exe unpacked from it under Wine (smoke.sh):
# - the files a user expects, in one folder named after the archive, CRLF text files;
# - its entries dated SOURCE_DATE_EPOCH, in sorted order;
# - notices naming every component the link map shows, and refusing a map with an
#   unknown library or an SDL object from a file without SDL's own notice;
# - mpg123's and libsoxr's Debian source files, each matching its .dsc's sha256, and the
#   game's source with the script that builds the exe.
#
#   tests/wine/release-zip.sh path/to/kolvex-<version>-win64.zip [path/to/kolvex.map]
set -uo pipefail
zip=${1:?usage: $0 path/to/kolvex-VERSION-win64.zip [kolvex.map]}
[ -f "$zip" ] || { echo "no such file: $zip" >&2; exit 2; }
zip=$(cd "$(dirname "$zip")" && pwd)/$(basename "$zip")
map=${2:-$(dirname "$zip")/shell/kolvex.map}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
"$repo/tools/install-deps.sh" wine || { echo "cannot install what the checks need" >&2; exit 1; }

# shellcheck source=../checks.sh
. "$here/../checks.sh"
work=$(mktemp -d /tmp/kolvex-zip.XXXXXX)
trap 'rm -rf "$work"' EXIT

name=$(basename "$zip" .zip)
version=${name#kolvex-}
version=${version%-win64}
unzip -q "$zip" -d "$work"
check "the archive unpacks" $?
dir=$work/$name
for f in kolvex.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt \
         "source/kolvex-$version-source.tar.gz"; do
  [ -s "$dir/$f" ]
  check "it holds $name/$f" $?
done
[ "$(ls "$work")" = "$name" ]
check "everything is in the one folder $name" $?
bad=""
for f in README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
  [ "$(grep -c $'\r$' "$dir/$f")" = "$(wc -l < "$dir/$f")" ] || bad+=" $f"
done
[ -z "$bad" ]
check "its text files have CRLF line ends" $? "$bad"
grep -q "Kolvex $version" "$dir/README.txt" && grep -q 'Space .*turn the piece' "$dir/README.txt" &&
  grep -qi 'no installation' "$dir/README.txt"
check "README.txt says what it is, the keys and that it needs no install" $?

# Dates and order: what makes two builds of the archive the same.
python3 - "$zip" "$("$repo/tools/source-date-epoch.sh")" <<'PY'
import sys, time, zipfile
# A zip entry's time has a resolution of two seconds.
names, stamp = [], time.gmtime(int(sys.argv[2]) // 2 * 2)[:6]
with zipfile.ZipFile(sys.argv[1]) as z:
    for info in z.infolist():
        names.append(info.filename)
        if info.date_time != stamp:
            sys.exit("%s dated %s, not %s" % (info.filename, info.date_time, stamp))
if names != sorted(names):
    sys.exit("entries not in sorted order")
PY
check "its entries are dated SOURCE_DATE_EPOCH and sorted" $?

# The notices: one section per linked component, and none for a library nobody knows.
notices=$dir/THIRD-PARTY-NOTICES.txt
missing=""
for heading in "Kolvex" "SDL 2 (Simple DirectMedia Layer)" "SDL 2: HIDAPI" \
               "SDL 2: Valve's controller code" "SDL 2: its Steam Deck driver" \
               "SDL 2: yuv2rgb" "libmpg123 (mpg123" "libsoxr" \
               "mingw-w64 runtime" "winpthreads" "GCC runtime libraries" "The misc-fixed"; do
  grep -q "^$heading" "$notices" || missing+=" [$heading]"
done
[ -z "$missing" ]
check "the notices have a section for each linked component" $? "$missing"
grep -q 'GNU LESSER GENERAL PUBLIC LICENSE' "$notices" && grep -q 'Version 2.1' "$notices" &&
  grep -q 'Michael Hipp' "$notices" && grep -q 'Sam Lantinga' "$notices" &&
  grep -q 'robs@users.sourceforge.net' "$notices" && grep -q 'Julien Pommier' "$notices" &&
  grep -q 'Alan Ott, Signal 11 Software' "$notices"
check "with the LGPL 2.1 text and mpg123's, SDL's, libsoxr's, PFFFT's and HIDAPI's copyright lines" $?
if [ -f "$map" ]; then
  python3 "$repo/packaging/windows/notices.py" "$map" "$(dirname "$map")/../deps/src" "$version" \
    "$work/notices.txt" && cmp -s "$work/notices.txt" "$notices"
  check "the notices are the ones written from this build's link map" $?
  # A library the rules do not know must stop the release, not go out unnamed.
  sed 's|^\(Archive member included.*\)$|\1\n/x/libunknown.a(thing.o)\n                              main.o (thing)|' \
    "$map" > "$work/unknown.map"
  out=$(python3 "$repo/packaging/windows/notices.py" "$work/unknown.map" \
        "$(dirname "$map")/../deps/src" "$version" "$work/unknown.txt" 2>&1)
  [ $? -ne 0 ] && grep -q 'libunknown.a(thing.o)' <<< "$out"
  check "a link map with an unknown library is refused, naming it" $? "$out"
  # Nor may SDL bring in, as its own, code it took from elsewhere: SDL_rotate.c is
  # SDL_gfx's, under its author's notice, and no rule credits it.
  rotate='/x/deps/prefix/lib/libSDL2.a(SDL_rotate.c.obj)'
  sed "s|^\(Archive member included.*\)$|\1\n$rotate\n                              main.o (thing)|" \
    "$map" > "$work/foreign.map"
  out=$(python3 "$repo/packaging/windows/notices.py" "$work/foreign.map" \
        "$(dirname "$map")/../deps/src" "$version" "$work/foreign.txt" 2>&1)
  [ $? -ne 0 ] && grep -q 'SDL_rotate.c.obj.*src/render/software/SDL_rotate.c' <<< "$out"
  check "an SDL object from a file without SDL's own notice is refused, naming it" $? "$out"
fi

# LGPL material: each LGPL library's source package as Debian publishes it, and the
# game's source.
for pkg in mpg123 libsoxr; do
  dsc=$(ls "$dir/source/$pkg/${pkg}_"*.dsc 2>/dev/null | head -n 1)
  [ -n "$dsc" ]
  check "it holds $pkg's .dsc" $?
  bad=""
  if [ -n "$dsc" ]; then
    while read -r sum size file; do
      [[ $file == *.asc ]] && [ ! -f "$dir/source/$pkg/$file" ] && continue
      [ "$(sha256sum < "$dir/source/$pkg/$file" 2>/dev/null | cut -d' ' -f1)" = "$sum" ] ||
        bad+=" $file"
    done < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$dsc")
  fi
  [ -n "$dsc" ] && [ -z "$bad" ] && compgen -G "$dir/source/$pkg/*.debian.tar.*" >/dev/null
  check "each $pkg source file is there and matches the .dsc's sha256" $? "$bad"
done
listing=$(tar -tzf "$dir/source/kolvex-$version-source.tar.gz")
for f in LICENSE packaging/windows/build.sh shell/main.cpp sounds/Collide.mp3; do
  grep -qx "kolvex-$version/$f" <<< "$listing"
  check "the game's source holds $f" $?
done

# The exe as a user gets it.
"$here/smoke.sh" "$dir/kolvex.exe"
check "the unpacked kolvex.exe passes the Wine smoke test" $?

finish release-zip
