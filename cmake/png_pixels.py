#!/usr/bin/env python3
"""Compares two PNG pictures by their decoded pixels, not by their bytes.

  png_pixels.py A.png B.png

Two encoders (another zlib, another libpng, other filters) write the same pixels as different
bytes; this reads both pictures (8-bit grey, grey and alpha, RGB, RGBA or palette, not interlaced)
into RGBA rows with Python's own zlib and compares them. Prints `same` and exits 0 when every pixel
is the same; else says where the first difference lies (or why a picture could not be read) and
exits 1.
"""
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


class PngError(Exception):
    pass


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter(data, width, height, bpp):
    stride = width * bpp
    rows = []
    prev = bytearray(stride)
    at = 0
    for y in range(height):
        if at + 1 + stride > len(data):
            raise PngError(f"image data ends in row {y}")
        kind = data[at]
        row = bytearray(data[at + 1:at + 1 + stride])
        at += 1 + stride
        if kind == 1:
            for i in range(bpp, stride):
                row[i] = (row[i] + row[i - bpp]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                row[i] = (row[i] + prev[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = row[i - bpp] if i >= bpp else 0
                row[i] = (row[i] + ((left + prev[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                left = row[i - bpp] if i >= bpp else 0
                upleft = prev[i - bpp] if i >= bpp else 0
                row[i] = (row[i] + paeth(left, prev[i], upleft)) & 0xFF
        elif kind != 0:
            raise PngError(f"row {y} has filter type {kind}")
        rows.append(bytes(row))
        prev = row
    return rows


def read_rgba(path):
    """The picture's size and its rows as RGBA bytes."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(SIGNATURE):
        raise PngError("not a PNG file")
    at = len(SIGNATURE)
    header = None
    palette = b""
    alpha = b""
    idat = bytearray()
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if len(body) != length:
            raise PngError(f"chunk {kind!r} is cut short")
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            alpha = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    if header is None:
        raise PngError("no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in CHANNELS or interlace != 0:
        raise PngError(f"depth {depth}, colour type {colour}, interlace {interlace} is not read here")
    bpp = CHANNELS[colour]
    try:
        raw = zlib.decompress(bytes(idat))
    except zlib.error as e:
        raise PngError(f"image data: {e}")
    rows = []
    for row in unfilter(raw, width, height, bpp):
        out = bytearray()
        for x in range(width):
            px = row[x * bpp:(x + 1) * bpp]
            if colour == 0:
                out += bytes((px[0], px[0], px[0], 255))
            elif colour == 2:
                out += px + b"\xff"
            elif colour == 3:
                i = px[0]
                if 3 * i + 3 > len(palette):
                    raise PngError(f"palette index {i} outside the palette")
                out += palette[3 * i:3 * i + 3] + bytes((alpha[i] if i < len(alpha) else 255,))
            elif colour == 4:
                out += bytes((px[0], px[0], px[0], px[1]))
            else:
                out += px
        rows.append(bytes(out))
    return width, height, rows


def main(argv):
    if len(argv) != 3:
        print("usage: png_pixels.py A.png B.png", file=sys.stderr)
        return 2
    pictures = []
    for path in argv[1:]:
        try:
            pictures.append(read_rgba(path))
        except (OSError, PngError) as e:
            print(f"{path}: cannot be read: {e}")
            return 1
    (wa, ha, ra), (wb, hb, rb) = pictures
    if (wa, ha) != (wb, hb):
        print(f"the sizes differ: {wa}x{ha} and {wb}x{hb}")
        return 1
    for y in range(ha):
        if ra[y] != rb[y]:
            x = next(i for i in range(wa) if ra[y][4 * i:4 * i + 4] != rb[y][4 * i:4 * i + 4])
            differ = sum(1 for yy in range(ha) for i in range(wa) if ra[yy][4 * i:4 * i + 4] != rb[yy][4 * i:4 * i + 4])
            print(f"the pixels differ: first at x={x} y={y} ({ra[y][4 * x:4 * x + 4].hex()} and "
                  f"{rb[y][4 * x:4 * x + 4].hex()}), {differ} pixels in all")
            return 1
    print("same")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
