#!/usr/bin/env python3
"""Writes winui/rules.cpp's kLowerCaseRanges from Python's Unicode data.

Each row is {first, last, delta}: first..last become unit + delta, except that a delta of 1
stands for alternating pairs (first, first + 2, ... each followed by its lower case). The
mapping is Unicode's simple lower case (UnicodeData.txt's field 13): U+0130 becomes U+0069,
where the full mapping would add a combining dot.

    scripts/lower_case_table.py > table.txt   # paste it over the rows, then clang-format
"""

import sys

# The blocks a program's file name is likely to be written in.
BLOCKS = [
    (0x0000, 0x007F),  # Basic Latin
    (0x0080, 0x00FF),  # Latin-1 Supplement
    (0x0100, 0x017F),  # Latin Extended-A
    (0x0180, 0x024F),  # Latin Extended-B
    (0x0370, 0x03FF),  # Greek and Coptic
    (0x0400, 0x04FF),  # Cyrillic
    (0x0500, 0x052F),  # Cyrillic Supplement
    (0x0530, 0x058F),  # Armenian
    (0x10A0, 0x10FF),  # Georgian
    (0x1C90, 0x1CBF),  # Georgian Extended (Mtavruli)
    (0x1E00, 0x1EFF),  # Latin Extended Additional
    (0xFF00, 0xFFEF),  # Halfwidth and Fullwidth Forms
]


def simple_lower(unit):
    lower = chr(unit).lower()
    if len(lower) != 1:  # only U+0130 in these blocks: "i" and U+0307
        return ord(lower[0])
    return ord(lower)


def ranges():
    mapping = {}
    for first, last in BLOCKS:
        for unit in range(first, last + 1):
            if simple_lower(unit) != unit:
                mapping[unit] = simple_lower(unit)
    rows, done = [], set()
    for unit in sorted(mapping):
        if unit in done:
            continue
        delta = mapping[unit] - unit
        end = unit
        if delta == 1:
            while mapping.get(end + 2) == end + 3 and end + 1 not in mapping:
                end += 2
            done.update(range(unit, end + 1, 2))
        else:
            while mapping.get(end + 1) == end + 1 + delta:
                end += 1
            done.update(range(unit, end + 1))
        rows.append((unit, end, delta))
    # The rows must say exactly what the mapping says, unit by unit.
    def look(unit):
        for first, last, delta in rows:
            if first <= unit <= last:
                return unit if delta == 1 and (unit - first) % 2 else unit + delta
        return unit
    for first, last in BLOCKS:
        for unit in range(first, last + 1):
            assert look(unit) == mapping.get(unit, unit), hex(unit)
    return rows


def main():
    for first, last, delta in ranges():
        span = chr(first) + (".." + chr(last) if last != first else "")
        sys.stdout.write("    {0x%04X, 0x%04X, %d},  // %s\n" % (first, last, delta, span))


if __name__ == "__main__":
    main()
