#!/usr/bin/env bash
# Builds Kolvex (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOLVEX_TESTS=OFF >/dev/null
cmake --build build --target kolvex
exec build/shell/kolvex
