#!/usr/bin/env python3
"""The GUID search against hashcat doing the same search, on the same GUIDs.

    hashcat_bench.py GUIDSEARCH_BENCH WORKDIR [--counts 1,1000,100000,1000000]
                     [--hashcat-counts 1,1000,100000]

For each count, GUIDs of that many random accounts (seeded) are written to WORKDIR and
searched over the whole space, 2^32 accounts, without stopping when all are found: by
`guidsearch_bench search FILE`, and for the hashcat counts also by hashcat's mask attack
on raw MD5,

    hashcat -a 3 -m 0 -O --hex-charset --keep-guessing ... '4245?b?b?b?b01001001'

("BE", four free bytes, then the upper half of a public individual's SteamID64, least
significant byte first). Each runs once to warm up (hashcat compiles its kernels on
first use), then once timed. Prints figures, one a line (bench/table.py):

    search_1_seconds             one GUID's search
    search_COUNT_vs_1            each other count's time over one GUID's
    search_COUNT_vs_hashcat      hashcat's time over ours (higher is better), with both
                                 processes' processor time (user + system) as a note

each the error "did not find every account" (or "found accounts differ") when the
search (or hashcat) did not find exactly the accounts the GUIDs were made from. Without
hashcat only the search's figures are printed.
"""
import argparse
import hashlib
import json
import os
import pathlib
import random
import shutil
import subprocess
import sys
import time

MASK = "4245?b?b?b?b01001001"
INDIVIDUAL = 76561197960265728


def guid(account):
    return hashlib.md5(b"BE" + (INDIVIDUAL + account).to_bytes(8, "little")).hexdigest()


def timed(command):
    """Wall and processor seconds of one run, and its standard output."""
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = process.communicate()
    wall = time.monotonic() - start
    if process.returncode not in (0, 1):  # hashcat: 1 when something was not cracked
        sys.stderr.write(err.decode(errors="replace"))
        raise RuntimeError(f"{command[0]} failed ({process.returncode})")
    return wall, out.decode()


def cpu_of(run):
    before = os.times()
    result = run()
    after = os.times()
    return result, (after.children_user - before.children_user) + (
        after.children_system - before.children_system)


def ours(tool, guids_file):
    (wall, out), cpu = cpu_of(lambda: timed([tool, "search", str(guids_file)]))
    found = {}
    for line in out.splitlines():
        text, account = line.split(":")
        found[text] = int(account)
    return wall, cpu, found


def hashcat(guids_file, out_file):
    if out_file.exists():
        out_file.unlink()
    command = ["hashcat", "-a", "3", "-m", "0", "-O", "-w", "4", "--hex-charset",
               "--potfile-disable", "--quiet", "--keep-guessing", "--outfile", str(out_file),
               "--outfile-format", "1,3", str(guids_file), MASK]
    (wall, _), cpu = cpu_of(lambda: timed(command))
    found = {}
    if out_file.exists():
        for line in out_file.read_text().splitlines():
            text, plain = line.split(":")
            message = bytes.fromhex(plain)
            found[text] = int.from_bytes(message[2:6], "little")
    return wall, cpu, found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("workdir")
    parser.add_argument("--counts", default="1,1000,100000,1000000")
    parser.add_argument("--hashcat-counts", default="1,1000,100000")
    args = parser.parse_args()
    with_hashcat = {int(c) for c in args.hashcat_counts.split(",") if c}
    if not shutil.which("hashcat"):
        print("hashcat not found: the search alone", file=sys.stderr)
        with_hashcat = set()
    work = pathlib.Path(args.workdir)
    work.mkdir(parents=True, exist_ok=True)
    rng = random.Random(20261215)
    one = None  # one GUID's seconds
    for count in (int(c) for c in args.counts.split(",")):
        accounts = rng.sample(range(1 << 32), count)
        expected = {guid(a): a for a in accounts}
        guids_file = work / f"guids-{count}.txt"
        guids_file.write_text("".join(f"{g}\n" for g in expected))
        out_file = work / f"hashcat-{count}.out"
        ours(args.tool, guids_file)  # warm-up
        if count in with_hashcat:
            hashcat(guids_file, out_file)  # warm-up: kernels compiled and cached
        our_wall, our_cpu, our_found = ours(args.tool, guids_file)
        ours_seconds = {"name": f"search {count}", "value": our_wall, "unit": "s"}
        if count == 1:
            one = {"name": "search 1", "value": our_wall, "unit": "s"}
        if our_found != expected:
            figure("search_1_seconds" if count == 1 else f"search_{count}_vs_1",
                   error="did not find every account")
        elif count == 1:
            figure("search_1_seconds", value=our_wall, unit="s")
        elif one:
            figure(f"search_{count}_vs_1", value=our_wall / one["value"], unit="x",
                   numerator=ours_seconds, denominator=one)
        if count not in with_hashcat:
            continue
        hc_wall, hc_cpu, hc_found = hashcat(guids_file, out_file)
        name = f"search_{count}_vs_hashcat"
        if our_found != expected or hc_found != expected:
            figure(name, error="found accounts differ")
        else:
            figure(name, value=hc_wall / our_wall, unit="x",
                   numerator={"name": "hashcat", "value": hc_wall, "unit": "s"},
                   denominator=ours_seconds,
                   note=f"processor time {hc_cpu:.2f} s / {our_cpu:.2f} s")
    return 0


def figure(name, **fields):
    print(json.dumps({"name": name, **fields}), flush=True)


if __name__ == "__main__":
    sys.exit(main())
