#!/usr/bin/env bash
# Lays out the C++ sources with the clang-format pinned in package-lock.json (built to
# WebAssembly, so it gives the same answer on every release and machine), by .clang-format.
#
#   tools/format.sh          rewrites the files it would change
#   tools/format.sh --check  names them and fails instead (test.sh runs this)
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=node_modules/.bin/clang-format
# The one package-lock.json names, installed anew when node_modules holds another.
tools/npm-ci.sh
case "${1:-}" in
  "") git ls-files -z '*.cpp' '*.h' | xargs -0 "$formatter" -i ;;
  --check) git ls-files -z '*.cpp' '*.h' | xargs -0 "$formatter" --dry-run --Werror ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
