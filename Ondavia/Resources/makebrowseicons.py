#!/usr/bin/env python3
"""Draws the pictures of the Browse panel: the regions icon of the country
list and the logos of the radio networks (GIF, 96 x 64, named after the
network without its dots). The results are committed under icons/ and
Networks/; run again only to change a picture:

    python3 makebrowseicons.py
"""

import os
import struct

from iconlib import HERE, ICONS, BLUE, DARK, GREEN, disc, ico_bytes, png_bytes, polygon, render, ring

NETWORKS = os.path.join(HERE, "Networks")

REGIONS = (24, [(disc(12, 12, 11.5), BLUE), (ring(12, 12, 11.5, 1.4), DARK),
                (polygon([(5, 7), (11, 5), (12, 10), (8, 13), (5, 11)]), GREEN),
                (polygon([(13, 13), (19, 11), (20, 16), (15, 20)]), GREEN)])


def gif_bytes(width, height, rows, palette):
    """An uncompressed GIF: every pixel a literal code of 8 bits, with a
    clear code often enough that the code width never grows."""
    min_size = 7
    clear, end = 1 << min_size, (1 << min_size) + 1
    codes = [clear]
    run = 0
    for row in rows:
        for index in row:
            if run == 100:
                codes.append(clear)
                run = 0
            codes.append(index)
            run += 1
    codes.append(end)
    data = bytearray()
    acc, bits = 0, 0
    for code in codes:
        acc |= code << bits
        bits += 8
        while bits >= 8:
            data.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        data.append(acc & 0xFF)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + bytes(data[i:i + 255]) for i in range(0, len(data), 255))
    table = b"".join(bytes(c[:3]) for c in palette) + b"\0\0\0" * (128 - len(palette))
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF6, 0, 0) + table
            + b"," + struct.pack("<HHHHB", 0, 0, width, height, 0) + bytes([min_size]) + blocks + b"\0;")


def logo(back, stripe, mark):
    """A banner: the back colour, a stripe along the bottom and a disc mark."""
    palette = [back, stripe, mark]
    rows = []
    for y in range(64):
        row = []
        for x in range(96):
            if y >= 48:
                row.append(1)
            elif (x - 24) ** 2 + (y - 24) ** 2 <= 14 ** 2:
                row.append(2)
            else:
                row.append(0)
        rows.append(row)
    return gif_bytes(96, 64, rows, palette)


LOGOS = {
    "1FM.gif": ((20, 20, 20), (230, 120, 20), (255, 255, 255)),
    "BBC.gif": ((0, 0, 0), (255, 255, 255), (200, 200, 200)),
    "CBC Radio.gif": ((200, 20, 30), (255, 255, 255), (255, 255, 255)),
    "NPR.gif": ((30, 60, 150), (210, 30, 30), (20, 20, 20)),
    "Radio France.gif": ((255, 255, 255), (30, 60, 150), (210, 30, 30)),
}


def main():
    size, layers = REGIONS
    with open(os.path.join(ICONS, "regions.ico"), "wb") as out:
        out.write(ico_bytes(size, size, png_bytes(size, size, render(size, layers))))
    os.makedirs(NETWORKS, exist_ok=True)
    for name, colours in LOGOS.items():
        with open(os.path.join(NETWORKS, name), "wb") as out:
            out.write(logo(*colours))


if __name__ == "__main__":
    main()
