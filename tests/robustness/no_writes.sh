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
  python3 - "$work/$1" "$work/$2" "$3" <<'PY'
import re, sys
before, after, what = sys.argv[1:4]

# Wine's own bookkeeping, rewritten whatever program runs.
ignored_keys = [
    r"^software\\wine\\",                       # Wine's own settings and caches
    r"^system\\currentcontrolset\\control\\session manager\\environment",
    r"^volatile environment",
    r"^software\\microsoft\\windows\\currentversion\\explorer\\",  # desktop and shell state
    r"^system\\currentcontrolset\\services\\",  # drivers Wine starts with the prefix
    r"^hardware\\",
    r"^system\\currentcontrolset\\control\\class\\{4d36e968-",  # display adapters
    r"^system\\currentcontrolset\\control\\class\\{4d36e96e-",  # monitors
    r"^software\\microsoft\\windows nt\\currentversion\\(fonts|perflib)",
]
ignored_files = [r"^\.lock$", r"^\.xvfb-display$", r"^\.update-timestamp$",
                 r"^drive_c/windows/temp/", r"^drive_c/users/[^/]+/temp/"]

def parse_reg(path):
    keys, key, value = {}, None, []
    for line in open(path, encoding="utf-8", errors="replace"):
        line = line.rstrip("\n")
        m = re.match(r"^\[(.*)\](?: \d+)?$", line)
        if m:
            key = m.group(1).replace("\\\\", "\\").lower()
            keys[key] = set()
            continue
        if key is None or line.startswith("#time=") or not line:
            continue
        keys[key].add(line)
    return keys

def files(path):
    # "<path> <size> <mtime>": the path may hold spaces, the other two do not.
    return {l.rsplit(" ", 2)[0]: l.rsplit(" ", 2)[1:] for l in open(path).read().splitlines()}

faults, skipped = [], []
for name in ("user.reg", "system.reg", "userdef.reg"):
    a, b = parse_reg(f"{before}/{name}"), parse_reg(f"{after}/{name}")
    for key in sorted(set(a) | set(b)):
        if a.get(key) == b.get(key):
            continue
        change = "added" if key not in a else "removed" if key not in b else "changed"
        entry = f"{name}: [{key}] {change}"
        (skipped if any(re.search(p, key) for p in ignored_keys) else faults).append(entry)
fa, fb = files(f"{before}/files"), files(f"{after}/files")
for f in sorted(set(fa) | set(fb)):
    if fa.get(f) == fb.get(f):
        continue
    change = "added" if f not in fa else "removed" if f not in fb else "changed"
    entry = f"file {f} {change}"
    (skipped if any(re.search(p, f.lower()) for p in ignored_files) else faults).append(entry)

print(f"{what}: ignored as Wine's own ({len(skipped)}):")
for s in skipped:
    print("  " + s)
if faults:
    print(f"{what}: CHANGED by the session ({len(faults)}):")
    for s in faults:
        print("  " + s)
    sys.exit(1)
print(f"{what}: nothing else added or changed")
PY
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
