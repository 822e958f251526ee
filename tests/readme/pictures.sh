#!/usr/bin/env bash
# The README's pictures (docs/screens) are what tools/readme-pictures.sh makes of the
# reference images now: byte for byte, none missing and none left over.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
made=$(mktemp -d)
trap 'rm -rf "$made"' EXIT
"$root/tools/readme-pictures.sh" "$made"
if ! diff -r "$made" "$root/docs/screens"; then
  echo "docs/screens is not what tools/readme-pictures.sh makes: run it and commit them" >&2
  exit 1
fi
