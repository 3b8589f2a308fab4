#!/usr/bin/env bash
# The no-write check's comparison itself: it must see a value the program would add,
# change or remove, and must not see key timestamps or what Wine rewrites.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

snapshot() {  # <name> <user.reg body>
  mkdir -p "$dir/$1"
  printf 'WINE REGISTRY Version 2\n\n%b' "$2" >"$dir/$1/user.reg"
  printf 'WINE REGISTRY Version 2\n\n[Software\\\\Classes\\\\http] 100\n@="x"\n' >"$dir/$1/system.reg"
  printf 'WINE REGISTRY Version 2\n' >"$dir/$1/userdef.reg"
  printf 'drive_c/windows/win.ini 10 100.0\n%b' "${3:-}" >"$dir/$1/files"
}
base='[Software\\\\Valve\\\\Steam\\\\ActiveProcess] 100\n#time=1\n"ActiveUser"=dword:00000007\n'

failures=0
expect() {  # <exit code> <case> <after user.reg> [after files]
  snapshot before "$base"
  snapshot after "$3" "${4:-}"
  python3 "$here/prefix_diff.py" "$dir/before" "$dir/after" "$2" >"$dir/out" 2>&1
  local got=$?
  if [[ $got -ne $1 ]]; then
    echo "FAILED: $2: exit $got, expected $1"; cat "$dir/out"; failures=$((failures + 1))
  else
    echo "ok: $2"
  fi
}

expect 0 "unchanged" "$base"
expect 0 "only the key's timestamp" '[Software\\\\Valve\\\\Steam\\\\ActiveProcess] 200\n#time=2\n"ActiveUser"=dword:00000007\n'
expect 0 "a key Wine rewrites" "$base"'\n[Software\\\\Wine\\\\Fonts] 300\n"x"="y"\n'
expect 1 "a value changed" '[Software\\\\Valve\\\\Steam\\\\ActiveProcess] 200\n"ActiveUser"=dword:00000008\n'
expect 1 "a value added" "$base"'"Extra"="1"\n'
expect 1 "a key added" "$base"'\n[Software\\\\Vessmark] 300\n"Left"=dword:00000010\n'
expect 1 "a key removed" ''
expect 1 "a file added" "$base" 'drive_c/users/me/AppData/Roaming/Vessmark.ini 12 300.0\n'
((failures == 0))
