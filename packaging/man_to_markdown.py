#!/usr/bin/env python3
"""Writes docs/vessmark-id.md, the man page for reading on the web, from packaging/vessmark-id.1.

    python3 packaging/man_to_markdown.py           write docs/vessmark-id.md
    python3 packaging/man_to_markdown.py --check   fail when it differs from a fresh rendering

Reads only the part of man(7) the page uses (.TH .SH .SS .PP .TP .TQ .br .nf .fi .RS .RE,
the font macros and \\f escapes); anything else stops it with the line named, so that the
page and its rendering cannot drift apart unnoticed. Python's standard library only.
"""

import difflib
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
MAN_PAGE = ROOT / "packaging" / "vessmark-id.1"
MARKDOWN = ROOT / "docs" / "vessmark-id.md"

# The named characters and escapes the page may use, as text.
NAMED = {"aq": "'", "dq": '"', "em": "\u2014", "en": "\u2013", "rs": "\\", "ti": "~"}
SIMPLE = {"-": "-", "e": "\\", "&": "", " ": " ", "~": " ", "|": "", "^": "", "\\": "\\"}
FONT_MACROS = {"B": "B", "I": "I", "BR": "BR", "RB": "RB", "BI": "BI", "IB": "IB",
               "IR": "IR", "RI": "RI"}
IGNORED = {"RS", "RE", "ad", "na", "hy", "nh", "ne", "sp"}
# Characters that mean something to Markdown wherever they stand.
MARKDOWN_SPECIAL = set("\\`*_[]<~")


class ManError(Exception):
    pass


def arguments(text):
    """A request's arguments: split at spaces, "quoted" ones kept whole ("" is a quote)."""
    args, i = [], 0
    while i < len(text):
        if text[i] == " ":
            i += 1
            continue
        current = []
        if text[i] == '"':
            i += 1
            while i < len(text):
                if text[i] == '"':
                    if text[i + 1:i + 2] == '"':
                        current.append('"')
                        i += 2
                        continue
                    i += 1
                    break
                current.append(text[i])
                i += 1
        else:
            while i < len(text) and text[i] != " ":
                if text[i] == "\\" and i + 1 < len(text):
                    current.append(text[i:i + 2])
                    i += 2
                    continue
                current.append(text[i])
                i += 1
        args.append("".join(current))
    return args


class Text:
    """Runs of (font, text) gathered from roff input; font is R, B or I."""

    def __init__(self):
        self.runs = []
        self.font = "R"
        self.previous = "R"

    def empty(self):
        return not any(text for _, text in self.runs)

    def add(self, font, text):
        if not text:
            return
        if self.runs and self.runs[-1][0] == font:
            self.runs[-1] = (font, self.runs[-1][1] + text)
        else:
            self.runs.append((font, text))

    def set_font(self, font):
        self.previous, self.font = self.font, font

    def roff(self, source, where):
        """Appends roff text, following its escapes."""
        i = 0
        while i < len(source):
            c = source[i]
            if c != "\\":
                self.add(self.font, c)
                i += 1
                continue
            if i + 1 >= len(source):
                raise ManError(f"{where}: a backslash at the end of the line")
            e = source[i + 1]
            if e == "f":
                name = source[i + 2:i + 3]
                if name == "P":
                    self.font, self.previous = self.previous, self.font
                elif name in ("B", "I", "R"):
                    self.set_font(name)
                else:
                    raise ManError(f"{where}: font \\f{name} is not one this script knows")
                i += 3
            elif e == "(":
                name = source[i + 2:i + 4]
                if name not in NAMED:
                    raise ManError(f"{where}: \\({name} is not a character this script knows")
                self.add(self.font, NAMED[name])
                i += 4
            elif e in SIMPLE:
                self.add(self.font, SIMPLE[e])
                i += 2
            else:
                raise ManError(f"{where}: the escape \\{e} is not one this script knows")

    def font_request(self, macro, args, where):
        """.B, .I and the alternating requests (.BR and the rest)."""
        fonts = FONT_MACROS[macro]
        if len(fonts) == 1:
            self.set_font(fonts)
            self.roff(" ".join(args), where)
        else:
            for n, arg in enumerate(args):
                self.set_font(fonts[n % 2])
                self.roff(arg, where)
        self.set_font("R")


def escape(text):
    escaped = "".join("\\" + c if c in MARKDOWN_SPECIAL else c for c in text)
    # GitHub makes a link of any https://..., swallowing the *name* after it.
    return escaped.replace("://", "\\://")


def inline(runs):
    """Markdown of runs: **bold**, *italic*; the spaces at a run's ends kept outside it."""
    out = []
    last_emphasis = False
    for font, text in runs:
        if font == "R":
            out.append(escape(text))
            last_emphasis = False
            continue
        body = text.strip(" ")
        if not body:
            out.append(text)
            continue
        lead = text[:len(text) - len(text.lstrip(" "))]
        trail = text[len(text.rstrip(" ")):]
        if last_emphasis and not lead:
            # Markdown reads "**a***b*" as stray stars: a run right after another is HTML.
            tag = "b" if font == "B" else "i"
            out.append(f"<{tag}>{escape(body)}</{tag}>{trail}")
        else:
            mark = "**" if font == "B" else "*"
            out.append(f"{lead}{mark}{escape(body)}{mark}{trail}")
        last_emphasis = not trail
    return "".join(out)


