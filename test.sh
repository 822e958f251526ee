#!/usr/bin/env bash
# Builds Kolvex and runs every test: unit, golden, replay and window tests (the window
# tests start their own Xvfb). Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh test
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-test
# Formatting is part of the build's hygiene: report files clang-format would change.
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
ctest --test-dir build-test --output-on-failure -j2
