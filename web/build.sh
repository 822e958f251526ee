#!/usr/bin/env bash
# Builds the browser version into a self-contained static folder: index.html with its
# script and the game's WebAssembly inline, and the game's sounds, by relative address; the
# app's manifest and icons, and the service worker that keeps them all for offline play;
# beside each text file, its brotli and gzip copies.
#   web/build.sh [OUT]    (default build-web; objects in build-wasm)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build-web}")
objects=$root/build-wasm

"$root/tools/install-deps.sh" web
(cd "$root" && cmake --preset web >/dev/null)  # into build-wasm
(cd "$root" && cmake --build --preset web)

rm -rf "$out"
mkdir -p "$out"
cp -r "$objects/web/page/." "$out/"  # the sound files and icons
# The page's scripts are bundled by esbuild, pinned with the rest of its npm tooling.
"$root/tools/npm-ci.sh"
node "$root/web/bundle.mjs" "$root/web/index.html" "$objects/web/kolvex.wasm" "$out"
# The worker lists every other file of the folder; then the text is compressed, the worker's
# too, once, for the server (web/compress.mjs).
node "$root/web/precache.mjs" "$out"
node "$root/web/compress.mjs" "$out"
echo "Built $out"
