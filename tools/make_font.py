#!/usr/bin/python3
"""Generates draw/font_glyphs.cpp from the misc-fixed 7x13 face of Debian's xfonts-base.

Reads the PCF file directly (gzip, then the properties, metrics, bitmaps and encodings
tables), places every printable ASCII glyph into the game's 6 x 13 cell by its metrics and
writes the table as C++. Fails, rather than crops, if any ink falls outside the cell.

    /usr/bin/python3 tools/make_font.py [--font FILE.pcf.gz] [-o OUTPUT | -o -] [--check]

Standard library only, so it runs on a bare Debian with just xfonts-base installed.
"""

import argparse
import gzip
import os
import struct
import sys

FONT_DIR = "/usr/share/fonts/X11/misc"
FONT_FILES = ("7x13-ISO8859-1.pcf.gz", "7x13.pcf.gz")

# The cell, as in draw/font.h.
CELL_WIDTH = 6
CELL_HEIGHT = 13
CELL_ASCENT = 11  # cell row 0 is this many rows above the baseline
ADVANCE = 7
FIRST_CHAR = 0x20
LAST_CHAR = 0x7E

# PCF table types and format bits (X.Org's pcf.h).
PCF_PROPERTIES = 1 << 0
PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8
PCF_FORMAT_MASK = 0xFFFFFF00
PCF_DEFAULT_FORMAT = 0x00000000
PCF_COMPRESSED_METRICS = 0x00000100
PCF_GLYPH_PAD_MASK = 3
PCF_BYTE_MASK = 1 << 2  # most significant byte first
PCF_BIT_MASK = 1 << 3  # most significant bit first
PCF_SCAN_UNIT_SHIFT = 4
NO_GLYPH = 0xFFFF


class FontError(Exception):
    pass


class Reader:
    """Reads little- or big-endian integers from one PCF table."""

    def __init__(self, data, offset):
        self.data = data
        self.pos = offset
        # Each table starts with its format, always little-endian.
        self.format = self._unpack("<I")
        self.endian = ">" if self.format & PCF_BYTE_MASK else "<"

    def _unpack(self, fmt):
        size = struct.calcsize(fmt)
        if self.pos + size > len(self.data):
            raise FontError("PCF table runs past the end of the file")
        (value,) = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += size
        return value

    def i8(self):
        return self._unpack("b")

    def u8(self):
        return self._unpack("B")

    def i16(self):
        return self._unpack(self.endian + "h")

    def u16(self):
        return self._unpack(self.endian + "H")

    def i32(self):
        return self._unpack(self.endian + "i")

    def bytes(self, count):
        if self.pos + count > len(self.data):
            raise FontError("PCF table runs past the end of the file")
        chunk = self.data[self.pos : self.pos + count]
        self.pos += count
        return chunk


class Glyph:
    def __init__(self, left, right, width, ascent, descent):
        self.left = left  # left side bearing: first bitmap column's x from the pen
        self.right = right  # right side bearing: x just past the last bitmap column
        self.width = width  # advance
        self.ascent = ascent  # bitmap rows above the baseline
        self.descent = descent  # bitmap rows below it
        self.rows = []  # lists of 0/1, top row first, (right - left) long


