#!/usr/bin/env bash
# Checks that the release builds are reproducible: builds the .deb (amd64 and arm64),
# kolvex.exe, the Windows zip and the Windows installer twice, from two clean clones of
# the current commit in two different folders (different paths and depths), with the
# build scripts' own defaults (SOURCE_DATE_EPOCH from the last commit), and compares
# their sha256.
#
#   tools/check-reproducible.sh
#
# The Windows libraries (SDL2, libmpg123) are not rebuilt: their prefix is a cache keyed
# by its recipe (versions, checksum-verified Debian sources, compiler, toolchain file) and
# built with its folder mapped away, so a copy of it is what a rebuild would give; each
# clone gets its own copy, at its own path, so that a path of the prefix that leaked into
# the exe would show here. The cache is KOLVEX_REPRO_DEPS (default build-win/deps); when it
# is missing or stale each clone builds its own. Leaves its work in /tmp only on failure.
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
deps=${KOLVEX_REPRO_DEPS:-$repo/build-win/deps}
commit=$(git -C "$repo" rev-parse HEAD) || exit 2
# shellcheck source=../tests/checks.sh
. "$repo/tests/checks.sh"

work=$(mktemp -d /tmp/kolvex-repro.XXXXXX)
trees=("$work/one/kolvex" "$work/second/place/of/the/game")
declare -A sums

for tree in "${trees[@]}"; do
  echo "[repro] building $commit in $tree"
  mkdir -p "$(dirname "$tree")"
  git clone -q "$repo" "$tree" && git -C "$tree" checkout -q --detach "$commit"
  check "clone into $tree" $?
  if [ -f "$deps/prefix/.kolvex-deps" ]; then
    mkdir -p "$tree/build-win/deps"
    cp -a "$deps/prefix" "$deps/src" "$tree/build-win/deps/"
  fi
  "$tree/packaging/windows/build.sh" > "$tree.windows.log" 2>&1
  check "Windows build and zip in $tree" $? "see $tree.windows.log"
  "$tree/packaging/linux/build-deb.sh" > "$tree.deb.log" 2>&1
  check ".deb build in $tree" $? "see $tree.deb.log"
  "$tree/packaging/linux/build-deb.sh" arm64 > "$tree.deb-arm64.log" 2>&1
  check "arm64 .deb build in $tree" $? "see $tree.deb-arm64.log"
  for f in "$tree"/build-deb/kolvex_*.deb "$tree"/build-deb-arm64/kolvex_*.deb \
           "$tree/build-win/shell/kolvex.exe" \
           "$tree"/build-win/kolvex-*-win64.zip "$tree"/build-win/kolvex-*-win64-setup.exe; do
    [ -f "$f" ] && sums[$tree:$(basename "$f")]=$(sha256sum "$f" | cut -d' ' -f1)
  done
done

for artefact in $(for key in "${!sums[@]}"; do echo "${key##*:}"; done | sort -u); do
  one=${sums[${trees[0]}:$artefact]:-missing}
  two=${sums[${trees[1]}:$artefact]:-missing}
  echo "  $artefact"
  echo "    $one  ${trees[0]}"
  echo "    $two  ${trees[1]}"
  [ "$one" = "$two" ] && [ "$one" != missing ]
  check "$artefact is the same from both folders" $?
done
[ ${#sums[@]} -eq 10 ]
check "all five artefacts were made in both folders" $?

if [ "$failed" -eq 0 ]; then rm -rf "$work"; else echo "[repro] left in $work"; fi
finish reproducible
