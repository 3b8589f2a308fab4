#!/usr/bin/env python3
"""The DayZ search against hashcat's own benchmark of SHA-256, in the same run.

    hashcat_dayz.py GUIDSEARCH_BENCH [--rounds 2]

Ours: `guidsearch_bench dayz-search`, a whole pass over the 2^32 accounts for one DayZ id
that no account has (every thread, not stopping early). hashcat's: `hashcat -b -m 1400 -O
-w 4`, its benchmark of raw SHA-256 with its optimised kernels and its own best mask, on
pocl's CPU device. hashcat runs once to warm up (it compiles its kernels on first use),
then the two alternate, ROUNDS times each, and the best rate of each is kept. Prints JSON
figure lines (bench/README.md): dayz_search_seconds, dayz_search_rate and
dayz_search_vs_hashcat, ours over hashcat's (higher is better); without hashcat only ours.
"""
import argparse
import json
import shutil
import subprocess
import sys

HASHCAT = ["hashcat", "-b", "-m", "1400", "-O", "-w", "4", "--machine-readable", "--quiet"]


def figure(name, **fields):
    print(json.dumps({"name": name, **fields}), flush=True)


def ours(tool):
    """Our whole pass's figures, as guidsearch_bench prints them."""
    out = subprocess.run([tool, "dayz-search"], capture_output=True, text=True).stdout
    return {f["name"]: f for f in map(json.loads, out.splitlines())}


def hashcat():
    """hashcat's hashes a second on every device, from its machine-readable lines
    (device:mode:...:milliseconds:hashes a second)."""
    out = subprocess.run(HASHCAT, capture_output=True, text=True).stdout
    rate = 0.0
    for line in out.splitlines():
        fields = line.split(":")
        if len(fields) >= 6 and fields[1] == "1400":
            rate += float(fields[-1])
    return rate


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("--rounds", type=int, default=2)
    args = parser.parse_args()
    peer = shutil.which("hashcat") is not None
    if peer:
        hashcat()  # warm-up: its kernels compiled and cached
    best, best_hashcat = None, 0.0
    for _ in range(args.rounds):
        figures = ours(args.tool)
        if best is None or figures["dayz_search_rate"]["value"] > best["dayz_search_rate"]["value"]:
            best = figures
        if peer:
            best_hashcat = max(best_hashcat, hashcat())
    for name in ("dayz_search_seconds", "dayz_search_rate"):
        print(json.dumps(best[name]), flush=True)
    if not peer:
        print("hashcat not found: the search alone", file=sys.stderr)
        return
    if best_hashcat <= 0:
        figure("dayz_search_vs_hashcat", error="hashcat printed no rate for -m 1400")
        return
    rate = best["dayz_search_rate"]["value"]
    figure("dayz_search_vs_hashcat", value=rate / best_hashcat, unit="x",
           numerator={"name": "ours", "value": rate, "unit": "accounts/s"},
           denominator={"name": "hashcat -b -m 1400 -O", "value": best_hashcat, "unit": "H/s"},
           note=f"best of {args.rounds}, alternating, after hashcat's warm-up")


if __name__ == "__main__":
    main()
