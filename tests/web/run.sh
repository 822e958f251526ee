#!/usr/bin/env bash
# Browser tests of the web build: builds it into build-web and the screen reader's command
# for this machine (tests/screen/build.sh), then runs tests/web/*.test.mjs. Each test
# serves the built folder on 127.0.0.1 itself. The tests every engine runs run in the
# engines KOLVEX_ENGINES names (tests/web/engines.mjs; all three unless set): headless
# Chromium and Firefox ESR, and WebKitGTK on an Xvfb of its own.
#   tests/web/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/tools/install-deps.sh" web
# The build installs the npm packages as well, the tests' drivers among them.
"$root/web/build.sh" "$root/build-web"
KOLVEX_READ_SCREEN=$("$root/tests/screen/build.sh")/tests/screen/read_screen
export KOLVEX_READ_SCREEN
cd "$root/tests/web"
# WebKit, one of the engines unless KOLVEX_ENGINES leaves it out, wants an X server.
if [[ -z ${KOLVEX_ENGINES:-} || ,$KOLVEX_ENGINES, == *,webkit,* ]]; then
  # shellcheck source=tests/xvfb.sh
  source "$root/tests/xvfb.sh"
  xvfb_start 1280x1024
  trap xvfb_stop EXIT
fi
# One browser at a time: the machine has two cores.
node --test --test-concurrency=1 ./*.test.mjs
