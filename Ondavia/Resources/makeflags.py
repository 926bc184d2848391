#!/usr/bin/env python3
"""Rebuilds the compiled-in flag images from countries.txt.

For every country line it writes Flags/<code>.ico (lower-case two-letter
code) and Flags/<Name>.gif (the country's directory name), then rewrites
countryflags.qrc. The pictures come from the public-domain famfamfam flag
set that Debian ships (packages famfamfam-flag-png and famfamfam-flag-gif,
installed under /usr/share/flags/countries/16x11); the few codes that set
lacks are drawn here.

    python3 makeflags.py [folder of the 16x11 flags]

Only needed when countries.txt gains a country: the results are committed.
"""

import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
FLAGS = os.path.join(HERE, "Flags")
WIDTH, HEIGHT = 16, 11


def read_countries():
    """(code, name) of every country line, in file order, without repeats."""
    seen, rows = set(), []
    with open(os.path.join(HERE, "countries.txt"), encoding="ascii") as f:
        for raw in f:
            line = raw.strip()
            if not line:
                # the first block holds the countries
                break
            fields = line.split("|")
            code, name = fields[1].strip().lower(), fields[2]
            if (code, name) not in seen:
                seen.add((code, name))
                rows.append((code, name))
    return rows


# ---- drawn flags -----------------------------------------------------------

def antarctica():
    """A white land mass on a blue field: rows of palette indices."""
    blue, white = (0x00, 0x72, 0xCE), (0xFF, 0xFF, 0xFF)
    land = {
        3: range(7, 10),
        4: range(5, 12),
        5: range(4, 12),
        6: range(5, 11),
        7: range(6, 9),
    }
    rows = [[1 if x in land.get(y, ()) else 0 for x in range(WIDTH)]
            for y in range(HEIGHT)]
    return [blue, white], rows


DRAWN = {"aq": antarctica}


def png_bytes(palette, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    raw = b"".join(b"\0" + bytes(c for i in r for c in palette[i]) for r in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def gif_bytes(palette, rows):
    """A GIF whose LZW stream restarts every two codes, so codes stay 3 bits."""
    table = b"".join(bytes(c) for c in palette) + b"\0\0\0" * (4 - len(palette))
    clear, end, bits = 4, 5, 3
    codes = []
    pixels = [i for r in rows for i in r]
    for k in range(0, len(pixels), 2):
        codes.append(clear)
        codes.extend(pixels[k:k + 2])
    codes.append(end)
    acc = nbits = 0
    data = bytearray()
    for c in codes:
        acc |= c << nbits
        nbits += bits
        while nbits >= 8:
            data.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8
    if nbits:
        data.append(acc & 0xFF)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + bytes(data[i:i + 255])
                      for i in range(0, len(data), 255))
    return (b"GIF89a" + struct.pack("<HHBBB", WIDTH, HEIGHT, 0x81, 0, 0) + table
            + b"," + struct.pack("<HHHHB", 0, 0, WIDTH, HEIGHT, 0)
            + b"\x02" + blocks + b"\0;")


def ico_bytes(png):
    """An icon file holding one PNG picture."""
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", WIDTH, HEIGHT, 0, 0, 1, 32, len(png), 6 + 16)
    return header + entry + png


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/flags/countries/16x11"
    os.makedirs(FLAGS, exist_ok=True)
    for old in os.listdir(FLAGS):
        if old.endswith((".ico", ".gif")):
            os.remove(os.path.join(FLAGS, old))
    files = []
    for code, name in read_countries():
        if code in DRAWN:
            palette, rows = DRAWN[code]()
            png, gif = png_bytes(palette, rows), gif_bytes(palette, rows)
        else:
            with open(os.path.join(source, code + ".png"), "rb") as f:
                png = f.read()
            with open(os.path.join(source, code + ".gif"), "rb") as f:
                gif = f.read()
        for fname, data in ((code + ".ico", ico_bytes(png)), (name + ".gif", gif)):
            if fname in files:
                continue
            with open(os.path.join(FLAGS, fname), "wb") as f:
                f.write(data)
            files.append(fname)
    with open(os.path.join(HERE, "countryflags.qrc"), "w", encoding="utf-8") as f:
        f.write("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/Flags\">\n")
        for fname in sorted(files):
            esc = fname.replace("&", "&amp;").replace("'", "&apos;")
            f.write(f"    <file alias=\"Resources/Flags/{esc}\">Flags/{esc}</file>\n")
        f.write("</qresource>\n</RCC>\n")
    print(f"{len(files)} flag files written")


if __name__ == "__main__":
    main()
