#!/usr/bin/env python3
"""Compares two snapshots of a Wine prefix: user.reg, system.reg, userdef.reg and a
listing of its other files ("<path> <size> <mtime>" a line). Key timestamps are not
changes. What Wine itself rewrites on every run is ignored and listed; anything else
added, removed or changed fails.
    prefix_diff.py <before dir> <after dir> <label>"""
import re, sys
before, after, what = sys.argv[1:4]

# Wine's own bookkeeping, rewritten whatever program runs.
ignored_keys = [
    r"^software\\wine\\",                       # Wine's own settings and caches
    r"^system\\currentcontrolset\\control\\session manager\\environment",
    r"^volatile environment",
    r"^hardware\\",
    r"^system\\currentcontrolset\\control\\class\\{4d36e968-",  # display adapters
    r"^system\\currentcontrolset\\control\\class\\{4d36e96e-",  # monitors
    r"^software\\microsoft\\windows nt\\currentversion\\(fonts|perflib)",
]
ignored_files = [r"^\.lock$", r"^\.xvfb-display$", r"^\.xvfb-users$", r"^\.update-timestamp$",
                 r"^drive_c/windows/temp/", r"^drive_c/users/[^/]+/temp/"]

def parse_reg(path):
    keys, key = {}, None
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
