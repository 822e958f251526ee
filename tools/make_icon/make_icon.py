#!/usr/bin/python3
"""Draws Kolvex's icon, a mosaic of bevelled blocks in the seven piece colours, and writes
it as a Windows icon (kolvex.ico: 16, 24, 32, 48, 64, 128 and 256 px), as PNGs for Linux
desktops (kolvex-<size>.png) and as a scalable SVG (kolvex.svg); or, with --web, as the web
app's icons: kolvex-48.png (the page's own, as a tab shows it), kolvex-192.png,
kolvex-512.png and kolvex-maskable-512.png, whose blocks reach every edge on the game's
background colour, for launchers that cut icons to their own shape; or, with --installer,
as the Windows installer's side picture (kolvex-installer.bmp: the 128 px icon on the
game's background, 164 x 314 as NSIS's welcome and finish pages show it). Standard
library only; the output is the same on every run.

    tools/make_icon/make_icon.py [OUT_DIR]         (default: packaging/icons)
    tools/make_icon/make_icon.py --web OUT_DIR
    tools/make_icon/make_icon.py --installer OUT_DIR
"""

import os
import re
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

SIZES = (16, 24, 32, 48, 64, 128, 256)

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


def layout(size):
    """Blocks per side, block size, transparent gap and bevel width at this size.

    From 64 px up the grid is 8 x 8 (at 128: blocks of 16 with a 1 px gap and a 2 px
    bevel); below that 8 blocks would be specks, so the small sizes show 4 x 4."""
    blocks = 8 if size >= 64 else 4
    cell = size // blocks
    gap = 0 if cell < 6 else max(1, cell // 16)
    bevel = max(1, cell // 8)
    return blocks, cell, gap, bevel


def background():
    """The game's background colour, from the game's own definition in draw/."""
    with open(os.path.join(HERE, "..", "..", "draw", "colors.h")) as f:
        found = re.search(r"Color background\{(\d+), (\d+), (\d+), 255\}", f.read())
    if not found:
        sys.exit("draw/colors.h: no opaque background colour found")
    return tuple(int(c) for c in found.groups())


def render(size, gaps=(0, 0, 0, 0)):
    """Rows of (r, g, b, a) pixels, top row first; `gaps` fills between the blocks."""
    blocks, cell, gap, bevel = layout(size)
    inner = cell - 2 * gap
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            cx, cy = x % cell - gap, y % cell - gap
            if not (0 <= cx < inner and 0 <= cy < inner):
                row.append(gaps)
                continue
            base = block_color(x // cell, y // cell)
            if cx < bevel and cy < inner - cx or cy < bevel and cx < inner - cy:
                color = mix(base, (255, 255, 255), 0.45)  # lit from the top left
            elif cx >= inner - bevel or cy >= inner - bevel:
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

    size = len(pixels)
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def bmp_entry(pixels):
    # A DIB twice as high as the icon: colour rows bottom up (BGRA), then the 1-bit AND
    # mask, set where the icon is transparent, for readers without alpha.
    size = len(pixels)
    color = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for r, g, b, a in row)
    mask_stride = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0,
                         len(color) + len(mask), 0, 0, 0, 0)
    return header + color + bytes(mask)


def ico(images):
    """images: (size, pixels) pairs, smallest first. 256 px is stored as PNG, as Windows
    Vista and later read it; the others as 32-bit BMPs, which every version reads."""
    entries = [(size, png(p) if size >= 256 else bmp_entry(p)) for size, p in images]
    directory = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    table = b""
    for size, data in entries:
        side = size if size < 256 else 0  # the entry's byte fields say 0 for 256
        table += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return directory + table + b"".join(data for _, data in entries)


def svg():
    """The 8 x 8 mosaic as vectors on a 128 unit square: per block a dark square, the lit
    band over its top and left edges, and the face."""
    blocks, cell, gap, bevel = layout(128)
    inner = cell - 2 * gap
    hexa = lambda c: "#%02x%02x%02x" % c
    parts = []
    for row in range(blocks):
        for column in range(blocks):
            base = block_color(column, row)
            x, y = column * cell + gap, row * cell + gap
            lit = [(0, 0), (inner, 0), (inner - bevel, bevel), (bevel, bevel),
                   (bevel, inner - bevel), (0, inner)]
            points = " ".join("%d,%d" % (x + px, y + py) for px, py in lit)
            parts.append(
                '<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>'
                '<polygon points="%s" fill="%s"/>'
                '<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' %
                (x, y, inner, inner, hexa(mix(base, (0, 0, 0), 0.35)), points,
                 hexa(mix(base, (255, 255, 255), 0.45)), x + bevel, y + bevel,
                 inner - 2 * bevel, inner - 2 * bevel, hexa(base)))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" '
            'viewBox="0 0 128 128" shape-rendering="crispEdges">\n' +
            "\n".join(parts) + "\n</svg>\n").encode()


def bmp(pixels):
    """A 24-bit Windows bitmap of opaque rows (as NSIS's dialogs take it), bottom row
    first, each row padded to four bytes."""
    height, width = len(pixels), len(pixels[0])
    pad = b"\0" * (-3 * width % 4)
    data = b"".join(bytes(c for r, g, b, _ in row for c in (b, g, r)) + pad
                    for row in reversed(pixels))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835,
                         0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(data), 0, 0,
                               14 + len(header)) + header + data


# NSIS's welcome and finish pages show a picture of this size down their left side.
SIDE_SIZE = (164, 314)


def installer_outputs():
    """File name -> bytes of the installer's side picture: the icon on the background,
    centred across, a third of the way down."""
    width, height = SIDE_SIZE
    ground = background() + (255,)
    icon = render(128, ground)
    left, top = (width - 128) // 2, (height - 128) // 3
    side = [[ground] * width for _ in range(height)]
    for y, row in enumerate(icon):
        side[top + y][left:left + 128] = row
    return {"kolvex-installer.bmp": bmp(side)}


def outputs():
    """File name -> bytes of everything the generator writes."""
    images = [(size, render(size)) for size in SIZES]
    files = {"kolvex.ico": ico(images), "kolvex.svg": svg()}
    for size, pixels in images:
        files["kolvex-%d.png" % size] = png(pixels)
    return files


def web_outputs():
    """File name -> bytes of the web app's icons."""
    return {
        "kolvex-48.png": png(render(48)),
        "kolvex-192.png": png(render(192)),
        "kolvex-512.png": png(render(512)),
        "kolvex-maskable-512.png": png(render(512, background() + (255,))),
    }


def main():
    args = sys.argv[1:]
    kind = args[0] if args[:1] in (["--web"], ["--installer"]) else None
    if kind:
        args = args[1:]
    out = args[0] if args else os.path.join(HERE, "..", "..", "packaging", "icons")
    os.makedirs(out, exist_ok=True)
    made = {"--web": web_outputs, "--installer": installer_outputs}.get(kind, outputs)()
    for name, data in made.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
