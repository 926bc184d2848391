#!/usr/bin/env python3
"""Draws the pictures of the search dialog and the tags label that the other
picture sets lack, with the shapes and renderer of iconlib.py. The
results are committed under icons/; run again only to change a picture:

    python3 makesearchicons.py
"""

from iconlib import BLUE, DARK, GREEN, bar, disc, polygon, ring, write_pictures

PICTURES = {
    # The arrow in front of a tags label's links.
    "bullet_arrow_down.png": (16, [(polygon([(4, 6), (12, 6), (8, 11)]), DARK)]),
    # A globe: a blue disc with a meridian ring and the equator.
    "Globe.png": (16, [(disc(8, 8, 7.5), BLUE), (ring(8, 8, 7.5, 1.2), DARK),
                       (bar(1, 8, 15, 8, 1.0), GREEN), (bar(8, 1, 8, 15, 1.0), GREEN)]),
}


def main():
    write_pictures(PICTURES)


if __name__ == "__main__":
    main()
