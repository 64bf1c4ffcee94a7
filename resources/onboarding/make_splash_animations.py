#!/usr/bin/env python3
"""Draws the animated logos of the zelvi and pell splash screens and writes them as GIFs.

    resources/onboarding/make_splash_animations.py [output folder]

Writes zelvi_animation_logo.gif and splash-wayloom-transparent.gif (by default next to this
script). Only the standard library is used: shapes are drawn from their distance fields with a
one-pixel soft edge, the soft edge is blended with the colour of the launch picture the logo sits
on (a GIF pixel is either opaque or transparent), and the frames are LZW-coded by hand.

The timings are part of the design: each logo draws itself in over short frames and then holds
its last frame long enough to fill its flavour's splash (1.5 s in zelvi, 1.1 s in pell).
"""

import math
import os
import struct
import sys

# --- drawing -------------------------------------------------------------------------------------


def hex_colour(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def coverage(distance):
    """How much of a pixel a shape covers, given the distance from the pixel's centre to the
    shape's edge (negative inside), in tenths: eleven steps are smooth enough for an edge and keep
    the colours within a GIF's 256."""
    return round(max(0.0, min(1.0, 0.5 - distance)) * 10) / 10


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


class Stroke:
    """A polyline with round caps and joins, `width` wide."""

    def __init__(self, points, width, colour):
        self.half = width / 2
        self.colour = colour
        reach = self.half + 1
        # Each segment with the box it can colour, so a pixel looks at the nearby ones only.
        self.segments = [(a, b, (min(a[0], b[0]) - reach, min(a[1], b[1]) - reach, max(a[0], b[0]) + reach,
                                 max(a[1], b[1]) + reach)) for a, b in zip(points, points[1:])]
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.box = (min(xs) - reach, min(ys) - reach, max(xs) + reach, max(ys) + reach)

    def distance(self, x, y):
        nearest = math.inf
        for a, b, (x0, y0, x1, y1) in self.segments:
            if x0 <= x <= x1 and y0 <= y <= y1:
                nearest = min(nearest, segment_distance(x, y, a[0], a[1], b[0], b[1]))
        return nearest - self.half


class Disc:
    def __init__(self, cx, cy, r, colour):
        self.cx, self.cy, self.r, self.colour = cx, cy, r, colour
        self.box = (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1)

    def distance(self, x, y):
        return math.hypot(x - self.cx, y - self.cy) - self.r


class Ring:
    def __init__(self, cx, cy, r, width, colour):
        self.cx, self.cy, self.r, self.half, self.colour = cx, cy, r, width / 2, colour
        outer = r + self.half + 1
        self.box = (cx - outer, cy - outer, cx + outer, cy + outer)

    def distance(self, x, y):
        return abs(math.hypot(x - self.cx, y - self.cy) - self.r) - self.half


def partial_polyline(points, fraction):
    """The first `fraction` (0..1) of a polyline, by length, and the point where it stops."""
    lengths = [math.dist(a, b) for a, b in zip(points, points[1:])]
    left = sum(lengths) * max(0.0, min(1.0, fraction))
    result = [points[0]]
    for (a, b), length in zip(zip(points, points[1:]), lengths):
        if left >= length:
            result.append(b)
            left -= length
            continue
        t = left / length if length else 0.0
        result.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
        break
    return result, result[-1]


def render(width, height, shapes, matte):
    """One frame as rows of colours, None where transparent. Shapes are painted in order; the
    soft edge of the topmost shape is blended with what lies under it, or with `matte` where
    nothing does."""
    pixels = [[None] * width for _ in range(height)]
    alpha = [[0.0] * width for _ in range(height)]
    for shape in shapes:
        x0, x1 = (int(max(0, min(width - 1, v))) for v in (shape.box[0], shape.box[2]))
        y0, y1 = (int(max(0, min(height - 1, v))) for v in (shape.box[1], shape.box[3]))
        for y in range(y0, y1 + 1):
            row, alpha_row = pixels[y], alpha[y]
            for x in range(x0, x1 + 1):
                c = coverage(shape.distance(x + 0.5, y + 0.5))
                if c <= 0:
                    continue
                under = row[x] if row[x] is not None else matte
                row[x] = tuple(s * c + u * (1 - c) for s, u in zip(shape.colour, under))
                alpha_row[x] = c + alpha_row[x] * (1 - c)
    # Soft edges fade into the picture behind; their faintest part is left out.
    frame = []
    for row, alpha_row in zip(pixels, alpha):
        frame.append([None if a < 0.3 else tuple(min(255, int(round(v / 4)) * 4) for v in colour)
                      for colour, a in zip(row, alpha_row)])
    return frame


# --- GIF writing ---------------------------------------------------------------------------------


def lzw(indices, min_code_size):
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bits = 0
    bit_count = 0

    def emit(code, size):
        nonlocal bits, bit_count
        bits |= code << bit_count
        bit_count += size
        while bit_count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            bit_count -= 8

    def reset():
        return {(None, i): i for i in range(clear)}, end + 1, min_code_size + 1

    table, next_code, code_size = reset()
    emit(clear, code_size)
    prefix = indices[0]
    for k in indices[1:]:
        key = (prefix, k)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix, code_size)
        table[key] = next_code
        # The reader widens its codes once it has a table entry that needs the wider size.
        if next_code == (1 << code_size) and code_size < 12:
            code_size += 1
        next_code += 1
        if next_code == 4096:
            emit(clear, code_size)
            table, next_code, code_size = reset()
        prefix = k
    emit(prefix, code_size)
    emit(end, code_size)
    if bit_count:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def write_gif(path, width, height, frames):
    """`frames`: (rows, delay in hundredths of a second). Colour 0 is transparent."""
    palette = [(0, 0, 0)]
    index_of = {}
    encoded = []
    for rows, delay in frames:
        indices = []
        for row in rows:
            for colour in row:
                if colour is None:
                    indices.append(0)
                    continue
                if colour not in index_of:
                    index_of[colour] = len(palette)
                    palette.append(colour)
                indices.append(index_of[colour])
        encoded.append((indices, delay))
    if len(palette) > 256:
        raise SystemExit(f"{path}: {len(palette)} colours, a GIF holds 256")
    palette += [(0, 0, 0)] * (256 - len(palette))

    gif = bytearray(b"GIF89a")
    gif += struct.pack("<HHBBB", width, height, 0xF7, 0, 0)  # a global table of 256 colours
    for colour in palette:
        gif += bytes(colour)
    gif += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for indices, delay in encoded:
        # Each frame replaces the whole picture: restore to the (transparent) background.
        gif += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, (2 << 2) | 1, delay, 0, 0)
        gif += struct.pack("<BHHHHB", 0x2C, 0, 0, width, height, 0)
        gif += bytes([8]) + sub_blocks(lzw(indices, 8))
    gif += b"\x3B"
    with open(path, "wb") as f:
        f.write(gif)


