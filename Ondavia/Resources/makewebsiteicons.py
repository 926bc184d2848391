#!/usr/bin/env python3
"""Draws the pictures of the Websites panel and the stream chooser with the
shapes and renderer of iconlib.py. The results are committed under
icons/; run again only to change a picture:

    python3 makewebsiteicons.py
"""

from iconlib import BLUE, DARK, WHITE, bar, disc, polygon, ring, write_pictures

LIGHT_BLUE = (90, 150, 230, 255)

PICTURES = {
    # A web page: a globe in blue with a meridian and the equator.
    "explorer.ico": (16, [(disc(8, 8, 7.5), LIGHT_BLUE), (ring(8, 8, 7.5, 1.2), BLUE),
                          (bar(1, 8, 15, 8, 1.0), WHITE), (bar(8, 1, 8, 15, 1.0), WHITE)]),
    # A microphone: a rounded head on a stand.
    "microphone_blue.png": (16, [(disc(8, 5, 3.5), BLUE), (bar(8, 8, 8, 13, 1.6), DARK),
                                 (bar(4.5, 14, 11.5, 14, 1.6), DARK)]),
    # Back and forward: white arrows in blue discs.
    "Left_Blue.ico": (16, [(disc(8, 8, 7.5), BLUE), (polygon([(4, 8), (10, 3.5), (10, 12.5)]), WHITE)]),
    "Right_Blue.ico": (16, [(disc(8, 8, 7.5), BLUE), (polygon([(12, 8), (6, 3.5), (6, 12.5)]), WHITE)]),
    # The broadcaster's podcasts: three dark blocks.
    "bbc.ico": (16, [(polygon([(0.5, 5), (5, 5), (5, 11), (0.5, 11)]), DARK),
                     (polygon([(5.75, 5), (10.25, 5), (10.25, 11), (5.75, 11)]), DARK),
                     (polygon([(11, 5), (15.5, 5), (15.5, 11), (11, 11)]), DARK)]),
}


def main():
    write_pictures(PICTURES)


if __name__ == "__main__":
    main()
