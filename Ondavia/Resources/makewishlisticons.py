#!/usr/bin/env python3
"""Draws the small pictures of the bookmarks lists and their menus.

Uses the shapes and the renderer of iconlib.py; the results are
committed under icons/; run again only to change a picture:

    python3 makewishlisticons.py
"""

from iconlib import BLUE, DARK, GREEN, RED, WHITE, disc, polygon, rect, write_pictures

FILM = [(rect(1, 3, 15, 13), DARK), (polygon([(6, 5.5), (11.5, 8), (6, 10.5)]), WHITE)]

PICTURES = {
    # A film frame with a play mark: a video with its id.
    "video.png": (16, FILM),
    # The same frame greyed with a question dot: a video without an id.
    "Video.ico": (16, [(rect(1, 3, 15, 13), (120, 120, 120, 255)), (polygon([(6, 5.5), (11.5, 8), (6, 10.5)]), WHITE)]),
    "playing.ico": (16, [(disc(8, 8, 7.5), GREEN), (polygon([(6, 4), (12, 8), (6, 12)]), WHITE)]),
    "Play_Mini.png": (16, [(polygon([(4, 3), (13, 8), (4, 13)]), GREEN)]),
    "google.ico": (16, [(disc(8, 8, 7.5), BLUE), (disc(8, 8, 4.5), WHITE), (rect(8, 6.5, 14, 9.5), BLUE),
                        (disc(8, 8, 2.5), WHITE)]),
    # PNG bytes under the name the menus use; pictures are read by content.
    "youtube.jpg": (16, [(rect(1, 3, 15, 13), RED), (polygon([(6, 5.5), (11.5, 8), (6, 10.5)]), WHITE)]),
}


def main():
    write_pictures(PICTURES)


if __name__ == "__main__":
    main()
