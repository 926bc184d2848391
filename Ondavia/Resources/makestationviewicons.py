#!/usr/bin/env python3
"""Draws the pictures of the HTML station lists that the other picture sets
lack: the sort arrow up, the favourite stars, the schedule clock, the filter
funnel and the Live365 mark, with the shapes and renderer of
iconlib.py. The ".gif" name is written as a GIF with one transparent
palette entry. The results are committed under icons/; run again only to
change a picture:

    python3 makestationviewicons.py
"""

import math
import struct

from iconlib import BLUE, DARK, WHITE, bar, disc, png_bytes, polygon, ring, write_pictures

GOLD = (240, 180, 20, 255)
GOLD_EDGE = (180, 120, 10, 255)
PALE = (225, 225, 225, 255)
EDGE = (150, 150, 150, 255)
ORANGE = (230, 110, 20, 255)


def star(cx, cy, outer, inner):
    points = []
    for k in range(10):
        r = outer if k % 2 == 0 else inner
        a = -math.pi / 2 + k * math.pi / 5
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(points)


def gif_bytes(width, height, pixels):
    """An 8-bit GIF of the picture: alpha below one half is transparent, the
    colours are cut to a 6 x 6 x 6 cube; LZW with a clear code before the
    table grows, so every code keeps 9 bits."""
    def quant(v):
        return min(5, int(round(v / 51.0)))

    palette = []
    for r in range(6):
        for g in range(6):
            for b in range(6):
                palette.append((r * 51, g * 51, b * 51))
    transparent = len(palette)
    palette.append((255, 255, 255))
    while len(palette) < 256:
        palette.append((0, 0, 0))
    indices = []
    for row in pixels:
        for r, g, b, a in row:
            indices.append(transparent if a < 128 else quant(r) * 36 + quant(g) * 6 + quant(b))

    clear, end = 256, 257
    codes = []
    for n, index in enumerate(indices):
        if n % 250 == 0:
            codes.append(clear)
        codes.append(index)
    codes.append(end)
    stream = bytearray()
    acc, bits = 0, 0
    for code in codes:
        acc |= code << bits
        bits += 9
        while bits >= 8:
            stream.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        stream.append(acc & 0xFF)
    blocks = bytearray()
    for i in range(0, len(stream), 255):
        part = stream[i:i + 255]
        blocks.append(len(part))
        blocks += part
    blocks.append(0)

    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0xF7, 0, 0)
    for colour in palette:
        out += bytes(colour)
    out += bytes([0x21, 0xF9, 4, 0x01, 0, 0, transparent, 0])
    out += b"," + struct.pack("<HHHHB", 0, 0, width, height, 0)
    out += bytes([8]) + blocks + b";"
    return bytes(out)


def clock(size):
    s = size / 16.0
    return [(disc(8 * s, 8 * s, 7.5 * s), DARK), (disc(8 * s, 8 * s, 6.2 * s), WHITE),
            (bar(8 * s, 8 * s, 8 * s, 3.5 * s, 1.4 * s), DARK), (bar(8 * s, 8 * s, 11.5 * s, 9.5 * s, 1.4 * s), DARK),
            (disc(8 * s, 8 * s, 1.1 * s), ORANGE)]


PICTURES = {
    # The sort arrow of the ascending column, the mirror of bullet_arrow_down.png.
    "bullet_arrow_up.png": (16, [(polygon([(4, 10), (12, 10), (8, 5)]), DARK)]),
    # The favourite star and the empty star of a station that is none.
    "star_active.png": (12, [(star(6, 6.4, 6, 2.6), GOLD_EDGE), (star(6, 6.4, 4.8, 2.0), GOLD)]),
    "star_blank.png": (12, [(star(6, 6.4, 6, 2.6), EDGE), (star(6, 6.4, 4.8, 2.0), PALE)]),
    # A clock face: a recording or playback is scheduled.
    "scheduled.png": (16, clock(16)),
    # A funnel: the column can be filtered.
    "filter.png": (12, [(polygon([(1, 1.5), (11, 1.5), (7, 6.5), (7, 11), (5, 10), (5, 6.5)]), BLUE)]),
    # The Live365 mark: an orange disc with a white ring.
    "live365.gif": (48, [(disc(24, 24, 22), ORANGE), (ring(24, 24, 15, 3), WHITE), (disc(24, 24, 5), WHITE)]),
}


def encode(name, size, pixels):
    return gif_bytes(size, size, pixels) if name.endswith(".gif") else png_bytes(size, size, pixels)


def main():
    write_pictures(PICTURES, encode)


if __name__ == "__main__":
    main()
