#!/usr/bin/env python3
"""The bench table: the figures the benchmarks printed, beside the goals in goals.txt.

    table.py [--goals FILE] [--quick] [FIGURES...]   the table, in Markdown
    table.py [--goals FILE] --check [FIGURES...]     only checks the lines: each a figure
                                                     that goals.txt has a row for

FIGURES are files of the benchmarks' lines (standard input without any). A line is one
JSON object (bench/README.md, "Figures"):

    {"name": "md5_1mib_vs_openssl", "value": 1.01, "unit": "x",
     "numerator": {"name": "OpensslMd5/1048576", "value": 1.21e6, "unit": "ns"},
     "denominator": {"name": "OwnMd5/1048576", "value": 1.2e6, "unit": "ns"}}
    {"name": "page_convert_vs_native", "error": "outputs differ"}

"note" (text) may follow any figure. A goal's row with no figure is "not run": a miss,
but with --quick (scripts/bench --quick leaves the long runs out) only reported.
"""
import argparse
import json
import math
import pathlib
import re
import sys

GOALS = pathlib.Path(__file__).with_name("goals.txt")
NAME = re.compile(r"[a-z0-9_]+")
GOAL = re.compile(r"(>=|<=|==)\s*([0-9]+(?:\.[0-9]+)?)\s*(\S*)")
HOLDS = {">=": lambda a, b: a >= b, "<=": lambda a, b: a <= b, "==": lambda a, b: a == b}


class BadInput(Exception):
    pass


def read_goals(text, where="goals"):
    """[(name, op, bound, unit, measure)] in the file's order; op, bound and unit are
    None for a figure only reported."""
    rows, seen = [], set()
    for number, line in enumerate(text.splitlines(), 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        cells = [cell.strip() for cell in line.split("|", 2)]
        if len(cells) != 3 or not all(cells):
            raise BadInput(f"{where}:{number}: not 'name | goal | measure'")
        name, goal, measure = cells
        if not NAME.fullmatch(name):
            raise BadInput(f"{where}:{number}: name {name!r} is not [a-z0-9_]+")
        if name in seen:
            raise BadInput(f"{where}:{number}: {name} has a row already")
        seen.add(name)
        if goal == "-":
            rows.append((name, None, None, None, measure))
            continue
        m = GOAL.fullmatch(goal)
        if not m:
            raise BadInput(f"{where}:{number}: goal {goal!r} is not '>= N', '<= N' or '== N' "
                           "with a unit, or '-'")
        rows.append((name, m.group(1), float(m.group(2)), m.group(3), measure))
    return rows


def is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool) and math.isfinite(value)


def check_part(part, what):
    if not isinstance(part, dict) or not isinstance(part.get("name"), str):
        raise BadInput(f"{what} is not an object with a name")
    if not is_number(part.get("value")) or not isinstance(part.get("unit"), str):
        raise BadInput(f"{what} has no number value and text unit")


def read_figures(text, where="figures"):
    """{name: figure}; every non-blank line must be one figure."""
    figures = {}
    for number, line in enumerate(text.splitlines(), 1):
        if not line.strip():
            continue
        at = f"{where}:{number}"
        try:
            figure = json.loads(line)
        except ValueError:
            raise BadInput(f"{at}: not JSON: {line[:80]!r}") from None
        if not isinstance(figure, dict) or not isinstance(figure.get("name"), str):
            raise BadInput(f"{at}: not an object with a name")
        name = figure["name"]
        if not NAME.fullmatch(name):
            raise BadInput(f"{at}: name {name[:80]!r} is not [a-z0-9_]+")
        if name in figures:
            raise BadInput(f"{at}: {name} printed twice")
        if "note" in figure and not isinstance(figure["note"], str):
            raise BadInput(f"{at}: {name}'s note is not text")
        if "error" in figure:
            if not isinstance(figure["error"], str):
                raise BadInput(f"{at}: {name}'s error is not text")
        else:
            try:
                check_part(figure, name)
                if ("numerator" in figure) != ("denominator" in figure):
                    raise BadInput(f"{name} has a numerator or a denominator, not both")
                if "numerator" in figure:
                    check_part(figure["numerator"], f"{name}'s numerator")
                    check_part(figure["denominator"], f"{name}'s denominator")
            except BadInput as e:
                raise BadInput(f"{at}: {e}") from None
        figures[name] = figure
    return figures