# --- the two logos -------------------------------------------------------------------------------

WHITE = hex_colour("#FFFFFF")
PINK = hex_colour("#FF70A0")


def ease(t):
    return 1 - (1 - t) ** 3


def zelvi_frames(size=320):
    """The zelvi mark: a route in the shape of a Z draws itself from its start, led by the pink
    stop, inside a ring that closes round it; then it holds."""
    matte = hex_colour("#1D2D5A")  # the launch picture's blue behind the logo
    s = size / 180
    route = [(50 * s, 60 * s), (130 * s, 60 * s), (58 * s, 122 * s), (130 * s, 122 * s)]
    frames = []
    steps = 16
    for i in range(steps + 1):
        t = ease(i / steps)
        shapes = []
        # The ring closes as an arc: drawn as a polyline round the circle.
        arc_points = [(90 * s + 80 * s * math.cos(-math.pi / 2 + a * 2 * math.pi * t / 48),
                       90 * s + 80 * s * math.sin(-math.pi / 2 + a * 2 * math.pi * t / 48))
                      for a in range(49)]
        if t > 0:
            shapes.append(Stroke(arc_points, 5 * s, hex_colour("#5A6A96")))
        drawn, head = partial_polyline(route, t)
        if len(drawn) > 1:
            shapes.append(Stroke(drawn, 14 * s, WHITE))
        shapes.append(Disc(head[0], head[1], 10 * s, PINK))
        last = i == steps
        frames.append((render(size, size, shapes, matte), 70 if last else 5))
    return frames


def pell_frames(width=390, height=844):
    """The pell mark: three ways woven into one, drawn in one after another from the left, each
    ending at a stop; then it holds. The canvas has a phone's shape, as the splash fills the
    screen with it."""
    matte = hex_colour("#3558C8")  # the pell launch picture's blue behind the logo
    cx, cy = width / 2, height / 2
    ways = []
    for k, offset in enumerate((-40, 0, 40)):
        points = []
        for j in range(41):
            x = cx - 120 + 240 * j / 40
            # Each a little behind the one above it, so the ends stay apart.
            phase = (j / 40) * 2 * math.pi + k * math.pi / 4
            points.append((x, cy + offset + 12 * math.sin(phase)))
        ways.append(points)
    frames = []
    steps = 12
    for i in range(steps + 1):
        shapes = [Ring(cx, cy, 150, 6, hex_colour("#8FA8F0"))]
        for k, way in enumerate(ways):
            # Each way starts a little after the one above it.
            t = ease(max(0.0, min(1.0, (i / steps) * 1.5 - k * 0.25)))
            if t <= 0:
                continue
            drawn, head = partial_polyline(way, t)
            if len(drawn) > 1:
                shapes.append(Stroke(drawn, 14, WHITE))
            shapes.append(Disc(head[0], head[1], 11, hex_colour("#FFC857")))
        last = i == steps
        frames.append((render(width, height, shapes, matte), 50 if last else 5))
    return frames


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(folder, exist_ok=True)
    write_gif(os.path.join(folder, "zelvi_animation_logo.gif"), 320, 320, zelvi_frames())
    write_gif(os.path.join(folder, "splash-wayloom-transparent.gif"), 390, 844, pell_frames())


if __name__ == "__main__":
    main()
