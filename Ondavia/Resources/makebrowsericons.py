#!/usr/bin/env python3
"""Draws the station browser's category pictures that the other sets lack.

Plain shapes rendered like the now-playing strip's pictures, with the
drawing helpers of iconlib.py. The results are
committed under icons/; run again only to change a picture:

    python3 makebrowsericons.py
"""

import os

from iconlib import ICONS, BLUE, DARK, GRAY, GREEN, RED, WHITE, bar, disc, png_bytes, polygon, rect, render, ring


PICTURES = {
    # A curved arrow back.
    "Back.png": (22, [(ring(12, 12, 8, 2.6), BLUE), (rect(12, 2, 22, 22), (0, 0, 0, 0)),
                      (polygon([(2, 12), (8, 6), (8, 18)]), BLUE), (rect(8, 10.7, 12, 13.3), BLUE),
                      (rect(12, 2, 14, 6.6), (0, 0, 0, 0))]),
    # A clock face.
    "Track_History.png": (22, [(disc(11, 11, 10), DARK), (disc(11, 11, 8), WHITE),
                               (bar(11, 11, 11, 5, 1.8), DARK), (bar(11, 11, 15, 13, 1.8), DARK)]),
    # A globe.
    "Websites.png": (22, [(disc(11, 11, 10), BLUE), (ring(11, 11, 10, 1.4), DARK),
                          (bar(1, 11, 21, 11, 1.2), WHITE), (bar(11, 1, 11, 21, 1.2), WHITE)]),
    # Lines of a list with a note.
    "Playlist.png": (22, [(rect(2, 4, 14, 6), DARK), (rect(2, 9, 14, 11), DARK), (rect(2, 14, 10, 16), DARK),
                          (disc(15, 17, 3), GREEN), (rect(16.5, 5, 18, 17), GREEN)]),
    # A bookmark ribbon.
    "Bookmark_Black.png": (22, [(polygon([(5, 2), (17, 2), (17, 20), (11, 15), (5, 20)]), DARK)]),
    # A record button.
    "Recordings.png": (22, [(disc(11, 11, 10), DARK), (disc(11, 11, 6), RED)]),
    # A key cap.
    "keyboard.png": (22, [(rect(1, 5, 21, 17), GRAY), (rect(3, 7, 6, 10), WHITE), (rect(8, 7, 11, 10), WHITE),
                          (rect(13, 7, 16, 10), WHITE), (rect(5, 12, 17, 15), WHITE)]),
}


# Drawn on a 22-point grid, stored at the 16 pixels of the other category
# pictures, so that every row of the category list lines up.
SIZE = 16


def scaled(shape, factor):
    return lambda x, y: shape(x * factor, y * factor)


def main():
    for name, (grid, layers) in sorted(PICTURES.items()):
        factor = grid / float(SIZE)
        small = [(scaled(shape, factor), colour) for shape, colour in layers]
        with open(os.path.join(ICONS, name), "wb") as out:
            out.write(png_bytes(SIZE, SIZE, render(SIZE, small)))
        print(name)


if __name__ == "__main__":
    main()
