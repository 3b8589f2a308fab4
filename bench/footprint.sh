#!/usr/bin/env bash
# Footprint of a Windows executable: its size once stripped, and the DLLs it imports, as
# figures, one a line (bench/table.py). Fails if it imports anything but Windows' own
# DLLs (the program must run alone).
#   bench/footprint.sh Vessmark.exe
set -euo pipefail

exe=$1
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
strip=${STRIP:-x86_64-w64-mingw32-strip}

# DLLs every Windows since Vista has in its system directory.
system_dlls='^(kernel32|user32|gdi32|comctl32|advapi32|shell32|ole32|oleaut32|comdlg32|shlwapi|uxtheme|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+|ntdll|version|psapi|ws2_32|imm32|winmm)\.dll$'

stripped=$(mktemp)
trap 'rm -f "$stripped"' EXIT
"$strip" -o "$stripped" "$exe"
bytes=$(stat -c %s "$stripped")
dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | tr -cd 'a-z0-9._\n-' | sort -u)

foreign=$(grep -Ev "$system_dlls" <<<"$dlls" || true)
count=$(grep -c . <<<"$foreign" || true)
# Only letters, digits, '.', '_' and '-' of the DLLs' names are kept: no JSON escapes.
list() { tr '\n' ' ' <<<"$1" | sed 's/ *$//; s/ /, /g'; }
printf '{"name": "footprint_kib", "value": %d, "unit": "KiB", "note": "%d bytes"}\n' \
  $(((bytes + 1023) / 1024)) "$bytes"
if ((count)); then
  printf '{"name": "imports_not_system", "value": %d, "unit": "DLLs", "note": "%s"}\n' \
    "$count" "$(list "$foreign")"
  exit 1
fi
printf '{"name": "imports_not_system", "value": 0, "unit": "DLLs", "note": "imports %s"}\n' \
  "$(list "$dlls")"
