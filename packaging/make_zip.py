#!/usr/bin/env python3
"""Writes the Windows release zip, the same bytes from every build of one commit.

    make_zip.py <out.zip> <version> <file>...

Entries sorted by name, flat, each stamped with SOURCE_DATE_EPOCH (the commit's
time; 1980-01-01 when unset) and a fixed mode: 0755 for .exe, 0644 otherwise. Text
files (.txt, and files without an extension) get CRLF line ends, since older Notepad
shows nothing else, and "@VERSION@" replaced by the version.
"""
import os
import sys
import time
import zipfile

ZIP_EPOCH = 315532800  # 1980-01-01, the earliest time a zip entry can hold


def entry_bytes(path, version):
    data = open(path, "rb").read()
    name = os.path.basename(path)
    if name.endswith(".txt") or "." not in name:
        text = data.decode("utf-8").replace("\r\n", "\n").replace("@VERSION@", version)
        data = text.replace("\n", "\r\n").encode("utf-8")
    return data


def main():
    if len(sys.argv) < 4:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    out, version, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    epoch = max(int(os.environ.get("SOURCE_DATE_EPOCH", ZIP_EPOCH)), ZIP_EPOCH)
    stamp = time.gmtime(epoch)[:6]
    partial = out + ".partial"
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for path in sorted(files, key=os.path.basename):
            name = os.path.basename(path)
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3  # Unix, so the mode below is what is stored
            info.external_attr = (0o100755 if name.endswith(".exe") else 0o100644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, entry_bytes(path, version), compresslevel=9)
    os.replace(partial, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
