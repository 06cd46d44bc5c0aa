#!/usr/bin/env python3
"""Writes the program's version record: a version-information block with its fixed part, one
string table and the translation table, in the binary layout that version readers walk
(16-bit lengths, UTF-16 keys and texts, every part aligned to 4 bytes).

    versionrecord.py OUTPUT [--block 040704E4] [--omit KEY ...]

The options make variants of the record for tests.
"""
import argparse
import struct

STRINGS = [
    ("CompanyName", "Arno Quellbach"),
    ("FileDescription", "Manager des Telefons Eurit 30"),
    ("FileVersion", "1.04"),
    ("InternalName", "VELKARO"),
    ("LegalTrademarks", ""),
    ("OriginalFilename", "velkaro"),
    ("ProductName", ""),
    ("ProductVersion", "1.04"),
    ("Comments", "Namensverzeichnis und Konfiguration von Eurit 30 bearbeiten"),
    ("Stand", "08.11.1998"),
]

TYPE_BINARY = 0
TYPE_TEXT = 1


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def utf16z(text):
    return text.encode("utf-16-le") + b"\0\0"


def node(key, value=b"", value_length=0, kind=TYPE_BINARY, children=()):
    body = pad4(struct.pack("<HHH", 0, value_length, kind) + utf16z(key))
    body += value
    for child in children:
        body = pad4(body) + child
    return struct.pack("<H", len(body)) + body[2:]


def fixed_part():
    version_ms = (1 << 16) | 0
    version_ls = (4 << 16) | 0
    return struct.pack(
        "<13I",
        0xFEEF04BD,  # signature
        0x00010000,  # structure version
        version_ms, version_ls,  # file version 1.0.4.0
        version_ms, version_ls,  # product version 1.0.4.0
        0x3F,  # flags mask
        0,  # flags
        4,  # operating system: 32-bit Windows
        1,  # file type: application
        0,  # subtype
        0, 0,  # date
    )


def record(block, omit):
    strings = [
        node(key, utf16z(value), len(value) + 1, TYPE_TEXT)
        for key, value in STRINGS if key not in omit
    ]
    table = node(block, kind=TYPE_TEXT, children=strings)
    string_info = node("StringFileInfo", kind=TYPE_TEXT, children=[table])
    # The translation names the block's own language and code page.
    language, codepage = int(block[:4], 16), int(block[4:], 16)
    translation = node("Translation", struct.pack("<HH", language, codepage), 4, TYPE_BINARY)
    var_info = node("VarFileInfo", kind=TYPE_TEXT, children=[translation])
    fixed = fixed_part()
    return node("VS_VERSION_INFO", fixed, len(fixed), TYPE_BINARY, [string_info, var_info])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--block", default="040704E4")
    parser.add_argument("--omit", action="append", default=[])
    args = parser.parse_args()
    with open(args.output, "wb") as out:
        out.write(record(args.block, set(args.omit)))


if __name__ == "__main__":
    main()
