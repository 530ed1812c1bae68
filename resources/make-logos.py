#!/usr/bin/env python3
"""Draws the maker's logo pictures and the application icon.

The maker, Halvern, is fictional and so is its mark: a blue disc with a white
"H" whose bar is a wave, for the chip's moisture detection. Wide logos add the
word HALVERN in a small block font. Everything is drawn here, from shapes, with
the Python standard library only; run it from anywhere to regenerate the files
beside it:

    python3 resources/make-logos.py
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SUPERSAMPLE = 4

DISC_TOP = (0x3A, 0xA0, 0xD8)
DISC_BOTTOM = (0x1F, 0x4F, 0x9A)
RIM = (0x14, 0x36, 0x6E)
WHITE = (0xFF, 0xFF, 0xFF)
WORD = (0x1F, 0x3F, 0x7A)

# 5 x 7 block letters of the wordmark, '#' filled.
FONT = {
    'H': ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'A': [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'L': ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    'V': ["#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    'E': ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    'R': ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    'N': ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
}


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def emblem(u, v):
    """Colour and coverage of the mark at (u, v) in [-1, 1]^2, or None outside."""
    r = math.hypot(u, v)
    if r > 1.0:
        return None
    # The "H": two posts and a wavy bar.
    post = (abs(u + 0.38) < 0.12 or abs(u - 0.38) < 0.12) and abs(v) < 0.55
    wave = abs(v - 0.08 * math.sin(u * math.pi * 2.0)) < 0.09 and abs(u) < 0.38
    if post or wave:
        return WHITE
    if r > 0.92:
        return RIM
    return mix(DISC_TOP, DISC_BOTTOM, (v + 1.0) / 2.0)


def render(width, height, painter):
    """RGBA rows, each sample the average of SUPERSAMPLE^2 points."""
    rows = []
    n = SUPERSAMPLE
    for y in range(height):
        row = bytearray()
        for x in range(width):
            acc = [0.0, 0.0, 0.0]
            cover = 0
            for sy in range(n):
                for sx in range(n):
                    c = painter(x + (sx + 0.5) / n, y + (sy + 0.5) / n)
                    if c is not None:
                        cover += 1
                        for i in range(3):
                            acc[i] += c[i]
            if cover:
                row += bytes(int(round(acc[i] / cover)) for i in range(3))
                row.append(int(round(255 * cover / (n * n))))
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return rows


def disc_painter(cx, cy, radius):
    return lambda px, py: emblem((px - cx) / radius, (py - cy) / radius)


def wide_painter(width, height):
    """The disc on the left, the word on the right."""
    radius = height * 0.42
    cx, cy = height * 0.5, height * 0.5
    disc = disc_painter(cx, cy, radius)
    word = "HALVERN"
    left = height * 0.98
    cell = (width - left - height * 0.06) / (len(word) * 6 - 1)
    top = cy - cell * 3.5

    def paint(px, py):
        c = disc(px, py)
        if c is not None:
            return c
        col = int(math.floor((px - left) / cell))
        line = int(math.floor((py - top) / cell))
        if 0 <= line < 7 and 0 <= col < len(word) * 6:
            letter, dx = divmod(col, 6)
            if dx < 5 and FONT[word[letter]][line][dx] == '#':
                return WORD
        return None

    return paint


def png_bytes(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico_bytes(images):
    """An icon of 32-bit BMP images with their AND masks, as (size, rows) pairs."""
    entries = []
    for size, rows in images:
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        pixels = bytearray()
        for row in reversed(rows):  # bottom-up, BGRA
            for x in range(size):
                r, g, b, a = row[4 * x:4 * x + 4]
                pixels += bytes((b, g, r, a))
        stride = ((size + 31) // 32) * 4
        mask = bytearray()
        for row in reversed(rows):
            bits = bytearray(stride)
            for x in range(size):
                if row[4 * x + 3] == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bits
        entries.append((size, header + bytes(pixels) + bytes(mask)))
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for size, data in entries:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in entries)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    for name, (w, h) in {"halvern-logo160.png": (160, 80), "halvern-logo40.png": (80, 40)}.items():
        write(name, png_bytes(w, h, render(w, h, wide_painter(w, h))))
    write("halvern-logo150.png", png_bytes(150, 150, render(150, 150, disc_painter(75, 75, 72))))

    icons = []
    for size in (16, 32, 48, 64, 128):
        half = size / 2.0
        icons.append((size, render(size, size, disc_painter(half, half, half - 0.5))))
    write("halvern-logo.ico", ico_bytes(icons))
    # The desktop's icon, the largest image of the icon file.
    write("halvern-icon128.png", png_bytes(128, 128, icons[-1][1]))


if __name__ == "__main__":
    main()
