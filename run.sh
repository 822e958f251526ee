#!/usr/bin/env bash
# Builds Kolvex (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh build
cmake --preset release >/dev/null  # into build
cmake --build --preset release
exec build/shell/kolvex
