#!/usr/bin/env python3
"""Prints the version resource of a Windows program, read from the file itself: the fixed file and
product versions, then every string of its StringFileInfo, one "Name=Value" a line.

    version_info.py PROGRAM.exe
"""
import struct
import sys


def resource_section(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[pe:pe + 4] == b"PE\0\0", "not a PE file"
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    rva, _ = struct.unpack_from("<II", data, directories + 2 * 8)  # the resource directory
    table = optional + optional_size
    for i in range(sections):
        at = table + 40 * i
        size, address, raw_size, raw = struct.unpack_from("<IIII", data, at + 8)
        if address <= rva < address + max(size, raw_size):
            return raw + (rva - address), address, raw
    raise SystemExit("no resource section")


def entries(data, base, at):
    named, ids = struct.unpack_from("<HH", data, at + 12)
    for i in range(named + ids):
        name, offset = struct.unpack_from("<II", data, at + 16 + 8 * i)
        yield name, offset


def version_resource(data):
    base, address, raw = resource_section(data)
    for name, offset in entries(data, base, base):
        if name == 16 and offset & 0x80000000:  # RT_VERSION
            level = base + (offset & 0x7FFFFFFF)
            _, offset = next(entries(data, base, level))
            level = base + (offset & 0x7FFFFFFF)
            _, offset = next(entries(data, base, level))
            rva, size = struct.unpack_from("<II", data, base + offset)
            start = raw + (rva - address)
            return data[start:start + size]
    raise SystemExit("no version resource")


def blocks(data, at, end):
    """Yields (key, value bytes, value length, is text, children start, block end) of each block."""
    while at < end:
        length, value_length, kind = struct.unpack_from("<HHH", data, at)
        if length == 0:
            break
        key_end = at + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[at + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_bytes = value_length * 2 if kind == 1 else value_length
        yield key, data[value_at:value_at + value_bytes], kind == 1, (value_at + value_bytes + 3) & ~3, at + length
        at = (at + length + 3) & ~3


def main():
    data = open(sys.argv[1], "rb").read()
    info = version_resource(data)
    key, fixed, _, children, end = next(blocks(info, 0, len(info)))
    assert key == "VS_VERSION_INFO", key
    signature, _, fms, fls, pms, pls = struct.unpack_from("<6I", fixed, 0)
    assert signature == 0xFEEF04BD, "no fixed file information"
    print("FileVersion(fixed)=%d.%d.%d.%d" % (fms >> 16, fms & 0xFFFF, fls >> 16, fls & 0xFFFF))
    print("ProductVersion(fixed)=%d.%d.%d.%d" % (pms >> 16, pms & 0xFFFF, pls >> 16, pls & 0xFFFF))
    for key, _, _, table_start, table_end in blocks(info, children, end):
        if key != "StringFileInfo":
            continue
        for _, _, _, strings_start, strings_end in blocks(info, table_start, table_end):
            for name, value, _, _, _ in blocks(info, strings_start, strings_end):
                print("%s=%s" % (name, value.decode("utf-16-le").rstrip("\0")))


if __name__ == "__main__":
    main()
