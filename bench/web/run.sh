#!/usr/bin/env bash
# Web benchmark: the built page against the floor page (bench/web/floor.html), both in
# headless Chromium, served on 127.0.0.1:
#   time from navigation start to the first frame drawn (median of several loads), and on
#   a repeat visit, answered by the page's service worker (the floor's has one too),
#   CPU of the page's renderer process over BENCH_SECONDS (10 by default; the game: title
#   screen, theme playing),
#   the renderer's peak resident memory, and the gzip size of every file but the sounds.
#   bench/web/run.sh        (LOADS=7 by default)
# and, with "phone", the frames of one visit on an emulated mid-range phone against the
# floor page drawn as on a phone (bench/web/phone.mjs):
#   bench/web/run.sh phone  (RUNS=5 by default)
# and, with "first-byte", the time to first byte of the page, its worker and each sound
# from web/serve.mjs (bench/web/first-byte.mjs):
#   bench/web/run.sh first-byte
# and, with "lighthouse", Lighthouse's audits, mobile and desktop, of the page as
# web/serve.mjs serves it (bench/web/lighthouse.mjs):
#   bench/web/run.sh lighthouse
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/tools/install-deps.sh" web
"$root/web/build.sh" "$root/build-web" >/dev/null
case ${1:-} in
  phone) exec node "$root/bench/web/phone.mjs" "$root/build-web" ;;
  first-byte) exec node "$root/bench/web/first-byte.mjs" "$root/build-web" ;;
  lighthouse) exec node "$root/bench/web/lighthouse.mjs" "$root/build-web" ;;
esac
exec node "$root/bench/web/bench.mjs" "$root/build-web"
