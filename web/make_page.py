#!/usr/bin/env python3
"""Writes vessmark-id.html: page.html with the style, the page's script, its two workers'
scripts and the two WebAssembly modules, the converter and the GUID search (gzip, then
base64: a third of its size), put in under a Content-Security-Policy that lets in exactly
those and nothing from anywhere else. The same inputs give the same bytes."""

import argparse
import base64
import gzip
import hashlib
import pathlib
import re
import sys

# Each script the page holds, the files joined into it in this order, and whether they
# are wrapped in one closure (the page's: its names stay out of the window's). The
# messages between them are messages.js's, which is comments only and joined into none.
SCRIPTS = {
    "page": (["page/state.js", "page/converter.js", "page/table.js", "page/search.js",
              "page/link.js", "page/main.js"], True),
    "converter": (["worker/converter.js"], False),
    "search": (["worker/search.js"], False),
}


def source_hash(text: str) -> str:
    digest = hashlib.sha256(text.encode("utf-8")).digest()
    return "'sha256-" + base64.b64encode(digest).decode("ascii") + "'"


def lean(script: str, name: str) -> str:
    """The script without its comment lines and indentation: the reader's, not the
    browser's, and some 3 KB of the page gzipped. Only whole lines that are comments go:
    // lines, and /* ... */ blocks (JSDoc) that begin and end a line (the scripts hold no
    template literal, whose lines would change)."""
    if "`" in script:
        sys.exit(f"make_page: {name} holds a template literal, whose indentation counts")
    kept = []
    in_block = False
    for line in (line.strip() for line in script.split("\n")):
        if in_block or line.startswith("/*"):
            in_block = not line.endswith("*/")
            continue
        if line and not line.startswith("//"):
            kept.append(line)
    if in_block:
        sys.exit(f"make_page: {name} ends inside a /* comment")
    return "\n".join(kept) + "\n"


# A script file's most lines: a part a reader takes in at once.
MAX_LINES = 350


def joined(read, files: list[str], closure: bool) -> str:
    """The files as one script, strict, in one closure where asked."""
    texts = {name: read(name) for name in files}
    for name, text in texts.items():
        if text.count("\n") > MAX_LINES:
            sys.exit(f"make_page: {name} is over {MAX_LINES} lines: split it")
    body = "".join(lean(text, name) for name, text in texts.items())
    if closure:
        body = "(() => {\n" + body + "})();\n"
    return "'use strict';\n" + body


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--module", required=True, type=pathlib.Path)
    parser.add_argument("--search-module", required=True, type=pathlib.Path)
    parser.add_argument("--source", required=True, type=pathlib.Path)
    parser.add_argument("--output", required=True, type=pathlib.Path)
    args = parser.parse_args()

    read = lambda name: (args.source / name).read_text(encoding="utf-8")
    template = read("page.html")
    # Comments are the reader's: the page's bytes are not.
    style = re.sub(r"/\*.*?\*/\n?", "", read("page.css"), flags=re.S)
    script, converter, search = (joined(read, *SCRIPTS[name])
                                 for name in ("page", "converter", "search"))
    # No time or name in the gzip header: the same module gives the same text.
    pack = lambda path: base64.b64encode(gzip.compress(path.read_bytes(), compresslevel=9,
                                                       mtime=0)).decode("ascii")
    module = pack(args.module)
    search_module = pack(args.search_module)
    for name, text in (("page.css", style), ("the page's script", script),
                       ("the converter worker", converter), ("the search worker", search)):
        if "</" in text:
            sys.exit(f"make_page: {name} holds '</', which would end its element early")

    # No connection of any kind (default-src 'none', no connect-src); the inline style
    # and script by their hashes; WebAssembly compiled from the page's own bytes; the
    # worker from the blob: URL the script makes of its inline source.
    policy = "; ".join([
        "default-src 'none'",
        "script-src " + source_hash(script) + " 'wasm-unsafe-eval'",
        "style-src " + source_hash(style),
        "worker-src blob:",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    # page.html puts the workers' scripts beside the page's, past the modules: within
    # deflate's 32 KB window of each other, what they share is compressed (some 600 bytes
    # of the page gzipped).
    page = template
    for key, value in (("@CSP@", policy), ("@STYLE@", style), ("@CONVERTER@", converter),
                       ("@SEARCH@", search), ("@MODULE@", module),
                       ("@SEARCH_MODULE@", search_module), ("@SCRIPT@", script)):
        if page.count(key) != 1:
            sys.exit(f"make_page: page.html must hold {key} once")
        page = page.replace(key, value)
    args.output.write_bytes(page.encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
