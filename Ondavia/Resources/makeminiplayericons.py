#!/usr/bin/env python3
"""Draws the mini player's button pictures.

Each picture is a few plain shapes (discs, polygons, rings, bars) rendered
with 4 x 4 supersampling into an RGBA PNG; the ".ico" names hold that PNG in
an icon file. The results are committed under icons/ and listed in
miniplayer_icons.qrc; run again only to change a picture:

    python3 makeminiplayericons.py
"""

from iconlib import BLUE, DARK, RED, WHITE, bar, disc, polygon, ring, write_pictures

LIGHT_RED = (240, 110, 110, 255)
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
    write_pictures(PICTURES)


if __name__ == "__main__":
    main()
