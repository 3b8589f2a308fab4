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

On a shared machine wall times measure the other loads as much as either program, so the
same is also measured in processor time (user + system, every thread): ours over the
whole pass, hashcat's over a mask attack on the same kind of text, 10^9 17-digit ids
(MASK) for a digest no id has: dayz_search_vs_hashcat_cpu.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys

HASHCAT = ["hashcat", "-b", "-m", "1400", "-O", "-w", "4", "--machine-readable", "--quiet"]
MASK = "76561197?d?d?d?d?d?d?d?d?d"
MASK_IDS = 10**9
NO_ID = "0" * 64


def figure(name, **fields):
    print(json.dumps({"name": name, **fields}), flush=True)


def cpu_of(run):
    before = os.times()
    result = run()
    after = os.times()
    return result, (after.children_user - before.children_user) + (
        after.children_system - before.children_system)


def ours(tool):
    """Our whole pass's figures, as guidsearch_bench prints them, and its processor time."""
    out, cpu = cpu_of(lambda: subprocess.run([tool, "dayz-search"], capture_output=True,
                                             text=True).stdout)
    return {f["name"]: f for f in map(json.loads, out.splitlines())}, cpu


def hashcat_cpu(mask=MASK):
    """hashcat's ids a processor second over mask."""
    command = ["hashcat", "-a", "3", "-m", "1400", "-O", "-w", "4", "--potfile-disable",
               "--quiet", NO_ID, mask]
    _, cpu = cpu_of(lambda: subprocess.run(command, capture_output=True))
    return MASK_IDS / cpu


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
        hashcat()  # warm-up: its kernels compiled and cached, the benchmark's
        hashcat_cpu("76561197960265?d?d?d")  # and the mask attack's
    best, best_hashcat = None, 0.0
    best_cpu, best_hashcat_cpu = 0.0, 0.0
    for _ in range(args.rounds):
        figures, cpu = ours(args.tool)
        if best is None or figures["dayz_search_rate"]["value"] > best["dayz_search_rate"]["value"]:
            best = figures
        best_cpu = max(best_cpu, 2**32 / cpu)
        if peer:
            best_hashcat = max(best_hashcat, hashcat())
            best_hashcat_cpu = max(best_hashcat_cpu, hashcat_cpu())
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
    figure("dayz_search_vs_hashcat_cpu", value=best_cpu / best_hashcat_cpu, unit="x",
           numerator={"name": "ours, whole space", "value": best_cpu, "unit": "ids/cpu-s"},
           denominator={"name": f"hashcat -a 3 -m 1400 -O {MASK}", "value": best_hashcat_cpu,
                        "unit": "ids/cpu-s"},
           note=f"best of {args.rounds}, processor time")


if __name__ == "__main__":
    main()
