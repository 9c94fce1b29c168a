#!/usr/bin/env python3
"""Draws the sample medium's animation (a sheet of paper fed through a
printer, 8 frames of 64 x 48, 8-bit uncompressed) as an AVI file:
sample/data/printing.avi. The file is committed; run this only to change it."""
import os
import struct

WIDTH, HEIGHT, FRAMES = 64, 48, 8
PALETTE = [(198, 195, 198), (60, 64, 72), (110, 116, 128), (255, 255, 255), (40, 90, 190), (0, 160, 60)]
BACK, BODY, SLOT, PAPER, INK, LIGHT = range(6)


def frame(n):
    pixels = [[BACK] * WIDTH for _ in range(HEIGHT)]
    def box(x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(HEIGHT, y1)):
            for x in range(max(0, x0), min(WIDTH, x1)):
                pixels[y][x] = colour
    # the sheet comes out of the top, line by line
    top = 22 - 2 * n
    box(18, top, 46, 22, PAPER)
    for line in range(top + 3, 22, 3):
        box(21, line, 43, line + 1, INK)
    box(8, 20, 56, 40, BODY)
    box(14, 24, 50, 26, SLOT)
    box(46, 33, 51, 36, LIGHT if n % 2 == 0 else SLOT)
    return pixels


def chunk(tag, data):
    pad = b'\0' if len(data) % 2 else b''
    return tag + struct.pack('<I', len(data)) + data + pad


def lst(kind, data):
    return chunk(b'LIST', kind + data)


row = (WIDTH + 3) & ~3
frame_size = row * HEIGHT
frames = []
for n in range(FRAMES):
    data = bytearray()
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up
        data += bytes(frame(n)[y]) + bytes(row - WIDTH)
    frames.append(bytes(data))

micro = 150000  # 150 ms a frame
avih = struct.pack('<IIIIIIIIII4I', micro, frame_size * 7, 0, 0x10, FRAMES, 0, 1, frame_size, WIDTH, HEIGHT, 0, 0, 0, 0)
strh = struct.pack('<4s4sIHHIIIIIIIIhhhh', b'vids', b'DIB ', 0, 0, 0, 0, 15, 100, 0, FRAMES, frame_size, 0xFFFFFFFF,
                   0, 0, 0, WIDTH, HEIGHT)
palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE) + bytes(4 * (256 - len(PALETTE)))
strf = struct.pack('<IiiHHIIiiII', 40, WIDTH, HEIGHT, 1, 8, 0, frame_size, 0, 0, 256, 0) + palette
hdrl = lst(b'hdrl', chunk(b'avih', avih) + lst(b'strl', chunk(b'strh', strh) + chunk(b'strf', strf)))
movi_body = b''
index = b''
offset = 4
for data in frames:
    c = chunk(b'00db', data)
    index += struct.pack('<4sIII', b'00db', 0x10, offset, len(data))
    offset += len(c)
    movi_body += c
movi = lst(b'movi', movi_body)
riff = b'AVI ' + hdrl + movi + chunk(b'idx1', index)
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'printing.avi')
with open(out, 'wb') as f:
    f.write(b'RIFF' + struct.pack('<I', len(riff)) + riff)
