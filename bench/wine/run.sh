#!/usr/bin/env bash
# The Windows build under Wine against the floor program (bench/startup/floor.cpp built for
# Windows the same way): frames per second and the share of frame gaps under 4 ms, counted
# from outside with X DAMAGE, and the CPU share of the program's process and of the
# wineserver over SECONDS on the title screen, from the kernel's count of each thread's
# time on a CPU (nanoseconds, where the 100 Hz ticks of /proc/PID/stat put a 10 ms step on
# each thread), with the process's share by thread (main, audio device, decoder).
#   bench/wine/run.sh [EXE]     (default build-win/shell/kolvex.exe; the floor is built
#                                in build-win, which packaging/windows/build.sh configures)
#   BENCH_SECONDS=20 by default
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${KOLVEX_WIN_BUILD:-$root/build-win}
exe=$(realpath "${1:-$build/shell/kolvex.exe}")
[ -f "$build/build.ninja" ] || { echo "no $build: run packaging/windows/build.sh" >&2; exit 2; }
"$root/tools/install-deps.sh" windows wine
# The floor, the same target as the native one, built beside the game with its flags.
cmake --build "$build" --target startup_floor >/dev/null
floor=$build/bench/startup/startup_floor.exe

# shellcheck source=../../tests/wine/session.sh
. "$root/tests/wine/session.sh"
wine_session kolvex-wine-bench
wine_frame_pace

seconds=${BENCH_SECONDS:-20}
# Each thread of a process: its id, its name and its nanoseconds on a CPU so far.
threads() {
  local task
  for task in /proc/"$1"/task/*; do
    echo "${task##*/} $(tr ' ' _ < "$task/comm") $(cut -d ' ' -f 1 "$task/schedstat")"
  done 2>/dev/null
}
# The share of one core the threads of process $1 had over $2 seconds, between two lists
# of threads() (a thread started in between counts from zero), by thread name ("main" for
# the first), and their sum.
shares() {
  awk -v main="$1" -v s="$2" 'NR == FNR { before[$1] = $3; next }
    { d = $3 - before[$1]; total += d; byName[$1 == main ? "main" : $2] += d }
    END { printf "cpu=%.2f%%", 100 * total / 1e9 / s
          for (n in byName) if (byName[n] > 0) printf " %s=%.2f%%", n, 100 * byName[n] / 1e9 / s }' \
    <(echo "$3") <(echo "$4")
}
measure() {  # measure NAME EXE TITLE
  wine "$2" >/dev/null 2>&1 &
  local window pid server before serverBefore after serverAfter pace start took
  window=$(find_window "$3") || { echo "$1: no window" >&2; return 1; }
  sleep 2
  pid=$(wine_pid "$(basename "$2")")
  server=$(wine_pid wineserver)
  before=$(threads "$pid"); serverBefore=$(threads "$server"); start=$EPOCHREALTIME
  pace=$("$frame_pace" "$window" "$seconds")
  after=$(threads "$pid"); serverAfter=$(threads "$server")
  took=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')
  local serverShare
  serverShare=$(shares "$server" "$took" "$serverBefore" "$serverAfter" | cut -d ' ' -f 1)
  printf '%-7s %s %s wineserver=%s\n' "$1" "$pace" "$(shares "$pid" "$took" "$before" "$after")" \
    "${serverShare#cpu=}"
  kill "$pid" 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
measure floor "$floor" floor
measure kolvex "$exe" Kolvex
