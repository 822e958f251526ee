#!/usr/bin/env bash
# Fuzzes sound loading (tests/fuzz) for a bounded time, default 60 s:
#   tools/fuzz.sh [SECONDS]
# Builds with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz, starts from the seeds in tests/fuzz/corpus and prints libFuzzer's final
# figures (executions, coverage). A crash, a hang or a sanitizer report fails the run and
# leaves the input in build-fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
# clang and its runtime libraries (libFuzzer, the sanitizers) come with the fuzz group.
tools/install-deps.sh test fuzz
cmake --preset fuzz >/dev/null  # into build-fuzz
cmake --build --preset fuzz
# New inputs go to a corpus of the build's own; the committed seeds are only read.
mkdir -p build-fuzz/corpus build-fuzz/findings
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build-fuzz/tests/fuzz/sound_fuzzer -max_total_time="$seconds" -print_final_stats=1 \
  -timeout=10 -rss_limit_mb=2048 -max_len=8192 -dict=tests/fuzz/mp3.dict \
  -artifact_prefix=build-fuzz/findings/ build-fuzz/corpus tests/fuzz/corpus
