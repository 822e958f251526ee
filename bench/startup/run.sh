#!/usr/bin/env bash
# Start-up benchmark: kolvex against the floor program (bench/startup/floor.cpp), both
# with SDL's dummy audio driver, on a private Xvfb or, with --wayland, on a private
# headless sway with no X server (tests/wayland/compositor.sh), where both present
# through the game's own presenters (shared-memory buffers on Wayland). Each measure is
# the median of several runs, floor and game taking turns, so that a busy moment of the
# machine is not all one program's:
#   time from exec to the first visible frame (7 starts each): on X11 the first
#     non-black pixel read back from the window, on Wayland the first non-black pixel in
#     grim's screenshot of the output once sway has mapped the window,
#   CPU share of one core over BENCH_SECONDS (10 by default) on the title screen and, on
#     X11 only (keys are sent by xdotool), as long in play, from the threads' exact times
#     (3 runs each),
#   peak resident memory (VmHWM), at the end of those runs.
#   bench/startup/run.sh [--wayland] [BUILD_DIR]     (default build-bench)
# BUILD_DIR is configured with the bench preset unless some preset that builds the
# benchmarks has configured it already (the test preset's, for CI's smoke run).
# GAME=PATH holds another build of the game (an older commit's, say) against this floor.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
wayland=false
if [ "${1:-}" = --wayland ]; then
  wayland=true
  shift
fi
build=${1:-$root/build-bench}
starts=${STARTS:-7}
runs=${RUNS:-3}
seconds=${BENCH_SECONDS:-10}

"$root/tools/install-deps.sh" bench
[ -f "$build/CMakeCache.txt" ] || (cd "$root" && cmake --preset bench -B "$build" >/dev/null)
cmake --build "$build" --target kolvex startup_floor startup_probe -- -j2 >/dev/null
game=${GAME:-$build/shell/kolvex}
floor=$build/bench/startup/startup_floor
probe=$build/bench/startup/startup_probe

if $wayland; then
  compositor=$root/tests/wayland/compositor.sh
  eval "$("$compositor" start)"
  trap '"$compositor" stop' EXIT
  unset DISPLAY
else
  # shellcheck source=../../tests/xvfb.sh
  . "$root/tests/xvfb.sh"
  trap xvfb_stop EXIT
  xvfb_start 1024x768
fi
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

value() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p"; }
median() { sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]}'; }

declare -A first=() measured=()
for _ in $(seq "$starts"); do
  for name in floor game; do
    # Apart, so that a probe's failure (a program that showed no frame) ends the run.
    start=$("$probe" first-frame "${!name}")
    first[$name]+=" $(value "$start" first_frame_ms)"
  done
done
for _ in $(seq "$runs"); do
  for name in floor game; do
    run=$("$probe" run "${!name}" "$seconds")
    for key in cpu_title cpu_play peak_kb; do
      measured[$name.$key]+=" $(value "$run" $key)"
    done
  done
done
# The median of a list of numbers; nothing for a list of none.
mid() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | median; }

row() {  # label unit floor game goal-ratio
  awk -v l="$1" -v u="$2" -v f="$3" -v g="$4" -v goal="$5" 'BEGIN {
    r = f > 0 ? g / f : 0
    printf "%-22s %10.2f %10.2f %7.2fx %7s  %s\n", l " (" u ")", f, g, r, "<=" goal "x", (r <= goal ? "ok" : "OVER")
  }'
}
percent() { awk -v v="$(mid "${measured[$1.$2]}")" 'BEGIN{print 100*v}'; }
$wayland && echo "on Wayland (sway, headless)" || echo "on X11 (Xvfb)"
printf '%-22s %10s %10s %8s %8s\n' measure floor kolvex ratio goal
row "first frame" ms "$(mid "${first[floor]}")" "$(mid "${first[game]}")" 1.3
row "CPU, title screen" "% core" "$(percent floor cpu_title)" "$(percent game cpu_title)" 1.2
if [ -n "$(mid "${measured[game.cpu_play]}")" ]; then
  row "CPU, playing" "% core" "$(percent floor cpu_play)" "$(percent game cpu_play)" 1.2
fi
megabytes() { awk -v v="$(mid "${measured[$1.peak_kb]}")" 'BEGIN{print v/1024}'; }
row "peak memory" MB "$(megabytes floor)" "$(megabytes game)" 1.2
