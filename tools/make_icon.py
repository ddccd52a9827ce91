#!/usr/bin/env python3
"""Draws the window icon: a mesh of linked nodes with a quill stroke.

make_icon.py [out.png [size]]: assets/icon.png is the 512-pixel drawing; the desktop entry's
smaller icons (assets/icons/) are drawn at their own size rather than scaled down.
"""
import math, struct, zlib, sys

N = 512
SIZE = int(sys.argv[2]) if len(sys.argv) > 2 else N
SCALE = N / SIZE
SS = 3 if SIZE >= N else max(3, min(8, round(3 * SCALE)))  # samples per axis

def rounded_rect(x, y, r=96, m=24):
    cx = min(max(x, m + r), N - m - r)
    cy = min(max(y, m + r), N - m - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and m <= x <= N - m and m <= y <= N - m

nodes = [(150, 170), (256, 120), (362, 170), (150, 300), (256, 250), (362, 300), (256, 392)]
edges = [(0, 1), (1, 2), (0, 4), (1, 4), (2, 4), (0, 3), (2, 5), (3, 4), (4, 5), (3, 6), (5, 6), (4, 6)]

def seg_dist(px, py, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)

def quill(px, py):
    # a leaf-shaped vane along the line from (390, 410) to (120, 90)
    ax, ay, bx, by = 400.0, 430.0, 110.0, 80.0
    dx, dy = bx - ax, by - ay
    L = math.hypot(dx, dy)
    t = ((px - ax) * dx + (py - ay) * dy) / (L * L)
    if t < 0 or t > 1:
        return False
    d = ((px - ax) * dy - (py - ay) * dx) / L
    width = 46 * math.sin(math.pi * min(1.0, max(0.0, (t - 0.12) / 0.88))) if t > 0.12 else 0
    return -width * 0.55 <= d <= width or abs(d) <= 4

def sample(x, y):
    if not rounded_rect(x, y):
        return (0, 0, 0, 0)
    g = y / N
    col = (int(24 + 20 * g), int(28 + 14 * g), int(48 + 40 * g))
    if quill(x, y):
        col = (236, 229, 210)
    for a, b in edges:
        if seg_dist(x, y, nodes[a], nodes[b]) <= 6:
            col = (90, 200, 220)
    for nx, ny in nodes:
        d = math.hypot(x - nx, y - ny)
        if d <= 26:
            col = (250, 180, 70) if d <= 18 else (30, 36, 60)
    return col + (255,)

rows = []
for y in range(SIZE):
    row = bytearray([0])
    for x in range(SIZE):
        acc = [0, 0, 0, 0]
        for sy in range(SS):
            for sx in range(SS):
                r, g, b, a = sample((x + (sx + 0.5) / SS) * SCALE, (y + (sy + 0.5) / SS) * SCALE)
                acc[0] += r * a; acc[1] += g * a; acc[2] += b * a; acc[3] += a
        a = acc[3] / (SS * SS)
        if acc[3]:
            row += bytes([round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(a)])
        else:
            row += bytes(4)
    rows.append(bytes(row))

def chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
open(sys.argv[1] if len(sys.argv) > 1 else "assets/icon.png", "wb").write(png)
