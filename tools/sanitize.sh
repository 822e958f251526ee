#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test that needs
# no display (window tests run the real binary and are covered by the normal build).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh test
cmake --preset asan-ubsan >/dev/null  # into build-asan
cmake --build --preset asan-ubsan
ctest --preset asan-ubsan
