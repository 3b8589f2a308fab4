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
first use), then once timed. Prints per count one line of ours,

    search COUNT SECONDS CPU found|mismatch

("found" when it found exactly the accounts the GUIDs were made from), and per hashcat
count one more:

    hashcat COUNT RATIO OURS_SECONDS HASHCAT_SECONDS OURS_CPU HASHCAT_CPU same|mismatch

RATIO is hashcat's wall time over ours (higher is better); CPU is user + system seconds.
"same" when both found exactly the accounts the GUIDs were made from. Without hashcat
only the search lines are printed.
"""
import argparse
import hashlib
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
        print(f"search {count} {our_wall:.2f} {our_cpu:.2f} "
              f"{'found' if our_found == expected else 'mismatch'}", flush=True)
        if count not in with_hashcat:
            continue
        hc_wall, hc_cpu, hc_found = hashcat(guids_file, out_file)
        same = our_found == expected and hc_found == expected
        print(f"hashcat {count} {hc_wall / our_wall:.2f} {our_wall:.2f} {hc_wall:.2f} "
              f"{our_cpu:.2f} {hc_cpu:.2f} {'same' if same else 'mismatch'}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
