#!/usr/bin/env bash
# By hand, not in CI (it builds everything twice, some 15 minutes): a fresh clone of a commit
# in a fresh Debian 13 root, as a new player or developer there would have it, runs
# ./run.sh (it installs, builds and starts the game: its window must show, on an Xvfb of
# this machine's) and ./test.sh (every test must pass).
#
#   tools/debian13-fresh-check.sh [--keep-root] [COMMIT]   (default HEAD; as root)
#   KOLVEX_DEBIAN_SUITE=forky tools/debian13-fresh-check.sh [COMMIT]   (the next release,
#                                                                    Debian 14, the same way)
#
# The root is its own, $KOLVEX_DEBIAN13_ROOT or /var/cache/kolvex/debian13-fresh (for
# another release, /var/cache/kolvex/SUITE-fresh), made anew each time; the tests' root
# (tools/debian13-root.sh's default) is left alone. With --keep-root a root already made
# is used as it is, packages and all (only the clone is new): a rerun after a fix without
# a new debootstrap.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
keepRoot=false
if [ "${1:-}" = --keep-root ]; then
  keepRoot=true
  shift
fi
commit=$(git -C "$repo" rev-parse "${1:-HEAD}")
export KOLVEX_DEBIAN_SUITE=${KOLVEX_DEBIAN_SUITE:-trixie}
fresh=/var/cache/kolvex/$KOLVEX_DEBIAN_SUITE-fresh
[ "$KOLVEX_DEBIAN_SUITE" = trixie ] && fresh=/var/cache/kolvex/debian13-fresh
export KOLVEX_DEBIAN13_ROOT=${KOLVEX_DEBIAN13_ROOT:-$fresh}
rootTool=$repo/tools/debian13-root.sh
# shellcheck source=../tests/xvfb.sh
. "$repo/tests/xvfb.sh"

$keepRoot || "$rootTool" remove
"$rootTool" make
root=$("$rootTool" path)
# What a fresh system has to fetch the code with.
"$rootTool" run apt-get install -y -qq --no-install-recommends git ca-certificates >/dev/null
rm -rf "$root/root/kolvex"  # an earlier run's clone, in a kept root
git clone -q --no-local "$repo" "$root/root/kolvex"
git -C "$root/root/kolvex" checkout -q "$commit"
echo "Checking $commit in $root"

# A command in the clone, in place of this shell (so a signal reaches it); building at
# most three at a time, as this machine is shared.
inClone() {
  exec "$rootTool" run env CMAKE_BUILD_PARALLEL_LEVEL=3 sh -c "cd /root/kolvex && exec $1"
}

trap xvfb_stop EXIT
xvfb_start 1024x768
start=$SECONDS
# No sound card here: SDL's dummy driver.
(SDL_AUDIODRIVER=dummy inClone ./run.sh >"$root/root/run.log" 2>&1) &
game=$!
shown=1
for _ in $(seq 1200); do  # the first build, packages and all: up to 20 minutes
  if xwininfo -root -tree 2>/dev/null | grep -q '"Kolvex"'; then shown=0; break; fi
  kill -0 "$game" 2>/dev/null || break
  sleep 1
done
sleep 2
running=0
kill -0 "$game" 2>/dev/null || running=1
kill -TERM "$game" 2>/dev/null || true
status=0
wait "$game" || status=$?
xvfb_stop
if [ $shown -ne 0 ] || [ $running -ne 0 ] || [ $status -ne 0 ]; then
  tail -n 40 "$root/root/run.log"
  echo "./run.sh: window shown $([ $shown -eq 0 ] && echo yes || echo no)," \
    "running after it $([ $running -eq 0 ] && echo yes || echo no), status $status" >&2
  exit 1
fi
echo "./run.sh: built and showed its window in $((SECONDS - start)) s; SIGTERM ended it with 0"

start=$SECONDS
if ! (inClone ./test.sh >"$root/root/test.log" 2>&1); then
  tail -n 80 "$root/root/test.log"
  echo "./test.sh failed (log in $root/root/test.log)" >&2
  exit 1
fi
tail -n 3 "$root/root/test.log"
echo "./test.sh passed in $((SECONDS - start)) s"
