#!/usr/bin/env bash
# Checks the import table of a Windows executable against the functions known to be on
# Windows 7 (packaging/windows/windows7-imports.txt): a DLL or function missing there
# would keep the program from starting at all on the oldest system it claims to support.
#   packaging/windows/check-imports.sh path/to/kolvex.exe
set -euo pipefail
exe=${1:?usage: $0 path/to/kolvex.exe}
known=$(dirname "$0")/windows7-imports.txt

# "DLL FUNCTION" per imported name; DLL names compared without regard to case, as Windows
# does.
imports=$(x86_64-w64-mingw32-objdump -p "$exe" |
  awk '/DLL Name:/ { dll = toupper($3); next }
       /^$/ { next }
       dll && NF == 3 && $2 ~ /^[0-9]+$/ { print dll, $3 }' | sort -u)
[ -n "$imports" ] || { echo "no imports found in $exe" >&2; exit 1; }
allowed=$(grep -v '^#' "$known" | awk 'NF == 2 { print toupper($1), $2 }' | sort -u)
unknown=$(comm -23 <(echo "$imports") <(echo "$allowed"))
if [ -n "$unknown" ]; then
  echo "$exe imports what Windows 7 may lack (not in $known):" >&2
  echo "$unknown" | sed 's/^/  /' >&2
  exit 1
fi
echo "imports: $(echo "$imports" | wc -l) functions from $(echo "$imports" | cut -d' ' -f1 | sort -u | wc -l) DLLs, all on Windows 7"
