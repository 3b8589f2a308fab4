#!/usr/bin/env python3
"""The page's search module as shipped keeps its registers' MD5 steps side by side.

    step_order_test.py WASM2WAT SEARCH_MODULE

Browsers' compilers run a module's instructions in the order it gives them. When each
register's chain of steps is laid out whole before the next register's, the chains run
one at a time, at about half of SSE2's speed (lanes_wasm128.cpp, Keep). The shift
amounts of the rotations show the order: a function whose left shifts by constants run
7 12 17 22 7 12 ... holds the chains one after another; interleaved across K registers
they run 7 7 7 ... (K times) 12 12 12 ... This reads every function of the module's code
section and fails if the one holding MD5's scan loops has runs shorter than four: the
fewest registers that keep up with SSE2 (bench/README.md). Functions whose shifts are not
MD5's (SHA-256's, one register) are left out."""

import re
import statistics
import subprocess
import sys

# A function with at least this many shifts by a constant is a scan loop's: 45 steps a
# register at the least.
MIN_SHIFTS = 45 * 4
MIN_RUN = 4
# MD5's rotations, RFC 1321's table (and 16, the lanes' account numbers shifted up).
MD5_SHIFTS = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21}


def shift_runs(shifts: list[int]) -> list[int]:
    """Lengths of the runs of equal shift amounts, in order."""
    runs = []
    for i, amount in enumerate(shifts):
        if i > 0 and amount == shifts[i - 1]:
            runs[-1] += 1
        else:
            runs.append(1)
    return runs


def main() -> int:
    wasm2wat, module = sys.argv[1], sys.argv[2]
    text = subprocess.run([wasm2wat, "--enable-all", module], check=True, capture_output=True,
                          text=True).stdout
    functions = re.split(r"\n\s*\(func ", text)[1:]
    loops = 0
    failed = False
    for function in functions:
        shifts = [int(n) for n in re.findall(r"i32\.const (\d+)\s+i32x4\.shl\b", function)]
        if len(shifts) < MIN_SHIFTS or not set(shifts) <= MD5_SHIFTS:
            continue
        loops += 1
        median = statistics.median(shift_runs(shifts))
        start = " ".join(map(str, shifts[:32]))
        print(f"{len(shifts)} rotations, runs of {median:g} (median): {start} ...")
        if median < MIN_RUN:
            print(f"FAIL: the steps of {median:g} register(s) side by side, at least "
                  f"{MIN_RUN} wanted (1: each register's chain laid out whole)")
            failed = True
    if loops == 0:
        print(f"FAIL: no function with {MIN_SHIFTS} of MD5's rotations or more in {module}")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
