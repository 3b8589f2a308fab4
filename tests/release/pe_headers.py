#!/usr/bin/env python3
"""Reads back what the release executables' headers must say.

    pe_headers.py <version> <Vessmark.exe> <vessmark-id.exe>

Each: no link time in the file header (two builds of one commit are the same bytes), and a
load configuration whose DependentLoadFlags is 0x800, so that Windows 10 and later take
every DLL the program imports, and what those import, from the system folder only.
Vessmark.exe also: its version block carries the project's version.
Prints one line per fault and exits 1 if there was any.
"""
import struct
import sys

LOAD_CONFIG = 10  # index of the load-configuration data directory
SEARCH_SYSTEM32 = 0x800
DEPENDENT_LOAD_FLAGS = 78  # offset in IMAGE_LOAD_CONFIG_DIRECTORY64
FIXED_FILE_INFO = struct.pack("<I", 0xFEEF04BD)  # VS_FIXEDFILEINFO's signature


def file_offset(sections, rva):
    for virtual_address, virtual_size, raw_offset, raw_size in sections:
        if virtual_address <= rva < virtual_address + max(virtual_size, raw_size):
            return raw_offset + rva - virtual_address
    return None


def faults_of(path):
    data = open(path, "rb").read()
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        return ["not a PE file"]
    _, section_count, timestamp, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
    optional = pe + 24
    if struct.unpack_from("<H", data, optional)[0] != 0x20B:
        return ["not a 64-bit (PE32+) image"]
    faults = []
    if timestamp != 0:
        faults.append(f"link time {timestamp} in the file header (a build differs by when it ran)")
    sections = [struct.unpack_from("<IIII", data, optional + optional_size + 40 * i + 8)
                for i in range(section_count)]
    sections = [(va, vsize, raw, rsize) for vsize, va, rsize, raw in sections]
    rva, size = struct.unpack_from("<II", data, optional + 112 + 8 * LOAD_CONFIG)
    at = file_offset(sections, rva) if rva else None
    if at is None:
        faults.append("no load configuration")
    else:
        (declared,) = struct.unpack_from("<I", data, at)
        (flags,) = struct.unpack_from("<H", data, at + DEPENDENT_LOAD_FLAGS)
        if declared != size or size <= DEPENDENT_LOAD_FLAGS:
            faults.append(f"load configuration of {declared} bytes in a directory entry of {size}")
        if flags != SEARCH_SYSTEM32:
            faults.append(f"DependentLoadFlags 0x{flags:x}, not 0x{SEARCH_SYSTEM32:x}")
    return faults


def version_faults(path, version):
    data = open(path, "rb").read()
    at = data.find(FIXED_FILE_INFO)
    if at < 0:
        return ["no version block"]
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", data, at + 8)
    expected = tuple(int(part) for part in (version.split(".") + ["0"] * 4)[:4])
    faults = []
    for what, ms, ls in (("file", file_ms, file_ls), ("product", product_ms, product_ls)):
        found = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
        if found != expected:
            faults.append(f"{what} version {'.'.join(map(str, found))}, not {version}")
    return faults


def main():
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    version, window, converter = sys.argv[1:]
    faults = [(window, f) for f in faults_of(window) + version_faults(window, version)]
    faults += [(converter, f) for f in faults_of(converter)]
    for path, fault in faults:
        print(f"{path}: {fault}")
    if not faults:
        print(f"both executables: no link time, DependentLoadFlags 0x800; version {version}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