class PcfFont:
    def __init__(self, data):
        if data[:4] != b"\x01fcp":
            raise FontError("not a PCF file")
        (count,) = struct.unpack_from("<i", data, 4)
        self.tables = {}
        for i in range(count):
            kind, fmt, size, offset = struct.unpack_from("<iiii", data, 8 + 16 * i)
            self.tables[kind] = (fmt, size, offset)
        self.data = data
        self.properties = self._read_properties()
        self.glyphs = self._read_metrics()
        self._read_bitmaps()
        self.encoding, self.default_char = self._read_encodings()
        self.ascent, self.descent = self._read_accelerators()

    def _table(self, kind, name):
        if kind not in self.tables:
            raise FontError(f"PCF file has no {name} table")
        fmt, _, offset = self.tables[kind]
        reader = Reader(self.data, offset)
        if reader.format != fmt:
            raise FontError(f"{name} table's format disagrees with the table of contents")
        return reader

    def _read_accelerators(self):
        """The font's ascent and descent, from the BDF accelerators when present."""
        kind = PCF_BDF_ACCELERATORS if PCF_BDF_ACCELERATORS in self.tables else PCF_ACCELERATORS
        r = self._table(kind, "accelerators")
        r.bytes(8)  # flags, draw direction, padding
        return r.i32(), r.i32()

    def _read_properties(self):
        r = self._table(PCF_PROPERTIES, "properties")
        count = r.i32()
        entries = [(r.i32(), r.i8(), r.i32()) for _ in range(count)]
        if count & 3:
            r.bytes(4 - (count & 3))
        strings = r.bytes(r.i32())

        def string_at(offset):
            end = strings.index(b"\0", offset)
            return strings[offset:end].decode("latin-1")

        properties = {}
        for name_offset, is_string, value in entries:
            properties[string_at(name_offset)] = string_at(value) if is_string else value
        return properties

    def _read_metrics(self):
        r = self._table(PCF_METRICS, "metrics")
        glyphs = []
        if r.format & PCF_FORMAT_MASK == PCF_COMPRESSED_METRICS:
            for _ in range(r.i16()):
                left, right, width, ascent, descent = (r.u8() - 0x80 for _ in range(5))
                glyphs.append(Glyph(left, right, width, ascent, descent))
        elif r.format & PCF_FORMAT_MASK == PCF_DEFAULT_FORMAT:
            for _ in range(r.i32()):
                left, right, width, ascent, descent = (r.i16() for _ in range(5))
                r.u16()  # attributes
                glyphs.append(Glyph(left, right, width, ascent, descent))
        else:
            raise FontError(f"unknown metrics format {r.format:#x}")
        return glyphs

    def _read_bitmaps(self):
        r = self._table(PCF_BITMAPS, "bitmaps")
        fmt = r.format
        if r.i32() != len(self.glyphs):
            raise FontError("bitmap and metrics tables count different glyphs")
        offsets = [r.i32() for _ in range(len(self.glyphs))]
        sizes = [r.i32() for _ in range(4)]
        pad = 1 << (fmt & PCF_GLYPH_PAD_MASK)
        unit = 1 << ((fmt >> PCF_SCAN_UNIT_SHIFT) & 3)
        bitmap = r.bytes(sizes[fmt & PCF_GLYPH_PAD_MASK])
        msb_bytes = bool(fmt & PCF_BYTE_MASK)
        msb_bits = bool(fmt & PCF_BIT_MASK)
        for glyph, offset in zip(self.glyphs, offsets):
            bits = glyph.right - glyph.left
            stride = (bits + 8 * pad - 1) // (8 * pad) * pad
            for row in range(glyph.ascent + glyph.descent):
                start = offset + row * stride
                line = bytearray(bitmap[start : start + stride])
                if len(line) != stride:
                    raise FontError("glyph bitmap runs past the bitmap table")
                # Bring the row to most significant byte and bit first, as the X server
                # does: swap within scan units when byte and bit order differ.
                if msb_bytes != msb_bits and unit > 1:
                    for u in range(0, stride, unit):
                        line[u : u + unit] = line[u : u + unit][::-1]
                pixels = []
                for x in range(bits):
                    byte = line[x // 8]
                    shift = 7 - x % 8 if msb_bits else x % 8
                    pixels.append((byte >> shift) & 1)
                glyph.rows.append(pixels)

    def _read_encodings(self):
        r = self._table(PCF_BDF_ENCODINGS, "encodings")
        min2, max2, min1, max1, default = r.i16(), r.i16(), r.i16(), r.i16(), r.i16()
        encoding = {}
        for byte1 in range(min1, max1 + 1):
            for byte2 in range(min2, max2 + 1):
                index = r.u16()
                if index != NO_GLYPH:
                    if index >= len(self.glyphs):
                        raise FontError("encoding points past the last glyph")
                    encoding[byte1 << 8 | byte2] = index
        return encoding, default


def place(glyph, what):
    """The glyph as CELL_HEIGHT row masks, bit (CELL_WIDTH - 1 - column) per pixel.

    Raises FontError naming every inked pixel that falls outside the cell."""
    rows = [0] * CELL_HEIGHT
    outside = []
    for r, pixels in enumerate(glyph.rows):
        cell_row = CELL_ASCENT - glyph.ascent + r
        for x, on in enumerate(pixels):
            if not on:
                continue
            column = glyph.left + x
            if 0 <= column < CELL_WIDTH and 0 <= cell_row < CELL_HEIGHT:
                rows[cell_row] |= 1 << (CELL_WIDTH - 1 - column)
            else:
                outside.append(f"column {column} row {cell_row}")
    if outside:
        raise FontError(f"{what} has ink outside the 6 x 13 cell: " + ", ".join(outside))
    return rows


def hollow_box():
    """A 5 x 9 outline standing on the baseline, as tall as the capitals."""
    rows = [0] * CELL_HEIGHT
    top = CELL_ASCENT - 9
    for r in range(top, top + 9):
        rows[r] = 0b111110 if r in (top, top + 8) else 0b100010
    return rows


def char_name(code):
    if code == 0x20:
        return "space"
    if chr(code) in "\\'":
        return "'\\" + chr(code) + "'"
    return f"'{chr(code)}'"


def art(mask):
    return "".join("#" if mask >> (CELL_WIDTH - 1 - c) & 1 else "." for c in range(CELL_WIDTH))


def render(glyph_rows, font_file, replacement_note):
    out = [
        f"// Generated by tools/make_font.py from the misc-fixed 7x13 font ({font_file}) in",
        "// Debian's xfonts-base package. The font is public domain. Do not edit: change and rerun",
        "// the generator.",
        "",
        '#include "draw/font.h"',
        "",
        "namespace kolvex {",
        "",
        "const std::array<Glyph, glyphCount> fontGlyphs{{",
    ]
    for index, rows in enumerate(glyph_rows):
        code = FIRST_CHAR + index
        if code <= LAST_CHAR:
            out.append(f"    // {code:#04x} {char_name(code)}")
        else:
            out.append(f"    // replacement: {replacement_note}")
        out.append("    {{")
        for mask in rows:
            out.append(f"        0b{mask:06b},  // {art(mask)}")
        out.append("    }},")
    out += ["}};", "", "}  // namespace kolvex", ""]
    return "\n".join(out)


def find_font():
    for name in FONT_FILES:
        path = os.path.join(FONT_DIR, name)
        if os.path.exists(path):
            return path
    raise FontError(
        f"none of {', '.join(FONT_FILES)} in {FONT_DIR}: apt-get install xfonts-base"
    )


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--font", help="the 7x13 PCF file (default: from xfonts-base)")
    parser.add_argument(
        "-o",
        "--output",
        default=os.path.join(here, "..", "draw", "font_glyphs.cpp"),
        help="where to write the C++ table, - for standard output",
    )
    parser.add_argument(
        "--check", action="store_true", help="only compare with OUTPUT; exit 1 if it differs"
    )
    args = parser.parse_args()

    try:
        path = args.font or find_font()
        with gzip.open(path, "rb") if path.endswith(".gz") else open(path, "rb") as f:
            font = PcfFont(f.read())

        glyph_rows = []
        for code in range(FIRST_CHAR, LAST_CHAR + 1):
            if code not in font.encoding:
                raise FontError(f"font has no glyph for {char_name(code)}")
            glyph = font.glyphs[font.encoding[code]]
            if glyph.width != ADVANCE:
                raise FontError(f"{char_name(code)} advances {glyph.width}, not {ADVANCE}")
            glyph_rows.append(place(glyph, char_name(code)))

        # The font's own default character, when it has one that fits; else a plain box.
        default = font.encoding.get(font.default_char)
        try:
            if default is None:
                raise FontError("font has no default character")
            glyph_rows.append(place(font.glyphs[default], "default character"))
            note = f"the font's default character ({font.default_char:#04x})"
        except FontError as e:
            print(f"make_font: {e}; using a hollow 5 x 9 box", file=sys.stderr)
            glyph_rows.append(hollow_box())
            note = "hollow 5 x 9 box, as tall as the capitals"
    except (FontError, OSError) as e:
        sys.exit(f"make_font: {e}")

    text = render(glyph_rows, os.path.basename(path), note)
    if args.check:
        with open(args.output, encoding="utf-8") as f:
            if f.read() != text:
                sys.exit(f"make_font: {args.output} is not what the generator makes")
        return
    if args.output == "-":
        sys.stdout.write(text)
    else:
        with open(args.output, "w", encoding="utf-8") as f:
            f.write(text)
    print(
        f"make_font: {path}: ascent {font.ascent}, descent {font.descent}; "
        f"replacement glyph: {note}",
        file=sys.stderr,
    )


if __name__ == "__main__":
    main()
