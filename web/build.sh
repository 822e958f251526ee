#!/usr/bin/env bash
# Builds the browser version into a self-contained static folder: index.html with its
# script and the game's WebAssembly inline, and the three sounds, by relative address.
#   web/build.sh [OUT]    (default build-web; objects in build-wasm)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build-web}")
objects=$root/build-wasm

"$root/tools/install-deps.sh" web
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S "$root/web" -B "$objects" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/web/wasm32-wasi.cmake" -DKOLVEX_WERROR=$werror >/dev/null
cmake --build "$objects" -- -j2

rm -rf "$out"
mkdir -p "$out/sounds"
node "$root/web/bundle.mjs" "$root/web/index.html" "$objects/kolvex.wasm" "$out/index.html"
cp "$root"/sounds/*.mp3 "$out/sounds/"
echo "Built $out"
