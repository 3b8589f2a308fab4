#!/usr/bin/env python3
"""bench/table.py on fixed lines: the rows it writes, and the lines it refuses."""
import io
import json
import pathlib
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import table  # noqa: E402

GOALS = """\
# name | goal | measure
size        | <= 256 KiB | Size
speed       | >= 0.85x   | Speed / peer
startup     | <= 1.05x   | Start-up / skeleton
imports     | == 0 DLLs  | Foreign DLLs
rate        | -          | Rate
hashcat     | >= 3x      | Speed / hashcat
"""

# As the benchmarks print them.
LINES = """\
{"name": "size", "value": 174, "unit": "KiB", "note": "178,176 bytes"}
{"name": "speed", "value": 0.8, "unit": "x", "numerator": {"name": "Peer", "value": 1200, "unit": "ns"}, "denominator": {"name": "Own", "value": 1500, "unit": "ns"}}

{"name": "startup", "value": 1.0504, "unit": "x", "numerator": {"name": "vessmark", "value": 236.4, "unit": "ms"}, "denominator": {"name": "skeleton", "value": 225.1, "unit": "ms"}}
{"name": "imports", "value": 0, "unit": "DLLs", "note": "advapi32 kernel32"}
{"name": "rate", "value": 350123456, "unit": "accounts/s"}
"""


def rows(lines=LINES, quick=False, goals=GOALS):
    text, unknown = table.table(table.read_goals(goals), table.read_figures(lines), quick)
    body = text.splitlines()[2:]
    return {cells[0]: cells[1:] for cells in
            ([c.strip() for c in line.strip("|").split("|")] for line in body)}, unknown


class Rows(unittest.TestCase):
    def test_each_kind_of_row(self):
        got, unknown = rows()
        self.assertEqual(got["Size"], ["174 KiB (178,176 bytes)", "<= 256 KiB", "yes"])
        self.assertEqual(got["Speed / peer"], ["0.800x (1.20 us / 1.50 us)", ">= 0.85x", "NO"])
        self.assertEqual(got["Foreign DLLs"], ["0 DLLs (advapi32 kernel32)", "== 0 DLLs", "yes"])
        self.assertEqual(got["Rate"], ["350 million accounts/s", "(reported)", "-"])
        self.assertEqual(unknown, [])

    def test_a_value_is_never_rounded_onto_the_other_side_of_its_goal(self):
        got, _ = rows()
        self.assertEqual(got["Start-up / skeleton"][0], "1.0504x (236 ms / 225 ms)")
        self.assertEqual(got["Start-up / skeleton"][1], "<= 1.05x")
        self.assertEqual(got["Start-up / skeleton"][2], "NO")
        at_goal = LINES.replace('"value": 1.0504', '"value": 1.05')
        self.assertEqual(rows(at_goal)[0]["Start-up / skeleton"][::2], ["1.05x (236 ms / 225 ms)", "yes"])

    def test_numbers_and_times(self):
        cases = [(1.0, "x", "1.00x"), (16.0, "ms", "16.0 ms"), (16, "ms", "16.0 ms"), (3, "DLLs", "3 DLLs"), (0.5, "x", "0.500x"), (52.04, "x", "52.0x"), (301.4, "x", "301x"),
                 (89.84, "%", "89.8%"), (3052, "KiB", "3,052 KiB"), (48676, "bytes", "48,676 bytes"),
                 (9.22e6, "accounts/s", "9.22 million accounts/s"),
                 (5.72e6, "ns", "5.72 ms"), (0.0029, "s", "2.90 ms"), (79.04, "s", "79.0 s"),
                 (0.5, "ns", "0.500 ns"), (0, "s", "0 s")]
        for value, unit, text in cases:
            with self.subTest(value=value, unit=unit):
                self.assertEqual(table.measured(value, unit), text)
        self.assertEqual(table.shown(1, "x", "<=", 1.05), "1.00x")

    def test_a_row_not_run_misses_its_goal_unless_quick(self):
        self.assertEqual(rows()[0]["Speed / hashcat"], ["not run", ">= 3x", "NO"])
        self.assertEqual(rows(quick=True)[0]["Speed / hashcat"], ["not run", ">= 3x", "-"])
        self.assertEqual(rows("", quick=False)[0]["Rate"], ["not run", "(reported)", "-"])

    def test_an_error_misses_its_goal_even_quick(self):
        lines = LINES + '{"name": "hashcat", "error": "found accounts differ"}\n'
        self.assertEqual(rows(lines, quick=True)[0]["Speed / hashcat"],
                         ["found accounts differ", ">= 3x", "NO"])

    def test_a_figure_in_another_unit_than_its_goal_misses_it(self):
        lines = LINES.replace('"value": 174, "unit": "KiB"', '"value": 0.17, "unit": "MiB"')
        self.assertEqual(rows(lines)[0]["Size"], ["in 'MiB', the goal in 'KiB'", "<= 256 KiB", "NO"])

    def test_a_bar_in_a_note_stays_in_its_cell(self):
        lines = LINES.replace('"note": "advapi32 kernel32"', '"note": "a|b"')
        text, _ = table.table(table.read_goals(GOALS), table.read_figures(lines))
        self.assertIn("| 0 DLLs (a\\|b) ", text)

    def test_a_figure_without_a_row_is_still_shown(self):
        got, unknown = rows(LINES + '{"name": "new_one", "value": 2, "unit": "s"}\n')
        self.assertEqual(got["new_one"], ["2 s", "(reported)", "-"])
        self.assertEqual(unknown, ["new_one"])
        self.assertEqual(list(got)[-1], "new_one")  # after the goals' rows, in their order


