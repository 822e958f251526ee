#!/usr/bin/python3
"""Draws Kolvex's 128 x 128 icon, a mosaic of bevelled blocks in the seven piece colours,
and writes it as a Windows icon (one 32-bit BMP entry with alpha) and as a PNG for Linux
desktops. Standard library only; the output is the same on every run.

    tools/make_icon/make_icon.py [OUT_DIR]     (default: packaging/icons)
"""

import os
import struct
import sys
import zlib

SIZE = 128
CELL = 16  # an 8 x 8 grid of blocks
GAP = 1  # transparent margin round each block, so the blocks read as separate tiles
BEVEL = 2

# The pieces' colours, in piece order.
PIECE_COLORS = [
    (254, 203, 0),
    (0, 159, 218),
    (105, 190, 40),
    (237, 41, 57),
    (255, 146, 36),
    (63, 72, 204),
    (167, 87, 168),
]


def mix(color, toward, amount):
    return tuple(round(c + (t - c) * amount) for c, t in zip(color, toward))


def block_color(column, row):
    # Stepping 3 colours per row spreads every colour over the grid without stripes.
    return PIECE_COLORS[(column + 3 * row) % len(PIECE_COLORS)]


def render():
    """Rows of (r, g, b, a) pixels, top row first."""
    pixels = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            cx, cy = x % CELL - GAP, y % CELL - GAP
            inner = CELL - 2 * GAP
            if not (0 <= cx < inner and 0 <= cy < inner):
                row.append((0, 0, 0, 0))
                continue
            base = block_color(x // CELL, y // CELL)
            if cx < BEVEL and cy < inner - cx or cy < BEVEL and cx < inner - cy:
                color = mix(base, (255, 255, 255), 0.45)  # lit from the top left
            elif cx >= inner - BEVEL or cy >= inner - BEVEL:
                color = mix(base, (0, 0, 0), 0.35)
            else:
                color = base
            row.append(color + (255,))
        pixels.append(row)
    return pixels


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(pixels):
    # The image is a DIB twice as high as the icon: colour rows bottom up (BGRA), then
    # the 1-bit AND mask, set where the icon is transparent, for readers without alpha.
    color = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for r, g, b, a in row)
    mask_stride = (SIZE + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 32, 0,
                         len(color) + len(mask), 0, 0, 0, 0)
    image = header + color + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    # Width and height 128 fit the entry's byte fields; 0 would mean 256.
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "packaging",
                                                             "icons")
    os.makedirs(out, exist_ok=True)
    pixels = render()
    for name, data in (("kolvex.ico", ico(pixels)), ("kolvex-128.png", png(pixels))):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
