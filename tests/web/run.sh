#!/usr/bin/env bash
# Browser tests of the web build: builds it into build-web and the screen reader's command
# for this machine (tests/screen/build.sh), then runs tests/web/*.test.mjs in Debian's
# headless Chromium. Each test serves the built folder on 127.0.0.1 itself.
#   tests/web/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/tools/install-deps.sh" web
# The build installs the npm packages as well, the tests' playwright-core among them.
"$root/web/build.sh" "$root/build-web"
KOLVEX_READ_SCREEN=$("$root/tests/screen/build.sh")/tests/screen/read_screen
export KOLVEX_READ_SCREEN
cd "$root/tests/web"
# One browser at a time: the machine has two cores.
exec node --test --test-concurrency=1 ./*.test.mjs
