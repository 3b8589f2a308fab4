#!/usr/bin/env bash
# A session of use writes nothing: the prefix's registry (HKEY_CURRENT_USER and
# HKEY_LOCAL_MACHINE, as Wine saves them in user.reg and system.reg) and its files are
# the same after two sessions as before them: one with no account in the registry
# (error boxes), one with an account (refresh, copy with its confirmation, the link).
# What Wine itself changes on every run is ignored, and listed.
#   no_writes.sh <wine_driver.exe> <Vessmark.exe> <url_recorder.exe> <work dir>
set -euo pipefail

driver=$1 program=$2 recorder=$3 work=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
run=$here/../../scripts/wine-run
export WINEPREFIX=${VESSMARK_WINEPREFIX:?VESSMARK_WINEPREFIX names the prefix}
rm -rf "$work" && mkdir -p "$work"
record=$work/opened-address.txt  # written by the stand-in browser, outside the prefix

# Waits for the prefix's wineserver to end, which saves the registry to its files.
settle() {
  timeout 120 wineserver -w || { echo "wineserver did not end"; exit 1; }
}

snapshot() {
  local dir=$work/$1
  mkdir -p "$dir"
  cp "$WINEPREFIX"/user.reg "$WINEPREFIX"/system.reg "$WINEPREFIX"/userdef.reg "$dir"/
  (cd "$WINEPREFIX" && find . -path ./dosdevices -prune -o -type f ! -name '*.reg' \
      -printf '%P %s %T@\n' | sort) >"$dir/files"
}

compare() {
  python3 "$here/prefix_diff.py" "$work/$1" "$work/$2" "$3"
}

status=0
start=$SECONDS

"$run" "$driver" prepare-missing
settle
snapshot missing-before
"$run" "$driver" session-missing "$program" || status=1
settle
snapshot missing-after
compare missing-before missing-after "session without an account" || status=1

"$run" "$driver" prepare-account "$recorder" "$record" "$work/saved-handler"
settle
snapshot account-before
"$run" "$driver" session-account "$program" "$record" || status=1
settle
snapshot account-after
compare account-before account-after "session with an account" || status=1

"$run" "$driver" cleanup "$work/saved-handler"
echo "no-write check took $((SECONDS - start)) s"
exit $status
