#!/usr/bin/env bash
# Builds Kolvex and runs every test: unit, golden, replay, window and Wayland tests (the
# window tests start their own Xvfb, the Wayland ones their own headless sway). Installs
# what is missing first.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh test
cmake --preset test >/dev/null  # into build-test
cmake --build --preset test
# Formatting is part of the build's hygiene: report files clang-format would change (the
# one pinned in package-lock.json; tools/format.sh lays them out). The same for the page's
# JavaScript, the scripts inline in its HTML pages too: ESLint's checks and Prettier's
# layout, pinned there as well.
tools/npm-ci.sh
tools/format.sh --check
git ls-files '*.js' '*.mjs' '*.html' | xargs node_modules/.bin/eslint --max-warnings 0
git ls-files '*.js' '*.mjs' '*.html' | xargs node_modules/.bin/prettier --check --log-level warn
# The README's pictures of the screens are what their script makes of the reference images.
tests/readme/pictures.sh
ctest --preset test
