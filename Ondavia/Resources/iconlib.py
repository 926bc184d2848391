"""Shapes and the renderer shared by the icon scripts of this folder.

A picture is a list of layers, (shape, (r, g, b, a)) painted in order; a
shape is a test inside(x, y) in pixel units. render() samples every pixel
4 x 4 times into RGBA rows; png_bytes() and ico_bytes() store them, and
write_pictures() writes a whole set under icons/.
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ICONS = os.path.join(HERE, "icons")
SAMPLES = 4

GRAY = (128, 128, 128, 255)
DARK = (70, 70, 70, 255)
WHITE = (255, 255, 255, 255)
RED = (210, 30, 30, 255)
GREEN = (40, 160, 60, 255)
BLUE = (40, 100, 190, 255)


def png_bytes(width, height, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in pixels)
    head = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico_bytes(width, height, png):
    """An icon file holding one PNG picture."""
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + png


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, w):
    return lambda x, y: (r - w) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x1, y1, x2, y2):
    return lambda x, y: x1 <= x <= x2 and y1 <= y <= y2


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


def png_or_ico(name, size, pixels):
    """PNG bytes, wrapped in an icon file for a ".ico" name."""
    png = png_bytes(size, size, pixels)
    return ico_bytes(size, size, png) if name.endswith(".ico") else png


def write_pictures(pictures, encode=png_or_ico):
    """Renders {name: (size, layers)} into icons/, in name order, and prints
    each name written."""
    for name, (size, layers) in sorted(pictures.items()):
        with open(os.path.join(ICONS, name), "wb") as out:
            out.write(encode(name, size, render(size, layers)))
        print(name)
