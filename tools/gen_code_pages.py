#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Regenerates the Windows-1251 tables in core/code_pages.cpp from Python's codecs.

Windows-1251 is the one code page built in: the undo file is written in it, and the program's
own files and the old program's list files read without the system's converter, which serves
every other code page. The table holds the characters of bytes 0x80..0xFF (the one byte that
the code page leaves undefined reads as U+FFFD); the reverse table lists (character, byte)
pairs sorted by character. The text between the BEGIN and END marker lines of
core/code_pages.cpp is replaced; the rest of the file is left as it stands.
"""
import pathlib
import sys

BEGIN = "// BEGIN GENERATED TABLES (tools/gen_code_pages.py)\n"
END = "// END GENERATED TABLES\n"


def high_half(cp):
    chars = []
    for b in range(0x80, 0x100):
        try:
            text = bytes([b]).decode(f"cp{cp}")
        except UnicodeDecodeError:
            text = "\ufffd"
        assert len(text) == 1 and ord(text) <= 0xFFFF
        chars.append(ord(text))
    return chars


def rows(values, per_line, fmt):
    out = []
    for i in range(0, len(values), per_line):
        out.append("    " + ", ".join(fmt(v) for v in values[i:i + per_line]) + ",")
    return "\n".join(out)


def generate():
    table = high_half(1251)
    parts = ["constexpr char16_t kHigh1251[128] = {\n"
             + rows(table, 8, lambda v: f"0x{v:04X}") + "\n};\n"]
    pairs = sorted((c, b) for b, c in zip(range(0x80, 0x100), table) if c != 0xFFFD)
    parts.append("struct Reverse1251 {\n  char16_t c;\n  unsigned char byte;\n};\n\n"
                 "constexpr Reverse1251 kReverse1251[] = {\n"
                 + rows(pairs, 6, lambda p: f"{{0x{p[0]:04X}, 0x{p[1]:02X}}}") + "\n};\n")
    return "\n".join(parts)


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    target = root / "core" / "code_pages.cpp"
    text = target.read_text(encoding="utf-8")
    start = text.index(BEGIN) + len(BEGIN)
    stop = text.index(END)
    target.write_text(text[:start] + generate() + text[stop:], encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
