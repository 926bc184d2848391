#!/usr/bin/env python3
"""Draws the now-playing strip's and the library bar's small pictures.

Each picture is a few plain shapes (discs, polygons, rings, bars) rendered
with 4 x 4 supersampling into an RGBA PNG; the ".ico" names hold that PNG in
an icon file. The results are committed under icons/; run again only to
change a picture:

    python3 makepanelicons.py
"""

from iconlib import BLUE, DARK, GRAY, GREEN, RED, WHITE, bar, disc, polygon, ring, write_pictures


def magnifier(size, colour):
    s = size / 16.0
    return [(ring(6.5 * s, 6.5 * s, 5 * s, 1.8 * s), colour), (bar(10 * s, 10 * s, 14.5 * s, 14.5 * s, 2.6 * s), colour)]


PICTURES = {
    "Left_Gray_Round.ico": (16, [(disc(8, 8, 7.5), GRAY), (polygon([(4, 8), (10, 3.5), (10, 12.5)]), WHITE)]),
    "Right_Gray_Round.ico": (16, [(disc(8, 8, 7.5), GRAY), (polygon([(12, 8), (6, 3.5), (6, 12.5)]), WHITE)]),
    "speaker_mute_16.png": (16, [(polygon([(1, 6), (4, 6), (8, 2), (8, 14), (4, 10), (1, 10)]), DARK),
                                 (bar(10, 5.5, 15, 10.5, 1.8), RED), (bar(15, 5.5, 10, 10.5, 1.8), RED)]),
    "record_main.png": (24, [(disc(12, 12, 11), DARK), (disc(12, 12, 8), RED)]),
    "play_large.png": (32, [(disc(16, 16, 15), GREEN), (polygon([(12, 8), (25, 16), (12, 24)]), WHITE)]),
    "cancel.ico": (16, [(bar(3, 3, 13, 13, 3), RED), (bar(13, 3, 3, 13, 3), RED)]),
    "next.png": (20, [(polygon([(2, 4), (10, 10), (2, 16)]), BLUE), (polygon([(10, 4), (18, 10), (10, 16)]), BLUE)]),
    "search_active.png": (16, magnifier(16, BLUE)),
    "Left.ico": (16, [(polygon([(2, 8), (8, 2), (8, 6), (14, 6), (14, 10), (8, 10), (8, 14)]), BLUE)]),
    "search.ico": (16, magnifier(16, DARK)),
}


def main():
    write_pictures(PICTURES)


if __name__ == "__main__":
    main()
