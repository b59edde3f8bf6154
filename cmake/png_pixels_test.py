#!/usr/bin/env python3
"""png_pixels.py tells pictures apart by their pixels alone: the same pixels written with other
filters, compression or colour type are the same picture; one pixel or the size changed is not,
and a file that is no PNG is said.

  png_pixels_test.py PNG_PIXELS_PY
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def encode(pixels, colour=2, filt=0, level=9, split=0):
    """pixels: rows of (r, g, b) tuples; colour 2 writes RGB, 6 RGBA (opaque), 0 grey (r only),
    3 a palette of the colours used; filt 0 none, 1 sub, 2 up; split: IDAT chunk size (0: one)."""
    height, width = len(pixels), len(pixels[0])
    palette = sorted({p for row in pixels for p in row})
    raw = bytearray()
    prev = None
    for row in pixels:
        if colour == 2:
            line = bytes(c for p in row for c in p)
        elif colour == 6:
            line = bytes(c for p in row for c in p + (255,))
        elif colour == 0:
            line = bytes(p[0] for p in row)
        else:
            line = bytes(palette.index(p) for p in row)
        bpp = {0: 1, 2: 3, 3: 1, 6: 4}[colour]
        if filt == 1:
            out = bytes((line[i] - (line[i - bpp] if i >= bpp else 0)) & 0xFF for i in range(len(line)))
        elif filt == 2:
            out = bytes((line[i] - (prev[i] if prev else 0)) & 0xFF for i in range(len(line)))
        else:
            out = line
        raw += bytes((filt,)) + out
        prev = line
    data = zlib.compress(bytes(raw), level)
    pieces = [data[i:i + split] for i in range(0, len(data), split)] if split else [data]
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0))
    if colour == 3:
        png += chunk(b"PLTE", bytes(c for p in palette for c in p))
    for piece in pieces:
        png += chunk(b"IDAT", piece)
    return png + chunk(b"IEND", b"")


def picture(width=7, height=5, grey=False, change=None):
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            v = (x * 37 + y * 11) % 256
            row.append((v, v, v) if grey else (v, (v * 3) % 256, 255 - v))
        rows.append(row)
    if change:
        x, y, p = change
        rows[y][x] = p
    return rows


def main():
    tool = sys.argv[1]
    base = encode(picture())
    grey = encode(picture(grey=True), colour=0)
    cases = [
        # (name, first PNG bytes, second PNG bytes, expected exit code, expected words)
        ("other filter and compression", base, encode(picture(), filt=1, level=1), 0, "same"),
        ("up filter, image data in pieces", base, encode(picture(), filt=2, split=10), 0, "same"),
        ("RGB beside opaque RGBA", base, encode(picture(), colour=6), 0, "same"),
        ("RGB beside a palette picture", base, encode(picture(), colour=3), 0, "same"),
        ("grey beside RGB of the same greys", grey, encode(picture(grey=True)), 0, "same"),
        ("one pixel changed", base, encode(picture(change=(4, 3, (1, 2, 3)))), 1, "first at x=4 y=3"),
        ("another size", base, encode(picture(width=6)), 1, "sizes differ: 7x5 and 6x5"),
        ("no PNG", base, b"GIF89a....", 1, "not a PNG file"),
        ("image data cut short", base, base[:60] + base[-12:], 1, "cannot be read"),
    ]
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for name, a, b, code, words in cases:
            pa, pb = os.path.join(tmp, "a.png"), os.path.join(tmp, "b.png")
            with open(pa, "wb") as f:
                f.write(a)
            with open(pb, "wb") as f:
                f.write(b)
            run = subprocess.run([sys.executable, tool, pa, pb], capture_output=True, text=True)
            if run.returncode != code or words not in run.stdout:
                print(f"FAIL {name}: exit {run.returncode} (wanted {code}), said {run.stdout.strip()!r} "
                      f"(wanted {words!r}) {run.stderr.strip()}")
                failed += 1
    if failed:
        return 1
    print(f"png_pixels.py told every pair apart by its pixels")
    return 0


if __name__ == "__main__":
    sys.exit(main())
