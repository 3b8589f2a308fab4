#!/usr/bin/env python3
"""Draws the Vessmark icon and writes main/Vessmark.ico (16, 32 and 48 px, 32 bpp).

Plain Python, no imaging library: each size is rendered from the same shapes with
4x4 supersampling, stored as a bottom-up BGRA bitmap with its AND mask.
    python3 scripts/make-icon.py [output.ico]
"""
import math
import struct
import sys
from pathlib import Path

SIZES = (16, 32, 48)
SAMPLES = 4


def rounded_square(x, y, radius):
    """Signed distance to a square of side 1 centred at 0.5 with rounded corners."""
    qx = abs(x - 0.5) - (0.5 - radius)
    qy = abs(y - 0.5) - (0.5 - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def segment(x, y, ax, ay, bx, by):
    """Distance to the segment from a to b."""
    px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
    t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - t * dx, py - t * dy)


def shade(x, y):
    """Colour (r, g, b, a) at a point of the unit square, 0..1 each."""
    if rounded_square(x, y, 0.18) > -0.02:
        return (0.0, 0.0, 0.0, 0.0)
    # A "V" in white over a deep blue that lightens towards the top.
    v = min(segment(x, y, 0.24, 0.26, 0.5, 0.78), segment(x, y, 0.5, 0.78, 0.76, 0.26))
    if v < 0.085:
        return (1.0, 1.0, 1.0, 1.0)
    # An underline mark, like the profile link under the pointer.
    if 0.82 < y < 0.88 and 0.3 < x < 0.7:
        return (0.55, 0.8, 1.0, 1.0)
    t = y
    return (0.10 + 0.05 * (1 - t), 0.32 + 0.15 * (1 - t), 0.62 + 0.2 * (1 - t), 1.0)


def render(size):
    """Rows top to bottom of premultiplied-free BGRA bytes."""
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    r, g, b, a = shade((px + (sx + 0.5) / SAMPLES) / size,
                                       (py + (sy + 0.5) / SAMPLES) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            colour = [c / acc[3] if acc[3] else 0.0 for c in acc[:3]]
            row += bytes((round(colour[2] * 255), round(colour[1] * 255),
                          round(colour[0] * 255), round(alpha * 255)))
        rows.append(bytes(row))
    return rows


def image_entry(size):
    rows = render(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(reversed(rows))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(size):
            if row[x * 4 + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else \
        Path(__file__).resolve().parent.parent / "main" / "Vessmark.ico"
    images = [image_entry(size) for size in SIZES]
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        data += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    data += b"".join(images)
    out.write_bytes(data)
    print(f"wrote {out} ({len(data)} bytes)")


if __name__ == "__main__":
    main()
