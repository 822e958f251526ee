#!/usr/bin/env bash
# CI's smoke run of every benchmark: each run once, as briefly as it runs, on the builds
# the stages before it made, so that none can stop building or running unnoticed. Its
# figures say only that the benchmark measured something, not how fast anything is.
#   core and audio: build-test (the test preset builds the benchmarks too)
#   start-up on X11 and on Wayland: the game and floor of build-test
#   web: the page tests/web/run.sh built into build-web
#   Wine: the floor built in build-win (packaging/windows/build.sh), not run; left out,
#         saying so, when there is no build-win, as on a machine without the cross build
#   bench/smoke.sh
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tests=$root/build-test
# shellcheck source=../tests/checks.sh
. "$root/tests/checks.sh"
work=$(mktemp -d /tmp/kolvex-bench-smoke.XXXXXX)
trap 'rm -rf "$work"' EXIT

(cd "$root" && cmake --build --preset test --target core_bench resampler_bench audio_bench startup_floor \
  startup_probe >/dev/null)
check "the benchmarks build in the test preset" $?

# The rows of a floor-against-game table (start-up, web): a figure for each program in
# every row, none of them zero, which is what a program that showed nothing leaves.
measuredRows() {
  awk '/\) +[0-9.]+ +[0-9.]+ +[0-9.]+x/ {
         rows++
         match($0, /\) +[0-9.]+ +[0-9.]+/)
         split(substr($0, RSTART + 1, RLENGTH - 1), v, " ")
         if (v[1] + 0 <= 0 || v[2] + 0 <= 0) bad++
       }
       END { exit !(rows > 0 && bad == 0) }' "$1"
}

smoke() {  # smoke NAME VERIFY COMMAND...: runs it, its output kept; VERIFY reads that output
  local name=$1 verify=$2 log
  shift 2
  log=$work/${name//[^a-zA-Z0-9]/_}.log
  local start=$SECONDS
  "$@" >"$log" 2>&1 && "$verify" "$log"
  local status=$?
  [ "$status" -eq 0 ] || sed 's/^/  /' "$log"
  check "$name runs ($((SECONDS - start)) s)" "$status"
}

# Google Benchmark's tables: a row of time, CPU and iterations for each benchmark. Debian
# 12's library takes a bare number of seconds.
benchmarkRows() { grep -Eq '[0-9.]+ (ns|us|ms) +[0-9.]+ (ns|us|ms) +[1-9][0-9]*' "$1"; }
smoke "core_bench" benchmarkRows "$tests/bench/core/core_bench" --benchmark_min_time=0.01
# The game's own resampler only: each one's quality sweep takes seconds, the other
# libraries' are built and linked all the same.
smoke "resampler_bench" benchmarkRows "$tests/bench/audio/resampler_bench" \
  --benchmark_min_time=0.01 --benchmark_filter='^soxr/HQ$'

audioRows() { [ "$(grep -c 'blocks=[1-9][0-9]* p50=' "$1")" -eq 2 ]; }
smoke "audio_bench" audioRows "$tests/bench/audio/audio_bench" 1

export STARTS=1 RUNS=1 LOADS=1 BENCH_SECONDS=1
smoke "start-up benchmark on X11" measuredRows "$root/bench/startup/run.sh" "$tests"
smoke "start-up benchmark on Wayland" measuredRows "$root/bench/startup/run.sh" --wayland "$tests"
smoke "web benchmark" measuredRows node "$root/bench/web/bench.mjs" "$root/build-web"

# The Wine benchmark's floor is built beside the Windows game, but not run: a Wine prefix
# of its own costs CI more time than the rest of this together (bench/wine/run.sh, a
# minute on two busy cores, most of it the prefix; the Wine tests keep none to reuse).
if [ -f "$root/build-win/build.ninja" ]; then
  cmake --build "$root/build-win" --target startup_floor >/dev/null
  check "the Wine benchmark's floor builds in build-win" $?
else
  echo "# no build-win: the Wine benchmark's floor is left out"
fi
finish "benchmark smoke run"
