#!/usr/bin/env python3
"""Draws the pictures of the toolbar's Share menu, with the shapes and
renderer of iconlib.py: a blue square with a white "f" for the first
service, a light blue round speech bubble for the second. The results are
committed under icons/; run again only to change a picture:

    python3 makeshareicons.py
"""

from iconlib import WHITE, bar, disc, polygon, rect, write_pictures

FACEBOOK_BLUE = (59, 89, 152, 255)
SKY_BLUE = (29, 161, 242, 255)

PICTURES = {
    # A rounded blue square, a white "f": its stem, its arch and its bar.
    "facebook.png": (16, [(rect(1, 2, 15, 14), FACEBOOK_BLUE), (rect(2, 1, 14, 15), FACEBOOK_BLUE),
                          (disc(2, 2, 1), FACEBOOK_BLUE), (disc(14, 2, 1), FACEBOOK_BLUE),
                          (disc(2, 14, 1), FACEBOOK_BLUE), (disc(14, 14, 1), FACEBOOK_BLUE),
                          (bar(9, 6, 9, 15, 2.2), WHITE), (bar(9, 6, 12, 3.5, 2.0), WHITE),
                          (bar(6.5, 8, 12, 8, 1.8), WHITE)]),
    # A light blue bubble with its tail, and three white dots.
    "twitter.png": (16, [(disc(8, 7, 6.5), SKY_BLUE), (polygon([(3, 10), (6, 12), (2, 15)]), SKY_BLUE),
                         (disc(5, 7, 1.1), WHITE), (disc(8, 7, 1.1), WHITE), (disc(11, 7, 1.1), WHITE)]),
}


def main():
    write_pictures(PICTURES)


if __name__ == "__main__":
    main()
