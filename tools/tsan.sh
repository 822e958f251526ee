#!/usr/bin/env bash
# Builds with ThreadSanitizer and runs the audio tests: the players, the mixer, the decoder
# thread and SDL's audio device (tests/sound), and the three threads at once
# (tests/tsan). Any race report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh test
cmake --preset tsan >/dev/null  # into build-tsan
cmake --build --preset tsan
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 history_size=4"
export SDL_AUDIODRIVER=dummy
# A test directory of the build holds only the tests defined under it.
ctest --test-dir build-tsan/tests/sound --output-on-failure -j2
ctest --test-dir build-tsan/tests/tsan --output-on-failure
