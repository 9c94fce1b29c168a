#!/usr/bin/env python3
"""Draws the banner of the sample's progress window (320 x 56, 24-bit BMP):
a blue band that fades to white with a stack of paper sheets. The file is
committed; run this only to change it."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'resources', 'bitmaps'))
from make_bitmaps import save  # noqa: E402

W, H = 320, 56


def pixel(x, y):
    t = x / (W - 1)
    r, g, b = int(0 + 255 * t), int(70 + 185 * t), int(140 + 115 * t)
    # three sheets, offset like a stack, with grey lines of print
    for i, (sx, sy) in enumerate(((246, 10), (254, 16), (262, 22))):
        if sx <= x < sx + 34 and sy <= y < sy + 30:
            if x in (sx, sx + 33) or y in (sy, sy + 29):
                return (120, 130, 150)
            if i == 2 and (y - sy) % 5 == 4 and sx + 5 <= x < sx + 28:
                return (150, 160, 175)
            return (255, 255, 255)
    return (r, g, b)


save('init_banner.bmp', W, H, pixel, os.path.dirname(os.path.abspath(__file__)))