def number(value, digits=3):
    """Three significant digits (more when asked), a count (an int) whole; millions as
    such; thousands grouped."""
    if abs(value) >= 1e6:
        return f"{number(value / 1e6, digits)} million"
    if abs(value) >= 100 and digits <= 3 or isinstance(value, int):
        return f"{value:,.0f}"
    return f"{value:#.{digits}g}".rstrip(".")


SECONDS = {"s": 1, "ms": 1e-3, "us": 1e-6, "ns": 1e-9}


def with_unit(text, unit):
    return text + unit if unit in ("x", "%") else f"{text} {unit}".rstrip()


def measured(value, unit):
    """A value and its unit as the table writes them; times in s, ms, us or ns, whichever
    puts the value at 1 or more."""
    if unit in SECONDS and value:
        seconds = value * SECONDS[unit]
        unit = next((u for u, size in SECONDS.items() if abs(seconds) >= size), "ns")
        value = seconds / SECONDS[unit]
    return with_unit(number(value), unit)


def shown(value, unit, op, bound):
    """The value as the table writes it, with as many digits as keep it on its side
    of the goal (1.0504 is not shown as 1.05 beside "<= 1.05")."""
    digits = 3
    if op:
        while digits < 9 and HOLDS[op](float(f"{value:.{digits}g}"), bound) != HOLDS[op](value, bound):
            digits += 1
    return with_unit(number(float(value) if unit in ("x", "%") else value, digits), unit)


def row(goal, figure, quick):
    """(measure, figure, goal, met) cells for one row."""
    _, op, bound, goal_unit, measure = goal
    goal_cell = "(reported)"
    if op:
        exact = f"{bound:,.0f}" if bound.is_integer() else f"{bound:g}"
        goal_cell = with_unit(f"{op} {exact}", goal_unit)
    if figure is None:
        return measure, "not run", goal_cell, "NO" if op and not quick else "-"
    if "error" in figure:
        return measure, figure["error"], goal_cell, "NO"
    value, unit = figure["value"], figure["unit"]
    if op and unit != goal_unit:
        return measure, f"in {unit!r}, the goal in {goal_unit!r}", goal_cell, "NO"
    cell = shown(value, unit, op, bound)
    context = []
    if "numerator" in figure:
        top, bottom = figure["numerator"], figure["denominator"]
        context.append(f"{measured(top['value'], top['unit'])} / "
                       f"{measured(bottom['value'], bottom['unit'])}")
    if figure.get("note"):
        context.append(figure["note"])
    if context:
        cell += f" ({'; '.join(context)})"
    met = ("yes" if HOLDS[op](value, bound) else "NO") if op else "-"
    return measure, cell, goal_cell, met


def table(goals, figures, quick=False):
    """The Markdown table, and the names of figures that no goal's row has."""
    rows = [row(goal, figures.get(goal[0]), quick) for goal in goals]
    known = {goal[0] for goal in goals}
    unknown = [name for name in figures if name not in known]
    rows += [row((name, None, None, None, name), figures[name], quick) for name in unknown]
    # A '|' in a note or an error would end its cell.
    cells = [("Measure", "Figure", "Goal", "Met")] + [
        tuple(c.replace("|", "\\|") for c in r) for r in rows]
    widths = [max(len(r[i]) for r in cells) for i in range(4)]
    lines = ["| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |" for r in cells]
    lines.insert(1, "|" + "|".join("-" * (w + 2) for w in widths) + "|")
    return "\n".join(lines) + "\n", unknown


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--goals", type=pathlib.Path, default=GOALS)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--check", action="store_true")
    parser.add_argument("figures", nargs="*", type=pathlib.Path)
    args = parser.parse_args(argv)
    try:
        goals = read_goals(args.goals.read_text(), str(args.goals))
        figures = {}
        sources = [(str(p), p.read_text()) for p in args.figures] or [("stdin", sys.stdin.read())]
        for where, text in sources:
            for name, figure in read_figures(text, where).items():
                if name in figures:
                    raise BadInput(f"{where}: {name} printed twice")
                figures[name] = figure
    except (BadInput, OSError) as e:
        print(f"table.py: {e}", file=sys.stderr)
        return 1
    text, unknown = table(goals, figures, args.quick)
    for name in unknown:
        print(f"table.py: {name} has no row in {args.goals.name}", file=sys.stderr)
    if args.check:
        return 1 if unknown else 0
    sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
