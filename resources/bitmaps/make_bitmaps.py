#!/usr/bin/env python3
"""Draws the program's own bitmaps (list marks, result-list frames, link
buttons) as 24-bit BMP files, and its icon (32 x 32 and 16 x 16, 32-bit
with alpha and a mask for older systems), next to this script. The files are committed;
run this again only to change how they look."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
MAGENTA = (255, 0, 255)      # mask colour of the list marks
LINK_GREY = (198, 195, 198)  # transparent colour of link bitmaps
WHITE = (255, 255, 255)


def save(name, width, height, pixel, folder=HERE):
    """A 24-bit BMP of width x height, each pixel from pixel(x, y)."""
    row = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        line += bytes(row - len(line))
        data += line
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(header + info + data)


def save_icon(name, sizes, pixel, folder=HERE):
    """An icon file with one image per size, each pixel from pixel(x, y, size)
    as (r, g, b, alpha); alpha 0 is transparent in the mask too."""
    images = []
    for size in sizes:
        colour = bytearray()
        mask_row = ((size + 31) // 32) * 4
        mask = bytearray()
        for y in range(size - 1, -1, -1):
            bits = bytearray(mask_row)
            for x in range(size):
                r, g, b, a = pixel(x, y, size)
                colour += bytes((b, g, r, a))
                if a == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        info = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
        images.append((size, info + colour + mask))
    data = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in images:
        data += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    for _, image in images:
        data += image
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def printer_icon(x, y, size):
    """A printer: a white sheet coming out of a grey body with a blue light."""
    u = 32.0 / size
    px, py = (x + 0.5) * u, (y + 0.5) * u
    if 9 <= px <= 23 and 3 <= py <= 13:
        return (250, 250, 250, 255) if 10 <= px <= 22 and py >= 4 else (90, 90, 90, 255)
    if 3 <= px <= 29 and 12 <= py <= 25:
        if px < 4 or px > 28 or py < 13 or py > 24:
            return (45, 45, 50, 255)
        if 22 <= px <= 25 and 15 <= py <= 17:
            return (40, 140, 230, 255)
        if 8 <= px <= 24 and 20 <= py <= 21:
            return (30, 30, 35, 255)
        return (120, 125, 135, 255)
    if 8 <= px <= 24 and 25 < py <= 29:
        return (250, 250, 250, 255) if 9 <= px <= 23 and py <= 28 else (90, 90, 90, 255)
    return (0, 0, 0, 0)


def strip(images):
    """A row of 16 x 16 images, each a function (x, y) -> colour."""
    return lambda x, y: images[x // 16](x % 16, y)


def check_box(checked, fixed, mirrored):
    def pixel(x, y):
        if mirrored:
            x = 15 - x
        if x < 1 or x > 13 or y < 1 or y > 13:
            return MAGENTA
        if x in (1, 13) or y in (1, 13):
            return (128, 128, 128) if fixed else (28, 81, 128)
        inside = (225, 225, 225) if fixed else WHITE
        if checked:
            mark = (120, 120, 120) if fixed else (0, 0, 0)
            # a tick: down from (3,7) to (6,10), then up to (11,4)
            for d in range(0, 2):
                if 3 <= x <= 6 and y == x + 4 + d - 0:
                    return mark
                if 6 <= x <= 11 and y == 16 - x - 0 + d - 0 and y <= 10 + d:
                    return mark
        return inside
    return pixel


def radio(checked, fixed):
    def pixel(x, y):
        d = math.hypot(x - 7, y - 7)
        if d > 6.5:
            return MAGENTA
        if d > 5.3:
            return (128, 128, 128) if fixed else (28, 81, 128)
        if checked and d < 2.8:
            return (120, 120, 120) if fixed else (0, 0, 0)
        return (225, 225, 225) if fixed else WHITE
    return pixel


def spinner(frame):
    def pixel(x, y):
        d = math.hypot(x - 7.5, y - 7.5)
        if d < 3 or d > 7:
            return WHITE
        angle = (math.degrees(math.atan2(y - 7.5, x - 7.5)) + 360) % 360
        lead = (frame * 72) % 360
        behind = (lead - angle) % 360
        if behind < 150:
            shade = int(40 + behind)
            return (shade, shade + 40 if shade + 40 < 255 else 255, 230)
        return (225, 225, 225)
    return pixel


def succeeded(x, y):
    if 2 <= x <= 6 and y in (x + 5, x + 6):
        return (0, 140, 0)
    if 6 <= x <= 13 and y in (17 - x, 18 - x):
        return (0, 140, 0)
    return WHITE


def failed(x, y):
    if 3 <= x <= 12 and (abs(x - y) <= 1 or abs(x + y - 15) <= 1) and 3 <= y <= 12:
        return (200, 0, 0)
    return WHITE


def running(mirrored):
    def pixel(x, y):
        if mirrored:
            x = 15 - x
        if 3 <= x <= 8 and 6 <= y <= 9:
            return (0, 90, 200)
        if 8 <= x <= 13 and abs(y - 7.5) <= 13 - x:
            return (0, 90, 200)
        return WHITE
    return pixel


def link_button(face, arrow, offset):
    def pixel(x, y):
        d = math.hypot(x - 7.5 - offset, y - 7.5 - offset)
        if d > 7.2:
            return LINK_GREY
        if d > 6.2:
            return tuple(max(0, c - 60) for c in face)
        px, py = x - offset, y - offset
        if 5 <= px <= 10 and abs(py - 7.5) <= 10.5 - px:
            return arrow
        return face
    return pixel


if __name__ == '__main__':
    save('check.bmp', 48, 16, strip([check_box(False, False, False), check_box(True, False, False),
                                      check_box(True, True, False)]))
    save('check_r.bmp', 48, 16, strip([check_box(False, False, True), check_box(True, False, True),
                                        check_box(True, True, True)]))
    save('radio.bmp', 48, 16, strip([radio(False, False), radio(True, False), radio(True, True)]))
    frames = [spinner(i) for i in range(5)]
    save('result.bmp', 128, 16, strip(frames + [succeeded, failed, running(False)]))
    save('result_r.bmp', 128, 16, strip(frames + [succeeded, failed, running(True)]))
    save('link_off.bmp', 16, 16, link_button((40, 90, 190), WHITE, 0))
    save('link_on.bmp', 16, 16, link_button((230, 120, 20), WHITE, 0))
    save('link_clicked.bmp', 16, 16, link_button((150, 70, 10), (230, 230, 230), 1))
    save_icon('setup.ico', [32, 16], printer_icon)
