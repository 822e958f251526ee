#!/usr/bin/env bash
# Start-up benchmark: kolvex against the floor program (bench/startup/floor.cpp), both
# under one private Xvfb with SDL's dummy audio driver:
#   time from exec to the first visible frame (median of several starts),
#   CPU share of one core over 10 s on the title screen and 10 s in play,
#   peak resident memory (VmHWM).
#   bench/startup/run.sh [BUILD_DIR]     (default build-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
starts=${STARTS:-7}

"$root/tools/install-deps.sh" bench
(cd "$root" && cmake --preset bench -B "$build" >/dev/null)
cmake --build "$build" --target kolvex startup_floor startup_probe -- -j2 >/dev/null
game=$build/shell/kolvex
floor=$build/bench/startup/startup_floor
probe=$build/bench/startup/startup_probe

# shellcheck source=../../tests/xvfb.sh
. "$root/tests/xvfb.sh"
trap xvfb_stop EXIT
xvfb_start 1024x768
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

value() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p"; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

declare -A first
for name in floor game; do
  program=floor; [ $name = game ] && program=game
  exe=${!program}
  first[$name]=$(for _ in $(seq "$starts"); do value "$("$probe" first-frame "$exe")" first_frame_ms; done | median)
done
floor_run=$("$probe" run "$floor")
game_run=$("$probe" run "$game")

row() {  # label unit floor game goal-ratio
  awk -v l="$1" -v u="$2" -v f="$3" -v g="$4" -v goal="$5" 'BEGIN {
    r = f > 0 ? g / f : 0
    printf "%-22s %10.2f %10.2f %7.2fx %7s  %s\n", l " (" u ")", f, g, r, "<=" goal "x", (r <= goal ? "ok" : "OVER")
  }'
}
printf '%-22s %10s %10s %8s %8s\n' measure floor kolvex ratio goal
row "first frame" ms "${first[floor]}" "${first[game]}" 1.5
row "CPU, title screen" "% core" "$(awk -v v="$(value "$floor_run" cpu_title)" 'BEGIN{print 100*v}')" \
  "$(awk -v v="$(value "$game_run" cpu_title)" 'BEGIN{print 100*v}')" 2
row "CPU, playing" "% core" "$(awk -v v="$(value "$floor_run" cpu_play)" 'BEGIN{print 100*v}')" \
  "$(awk -v v="$(value "$game_run" cpu_play)" 'BEGIN{print 100*v}')" 2
row "peak memory" MB "$(awk -v v="$(value "$floor_run" peak_kb)" 'BEGIN{print v/1024}')" \
  "$(awk -v v="$(value "$game_run" peak_kb)" 'BEGIN{print v/1024}')" 2.5
