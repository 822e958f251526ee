#!/usr/bin/env bash
# The README's pictures of the game's screens: the reference images the tests hold the
# drawing to (tests/core/golden), as PNGs with each game pixel a 2 x 2 block, so that they
# stay crisp. Nothing in them but the pixels: the same images make the same bytes.
#   tools/readme-pictures.sh [OUT]    (default docs/screens)
# tests/readme/pictures.sh, run by test.sh, checks that the committed ones are these.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/screens}
mkdir -p "$out"
for image in "$root"/tests/core/golden/*.ppm; do
  name=$(basename "$image" .ppm)
  convert "$image" -scale 200% -strip -define png:exclude-chunks=date,time "$out/$name.png"
done
