#!/usr/bin/env python3
"""vessmark-id against Node's steamid package on the same million SteamID64 lines.

    peer_bench.py VESSMARK_ID WORKDIR [--runs N] [--lines N]

Writes the input files into WORKDIR, runs `vessmark-id --field F` and bench/peer/convert.js
(through scripts/peer) on each, alternately, N times, checks that both wrote the same
bytes, and prints per field one figure (bench/table.py), peer_FIELD_vs_steamid: the
peer's median time over vessmark-id's (higher is better), or the error "outputs differ".
Exits 77 when the peer cannot be run.
"""
import argparse
import json
import pathlib
import random
import statistics
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]
PEER = [str(ROOT / "scripts" / "peer"), "node", str(ROOT / "bench" / "peer" / "convert.js")]

# The Steam3 run takes ids of every kind (False: individuals only, like the GUID run).
STEAM3_EVERY_KIND = True

INDIVIDUAL_HIGH = 0x01100001 << 32
# (type, instances) of every valid kind, for the Steam3 input.
KINDS = [(1, [0, 1, 2, 3, 4]), (2, [0, 7]), (3, [0]), (4, [0, 456]), (5, [0]), (6, [0]),
         (7, [0]), (8, [0, 0x80000, 0x40000]), (10, [0])]


def individual_lines(rng, count):
    return "".join(f"{INDIVIDUAL_HIGH | rng.randrange(1, 1 << 32)}\n" for _ in range(count))


def every_kind_lines(rng, count):
    lines = []
    for _ in range(count):
        kind, instances = rng.choice(KINDS)
        universe = rng.randrange(1, 5)
        value = (universe << 56 | kind << 52 | rng.choice(instances) << 32 |
                 rng.randrange(1, 1 << 32))
        lines.append(f"{value}\n")
    return "".join(lines)


def timed(command, stdin_path, out_path):
    with open(stdin_path, "rb") as stdin, open(out_path, "wb") as out:
        start = time.perf_counter()
        code = subprocess.run(command, stdin=stdin, stdout=out, check=False).returncode
        return time.perf_counter() - start, code


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vessmark_id")
    parser.add_argument("workdir", type=pathlib.Path)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--lines", type=int, default=1_000_000)
    args = parser.parse_args()
    args.workdir.mkdir(parents=True, exist_ok=True)

    # Is the peer there at all? (scripts/peer installs it on first use.)
    probe = subprocess.run(PEER[:2] + ["-e", "require('steamid')"], check=False,
                           stdout=subprocess.DEVNULL)
    if probe.returncode != 0:
        print("peer_bench: Node's steamid package cannot be run", file=sys.stderr)
        return 77

    rng = random.Random(20261215)
    inputs = {"guid": individual_lines(rng, args.lines)}
    inputs["steam3"] = (every_kind_lines(rng, args.lines) if STEAM3_EVERY_KIND
                        else individual_lines(rng, args.lines))
    for field, text in inputs.items():
        source = args.workdir / f"{field}.in"
        source.write_text(text)
        ours, theirs = [], []
        own_out, peer_out = args.workdir / f"{field}.own", args.workdir / f"{field}.peer"
        for run in range(args.runs):
            # Alternate which goes first, so neither always meets a warm or cold cache.
            order = [(ours, [args.vessmark_id, "--field", field], own_out),
                     (theirs, PEER + [field, str(source)], peer_out)]
            for times, command, out in order if run % 2 == 0 else reversed(order):
                seconds, code = timed(command, source, out)
                if code != 0:
                    print(f"peer_bench: {command[0]} exited {code} on {source}", file=sys.stderr)
                    return 1
                times.append(seconds)
        own, peer = statistics.median(ours), statistics.median(theirs)
        figure = {"name": f"peer_{field}_vs_steamid"}
        if own_out.read_bytes() != peer_out.read_bytes():
            figure["error"] = "outputs differ"
        else:
            figure.update(value=peer / own, unit="x",
                          numerator={"name": "steamid", "value": peer, "unit": "s"},
                          denominator={"name": "vessmark-id", "value": own, "unit": "s"})
        ids = "every-kind" if field == "steam3" and STEAM3_EVERY_KIND else "individual"
        figure["note"] = f"{args.lines:,} {ids} ids"
        print(json.dumps(figure), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
