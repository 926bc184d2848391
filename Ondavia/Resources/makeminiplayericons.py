#!/usr/bin/env python3
"""Draws the mini player's button pictures.

Each picture is a few plain shapes (discs, polygons, rings, bars) rendered
with 4 x 4 supersampling into an RGBA PNG; the ".ico" names hold that PNG in
an icon file. The results are committed under icons/ and listed in
miniplayer_icons.qrc; run again only to change a picture:

    python3 makeminiplayericons.py
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ICONS = os.path.join(HERE, "icons")
SAMPLES = 4


def png_bytes(width, height, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in pixels)
    head = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico_bytes(width, height, png):
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + png


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, w):
    return lambda x, y: (r - w) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            x1, y1 = points[i]
            x2, y2 = points[(i + 1) % n]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                hit = not hit
        return hit
    return inside


def bar(x1, y1, x2, y2, w):
    # A thick line from (x1, y1) to (x2, y2).
    def inside(x, y):
        dx, dy = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / float(dx * dx + dy * dy)))
        px, py = x1 + t * dx, y1 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (w / 2.0) ** 2
    return inside


def render(size, layers):
    """layers: (shape, (r, g, b, a)) painted in order."""
    pixels = []
    for j in range(size):
        row = []
        for i in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sj in range(SAMPLES):
                for si in range(SAMPLES):
                    x = i + (si + 0.5) / SAMPLES
                    y = j + (sj + 0.5) / SAMPLES
                    colour = (0, 0, 0, 0)
                    for shape, c in layers:
                        if shape(x, y):
                            colour = c
                    a = colour[3] / 255.0
                    acc[0] += colour[0] * a
                    acc[1] += colour[1] * a
                    acc[2] += colour[2] * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha > 0:
                row.append(tuple(int(round(v / acc[3])) for v in acc[:3]) + (int(round(alpha * 255)),))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


GRAY = (128, 128, 128, 255)
DARK = (70, 70, 70, 255)
WHITE = (255, 255, 255, 255)
RED = (210, 30, 30, 255)
LIGHT_RED = (240, 110, 110, 255)
GREEN = (40, 160, 60, 255)
BLUE = (40, 100, 190, 255)
YELLOW = (235, 190, 30, 255)


def speaker(colour):
    return (polygon([(1, 6), (4, 6), (8, 2), (8, 14), (4, 10), (1, 10)]), colour)


def wave(r):
    # A sound wave right of the speaker: part of a ring around its mouth.
    around = ring(7, 8, r, 1.5)
    return lambda x, y: around(x, y) and x > 9 and abs(y - 8) < r * 0.8


def window(x1, y1, x2, y2):
    # A window outline with its title bar.
    return [(polygon([(x1, y1), (x2, y1), (x2, y2), (x1, y2)]), DARK),
            (polygon([(x1 + 1, y1 + 3), (x2 - 1, y1 + 3), (x2 - 1, y2 - 1), (x1 + 1, y2 - 1)]), WHITE)]


PICTURES = {
    # Play and stop, record and recording.
    "Stop_Mini.png": (16, [(polygon([(3.5, 3.5), (12.5, 3.5), (12.5, 12.5), (3.5, 12.5)]), RED)]),
    "Rec-2.png": (16, [(disc(8, 8, 6.5), DARK), (disc(8, 8, 4.5), RED)]),
    "Recording_Hover.png": (16, [(disc(8, 8, 7), RED), (disc(8, 8, 4.5), LIGHT_RED), (disc(8, 8, 2.5), WHITE)]),
    # The mute button: the speaker with its waves, or quiet (one wave).
    "Mute.png": (16, [speaker(DARK), (wave(4), DARK), (wave(6.5), DARK)]),
    "speaker_quiet_16.png": (16, [speaker(DARK), (wave(4), DARK)]),
    # Next track.
    "Player_Next.ico": (16, [(polygon([(2, 3), (9, 8), (2, 13)]), BLUE), (polygon([(8, 3), (14, 8), (8, 13)]), BLUE),
                             (polygon([(13.5, 3), (15, 3), (15, 13), (13.5, 13)]), BLUE)]),
    # The menu button: a pin lying down.
    "not_on_top.png": (16, [(bar(3, 13, 8, 8, 1.6), DARK), (polygon([(6, 5), (11, 10), (13, 6), (10, 3)]), YELLOW)]),
    "on_top.png": (16, [(bar(8, 15, 8, 8, 1.6), DARK), (polygon([(4, 8), (12, 8), (10, 2), (6, 2)]), YELLOW)]),
    # The layout switch: the layout it switches to.
    "vertical.png": (16, window(4, 1, 12, 15)),
    "horizontal.png": (16, window(1, 4, 15, 12)),
    "minimize.png": (16, [(polygon([(3, 11), (13, 11), (13, 13), (3, 13)]), DARK)]),
    "expand.png": (16, window(2, 2, 14, 14)),
}

def main():
    for name, (size, layers) in sorted(PICTURES.items()):
        png = png_bytes(size, size, render(size, layers))
        data = ico_bytes(size, size, png) if name.endswith(".ico") else png
        with open(os.path.join(ICONS, name), "wb") as out:
            out.write(data)
        print(name)


if __name__ == "__main__":
    main()
