#!/usr/bin/env python3
"""Draws the sample frame bitmaps of resources/program/Frame/.

Each frame is a 24-bit BMP whose window is pure white (255, 255, 255), the default
transparent key colour: the photo shows through there. The borders never use pure white,
so no speck of the border turns transparent. Only the Python standard library is used.

    python3 scripts/make_frames.py [output folder]
"""
import math
import os
import struct
import sys

KEY = (255, 255, 255)


def clamp(c):
    """A border colour, kept off the key colour."""
    r, g, b = (max(0, min(254, int(round(v)))) for v in c)
    return (r, g, b)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def write_bmp(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b), y counted from the top."""
    row_size = (width * 3 + 3) & ~3
    pad = b"\0" * (row_size - width * 3)
    data = bytearray()
    for y in range(height - 1, -1, -1):  # BMP rows run bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        data += row + pad
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(header + info + data)
    os.replace(tmp, path)


def classic(width, height):
    """A carved wooden frame with a gold inner lip and a plain rectangular window."""
    border = int(min(width, height) * 0.11)
    lip = max(4, border // 7)

    def pixel(x, y):
        d = min(x, y, width - 1 - x, height - 1 - y)  # distance to the outer edge
        if d >= border:
            return KEY
        if d >= border - lip:  # gold lip with a small bevel
            t = (d - (border - lip)) / lip
            return clamp(mix((150, 110, 30), (235, 200, 90), math.sin(t * math.pi)))
        # wood: grain along the side, darker toward the outside, with a bevel ridge
        along = x if d in (y, height - 1 - y) else y
        grain = 0.5 + 0.5 * math.sin(along * 0.05 + math.sin(along * 0.013) * 3 + d * 0.35)
        base = mix((92, 52, 24), (150, 92, 46), grain * 0.7 + 0.3 * d / border)
        if abs(d - border * 0.45) < 2:
            base = mix(base, (220, 170, 110), 0.6)
        return clamp(base)

    return pixel


def wide(width, height):
    """A dark film strip with sprocket holes above and below, and thin gold rules."""
    band = int(height * 0.12)
    side = int(width * 0.05)
    hole_w, hole_h = int(band * 0.35), int(band * 0.42)
    pitch = hole_w * 2

    def pixel(x, y):
        inside_x = side <= x < width - side
        inside_y = band <= y < height - band
        if inside_x and inside_y:
            return KEY
        if inside_y and (side - 3 <= x < side or width - side <= x < width - side + 3):
            return clamp((212, 175, 55))
        if inside_x and (band - 3 <= y < band or height - band <= y < height - band + 3):
            return clamp((212, 175, 55))
        # sprocket holes in the bands
        if y < band or y >= height - band:
            yy = y if y < band else y - (height - band)
            cy = (band - hole_h) // 2
            if cy <= yy < cy + hole_h and (x % pitch) < hole_w:
                return clamp((236, 232, 220))
        shade = 0.5 + 0.5 * math.sin(x * 0.002 + y * 0.004)
        return clamp(mix((18, 20, 30), (40, 44, 64), shade))

    return pixel


def portrait(width, height):
    """A pastel border with polka dots and a window with rounded corners."""
    mx, my = int(width * 0.10), int(height * 0.09)
    radius = int(width * 0.08)
    dot_pitch, dot_r = 36, 7

    def in_window(x, y):
        left, top, right, bottom = mx, my, width - 1 - mx, height - 1 - my
        if not (left <= x <= right and top <= y <= bottom):
            return False
        cx = min(max(x, left + radius), right - radius)
        cy = min(max(y, top + radius), bottom - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius

    def pixel(x, y):
        if in_window(x, y):
            return KEY
        # a rose ring just outside the window
        for grow in range(1, 6):
            if in_window_grown(x, y, grow):
                return clamp((214, 96, 128))
        row = y // dot_pitch
        ox = (dot_pitch // 2) if row % 2 else 0
        dx = (x + ox) % dot_pitch - dot_pitch // 2
        dy = y % dot_pitch - dot_pitch // 2
        if dx * dx + dy * dy <= dot_r * dot_r:
            return clamp((250, 214, 120))
        t = y / height
        return clamp(mix((248, 196, 206), (200, 220, 246), t))

    def in_window_grown(x, y, g):
        left, top, right, bottom = mx - g, my - g, width - 1 - mx + g, height - 1 - my + g
        if not (left <= x <= right and top <= y <= bottom):
            return False
        r = radius + g
        cx = min(max(x, left + r), right - r)
        cy = min(max(y, top + r), bottom - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    return pixel


FRAMES = [
    ("classic43.bmp", 800, 600, classic),
    ("wide169.bmp", 1280, 720, wide),
    ("portrait.bmp", 600, 800, portrait),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "program", "Frame")
    os.makedirs(out, exist_ok=True)
    for name, w, h, style in FRAMES:
        write_bmp(os.path.join(out, name), w, h, style(w, h))
        print(os.path.join(out, name), w, h)


if __name__ == "__main__":
    main()
