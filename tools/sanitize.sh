#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test that needs
# no display (the X and Wayland window tests run the real binary and are covered by the
# normal build).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh test
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKOLVEX_WERROR=ON \
  -DKOLVEX_SANITIZE=address,undefined >/dev/null
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  SDL_AUDIODRIVER=dummy ctest --test-dir build-asan --output-on-failure -j2 -LE "window|wayland"
