#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test that needs
# no display (window tests run the real binary and are covered by the normal build).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh test
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKOLVEX_WERROR=ON \
  -DKOLVEX_SANITIZE=address,undefined >/dev/null
cmake --build build-asan
# SDL's disk audio driver, which a sound test plays into and compares sample for sample,
# takes a buffer every 12 ms, as a device would; an instrumented decoder on a busy
# machine can fall behind that and leave a gap. A slower device (100 ms a buffer)
# keeps the test about the samples, not about the speed of this build.
export SDL_DISKAUDIODELAY=100
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  SDL_AUDIODRIVER=dummy ctest --test-dir build-asan --output-on-failure -j2 -LE window
