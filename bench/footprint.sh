#!/usr/bin/env bash
# Footprint of a Windows executable: its size once stripped, and the DLLs it imports.
# Fails if it imports anything but Windows' own DLLs (the program must run alone).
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
dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)

echo "footprint_bytes $bytes"
echo "footprint_kib $(( (bytes + 1023) / 1024 ))"
echo "imports $(tr '\n' ' ' <<<"$dlls")"
foreign=$(grep -Ev "$system_dlls" <<<"$dlls" || true)
if [[ -n $foreign ]]; then
  echo "imports_not_system $(tr '\n' ' ' <<<"$foreign")"
  exit 1
fi
echo "imports_not_system none"