def block_start(line):
    """A line that Markdown would take for a list, heading or quote is escaped."""
    stripped = line.lstrip(" ")
    if stripped[:1] in ("-", "+", "#", ">", "="):
        return line.replace(stripped[0], "\\" + stripped[0], 1)
    digits = len(stripped) - len(stripped.lstrip("0123456789"))
    if digits and stripped[digits:digits + 1] in (".", ")"):
        return line[:len(line) - len(stripped) + digits] + "\\" + stripped[digits:]
    return line


def render(source):
    """The Markdown of a man page's text."""
    blocks = []          # Markdown blocks, joined by blank lines
    paragraph = []       # lines of the paragraph being filled: Text each
    tags = None          # the .TP tags of the list item being read, or None
    expect_tag = False   # the next line is a .TP or .TQ tag
    nofill = None        # lines of a .nf block, or None
    title = None

    def flush():
        nonlocal paragraph, tags
        lines = [inline(t.runs) for t in paragraph if not t.empty()]
        if tags is not None:
            head = "\\\n  ".join(block_start(inline(t.runs)) for t in tags)
            body = " ".join(lines)
            blocks.append(f"- {head}\\\n  {body}" if body else f"- {head}")
        elif lines:
            blocks.append(block_start("\\\n".join(lines)))
        paragraph, tags = [], None

    def current():
        if not paragraph:
            paragraph.append(Text())
        return paragraph[-1]

    def join_line():
        # Filled lines are joined by a space, as roff joins them.
        text = current()
        if not text.empty() and not text.runs[-1][1].endswith(" "):
            text.add("R", " ")
        return text

    for number, raw in enumerate(source.splitlines(), 1):
        where = f"{MAN_PAGE.name}:{number}"
        if raw.startswith(".\\\"") or raw.startswith("'\\\""):
            continue
        if nofill is not None:
            if raw in (".fi", ".EE"):
                blocks.append("```text\n" + "\n".join(nofill) + "\n```")
                nofill = None
            elif raw.startswith("."):
                macro, _, rest = raw[1:].partition(" ")
                if macro in IGNORED:
                    continue
                if macro not in FONT_MACROS:
                    raise ManError(f"{where}: .{macro} is not taken in an .nf block")
                text = Text()
                text.font_request(macro, arguments(rest), where)
                nofill.append("".join(t for _, t in text.runs))
            else:
                text = Text()
                text.roff(raw, where)
                nofill.append("".join(t for _, t in text.runs))
            continue
        if not raw.startswith("."):
            if raw.strip() == "":
                flush()
                continue
            if expect_tag:
                tags.append(Text())
                tags[-1].roff(raw, where)
                expect_tag = False
                continue
            join_line().roff(raw, where)
            continue
        macro, _, rest = raw[1:].partition(" ")
        if macro == "TH":
            title = arguments(rest)[0].lower() + "(" + arguments(rest)[1] + ")"
        elif macro in ("SH", "SS"):
            flush()
            heading = Text()
            heading.roff(" ".join(arguments(rest)), where)
            mark = "##" if macro == "SH" else "###"
            blocks.append(f"{mark} {inline(heading.runs)}")
        elif macro in ("PP", "P", "LP"):
            flush()
        elif macro == "TP":
            flush()
            tags, expect_tag = [], True
        elif macro == "TQ":
            if tags is None:
                raise ManError(f"{where}: .TQ without a .TP before it")
            # Another tag of the same item, or after a body a new item without the space.
            if any(not text.empty() for text in paragraph):
                flush()
                tags = []
            expect_tag = True
        elif macro == "br":
            if expect_tag:
                raise ManError(f"{where}: .br where a .TP tag should be")
            current()
            paragraph.append(Text())
        elif macro in ("nf", "EX"):
            flush()
            nofill = []
        elif macro in ("fi", "EE"):
            raise ManError(f"{where}: .{macro} without .nf")
        elif macro in FONT_MACROS:
            if expect_tag:
                tags.append(Text())
                tags[-1].font_request(macro, arguments(rest), where)
                expect_tag = False
            else:
                join_line().font_request(macro, arguments(rest), where)
        elif macro in IGNORED:
            continue
        else:
            raise ManError(f"{where}: .{macro} is not a request this script knows")
    if nofill is not None:
        raise ManError(f"{MAN_PAGE.name}: an .nf block is not closed")
    flush()
    if title is None:
        raise ManError(f"{MAN_PAGE.name}: no .TH line")
    header = ("<!-- Written by packaging/man_to_markdown.py from packaging/vessmark-id.1:"
              " edit the man page, then run the script. -->")
    return header + "\n\n# " + escape(title) + "\n\n" + "\n\n".join(blocks) + "\n"


def main(argv):
    check = argv[1:] == ["--check"]
    if argv[1:] and not check:
        print("usage: man_to_markdown.py [--check]", file=sys.stderr)
        return 2
    try:
        markdown = render(MAN_PAGE.read_text(encoding="utf-8"))
    except ManError as error:
        print(f"man_to_markdown: {error}", file=sys.stderr)
        return 1
    relative = MARKDOWN.relative_to(ROOT)
    if not check:
        MARKDOWN.write_text(markdown, encoding="utf-8", newline="\n")
        print(f"man_to_markdown: wrote {relative}")
        return 0
    try:
        committed = MARKDOWN.read_text(encoding="utf-8")
    except FileNotFoundError:
        committed = ""
    if committed == markdown:
        return 0
    sys.stdout.writelines(difflib.unified_diff(
        committed.splitlines(keepends=True), markdown.splitlines(keepends=True),
        f"{relative} (committed)", f"{relative} (from the man page now)"))
    print(f"man_to_markdown: {relative} is out of date; run python3 packaging/man_to_markdown.py",
          file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