class Refused(unittest.TestCase):
    def test_lines_that_are_not_figures(self):
        cases = {
            "size: 174 KiB": "figures:1: not JSON",
            '["size", 174]': "not an object with a name",
            '{"name": "Size", "value": 1, "unit": "x"}': "'Size' is not",
            '{"name": "size", "value": "174", "unit": "KiB"}': "no number value",
            '{"name": "size", "value": true, "unit": "KiB"}': "no number value",
            '{"name": "size", "value": 174}': "no number value and text unit",
            '{"name": "size", "value": NaN, "unit": "KiB"}': "no number value",
            '{"name": "size", "error": 3}': "error is not text",
            '{"name": "size", "value": 1, "unit": "x", "note": 5}': "note is not text",
            '{"name": "speed", "value": 1, "unit": "x", "numerator": '
            '{"name": "a", "value": 1, "unit": "s"}}': "not both",
            '{"name": "speed", "value": 1, "unit": "x", "numerator": {"name": "a", "value": 1, '
            '"unit": "s"}, "denominator": {"value": 1, "unit": "s"}}': "denominator is not an object",
        }
        for line, message in cases.items():
            with self.subTest(line=line), self.assertRaisesRegex(table.BadInput, message):
                table.read_figures(line)

    def test_a_figure_printed_twice(self):
        line = '{"name": "size", "value": 1, "unit": "KiB"}\n'
        with self.assertRaisesRegex(table.BadInput, "figures:2: size printed twice"):
            table.read_figures(line * 2)

    def test_goal_rows(self):
        cases = {
            "size | <= 256": "not 'name | goal | measure'",
            "size | | Size": "not 'name | goal | measure'",
            "Size | <= 256 | Size": "not \\[a-z0-9_\\]\\+",
            "size | < 256 KiB | Size": "is not '>= N'",
            "size | >= fast | Size": "is not '>= N'",
            "size | >= 2 K iB | Size": "is not '>= N'",
            "size | - | Size\nsize | - | Again": "goals:2: size has a row already",
        }
        for text, message in cases.items():
            with self.subTest(text=text), self.assertRaisesRegex(table.BadInput, message):
                table.read_goals(text)

    def test_the_projects_goals_read(self):
        goals = table.read_goals(table.GOALS.read_text())
        self.assertGreater(len(goals), 30)
        self.assertIn(("md5_1mib_vs_openssl", ">=", 0.85, "x", "MD5, 1 MiB: speed / OpenSSL"), goals)


class CommandLine(unittest.TestCase):
    def run_table(self, *args, lines=LINES):
        with tempfile.TemporaryDirectory() as work:
            goals = pathlib.Path(work, "goals.txt")
            goals.write_text(GOALS)
            figures = pathlib.Path(work, "figures.jsonl")
            figures.write_text(lines)
            out, err = io.StringIO(), io.StringIO()
            with redirect_stdout(out), redirect_stderr(err):
                code = table.main(["--goals", str(goals), *args, str(figures)])
            return code, out.getvalue(), err.getvalue()

    def test_the_table(self):
        code, out, err = self.run_table()
        self.assertEqual((code, err), (0, ""))
        self.assertTrue(out.startswith("| Measure "))
        self.assertEqual(len(out.splitlines()), 2 + 6)

    def test_check_passes_known_figures_and_fails_on_others(self):
        self.assertEqual(self.run_table("--check"), (0, "", ""))
        extra = LINES + json.dumps({"name": "renamed", "value": 1, "unit": "x"}) + "\n"
        code, out, err = self.run_table("--check", lines=extra)
        self.assertEqual((code, out), (1, ""))
        self.assertIn("renamed has no row in goals.txt", err)
        code, _, err = self.run_table("--check", lines="1.02x the floor\n")
        self.assertEqual(code, 1)
        self.assertIn("figures.jsonl:1: not JSON", err)


if __name__ == "__main__":
    unittest.main()
