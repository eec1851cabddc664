#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Regenerates the code page tables in core/code_pages.cpp from Python's codecs.

Each table holds the characters of bytes 0x80..0xFF of one Windows single-byte code page;
bytes that the code page leaves undefined read as U+FFFD. The reverse table of Windows-1251
lists (character, byte) pairs sorted by character. The text between the BEGIN and END marker
lines of core/code_pages.cpp is replaced; the rest of the file is left as it stands.
"""
import pathlib
import sys

CODE_PAGES = [874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258]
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
    parts = []
    for cp in CODE_PAGES:
        table = high_half(cp)
        parts.append(f"constexpr char16_t kHigh{cp}[128] = {{\n"
                     + rows(table, 8, lambda v: f"0x{v:04X}") + "\n};\n")
    pairs = sorted((c, b) for b, c in zip(range(0x80, 0x100), high_half(1251)) if c != 0xFFFD)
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
