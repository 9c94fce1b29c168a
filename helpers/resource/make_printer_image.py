#!/usr/bin/env python3
"""Draws IDB_PRINTER, the small printer at the start of each row of the
printer settings list (18 x 18, 24-bit BMP, magenta ground = transparent).
The file is committed; run this only to change it."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'resources', 'bitmaps'))
from make_bitmaps import MAGENTA, save  # noqa: E402

W = H = 18
EDGE = (64, 64, 72)
BODY = (176, 180, 192)
PAPER = (255, 255, 255)
TRAY = (128, 132, 144)
LIGHT = (40, 200, 60)


def pixel(x, y):
    # a sheet standing out of the top, the body, the output tray below
    if 4 <= x <= 13 and 1 <= y <= 6:
        return EDGE if x in (4, 13) or y == 1 else PAPER
    if 1 <= x <= 16 and 7 <= y <= 13:
        if x in (1, 16) or y in (7, 13):
            return EDGE
        if x == 14 and y == 9:
            return LIGHT
        return BODY
    if 3 <= x <= 14 and 14 <= y <= 16:
        return EDGE if x in (3, 14) or y == 16 else TRAY
    return MAGENTA


save('printer_small.bmp', W, H, pixel, os.path.dirname(os.path.abspath(__file__)))
