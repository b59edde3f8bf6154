#!/usr/bin/env python3
"""Helpers for the window test: the X screen captured with xwd, read back as velko's 240 x 320 screen.

  window_check.py shot XWD PNG SCALE         the screen of a root capture whose window stands at
                                             the top left, SCALE X pixels a screen pixel (one
                                             sample from each block), written as PNG
  window_check.py count PNG X0 Y0 X1 Y1 R G B   pixels of that colour inside the rectangle
                                             (right and bottom exclusive)
  window_check.py differ PNG PNG X0 Y0 X1 Y1    pixels that differ inside the rectangle
  window_check.py keyed PNG...                 each picture that holds pixels of the skin's key
                                             colour (255, 0, 255), with how many: "PNG N"
  window_check.py shifted PNG PNG X0 Y0 X1 Y1 DX DY
                                             per cent of the rectangle's pixels of the second
                                             frame that show the first frame's pixel DX, DY away
                                             (second(x, y) == first(x - DX, y - DY))
"""
import struct
import sys
import zlib

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from story_check import pixels  # noqa: E402


def read_xwd(path):
    """Width, height and a function giving (r, g, b) at (x, y) of an X window dump (ZPixmap, 24 or
    32 bits a pixel, either byte order)."""
    data = open(path, "rb").read()
    fields = struct.unpack_from(">25I", data, 0)
    header_size, _, pixmap_format, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask, ncolors = fields[14], fields[15], fields[16], fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise SystemExit("%s: not a 24 or 32 bit ZPixmap dump" % path)
    at = header_size + 12 * ncolors
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def shift(mask):
        s = 0
        while mask and not mask & 1:
            mask >>= 1
            s += 1
        return s

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)

    def rgb(x, y):
        o = at + y * bytes_per_line + x * step
        v = int.from_bytes(data[o:o + step], order)
        return (v & red_mask) >> rs, (v & green_mask) >> gs, (v & blue_mask) >> bs

    return width, height, rgb


def screen_rows(xwd, scale):
    """The 240 x 320 screen of a root dump as 320 rows of RGB bytes: one sample (the middle of
    each SCALE x SCALE block) from a window at the dump's top left."""
    data = open(xwd, "rb").read()
    fields = struct.unpack_from(">25I", data, 0)
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks, ncolors = fields[14:17], fields[19]
    if width < 240 * scale or height < 320 * scale:
        raise SystemExit("%s: %d x %d is smaller than the window" % (xwd, width, height))
    half = scale // 2
    if bits_per_pixel == 32 and byte_order == 0 and masks == (0xFF0000, 0xFF00, 0xFF):
        # The usual layout (B, G, R, X): whole rows sliced at once.
        at = header_size + 12 * ncolors
        step = 4 * scale
        rows = []
        for y in range(320):
            o = at + (y * scale + half) * bytes_per_line + 4 * half
            line = data[o:o + step * 240]
            out = bytearray(720)
            out[0::3] = line[2::step]
            out[1::3] = line[1::step]
            out[2::3] = line[0::step]
            rows.append(bytes(out))
        return rows
    _, _, rgb = read_xwd(xwd)
    return [bytes(c for x in range(240) for c in rgb(x * scale + half, y * scale + half)) for y in range(320)]


def read_png(path):
    """Rows of RGB bytes of a PNG this script wrote (filter 0 on every row); others through
    story_check's general reader."""
    data = open(path, "rb").read()
    width, height = struct.unpack_from(">II", data, 16)
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        if kind == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = 3 * width + 1
    if data[25] == 2 and all(raw[y * stride] == 0 for y in range(height)):
        return [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]
    return [bytes(c for px in row for c in px) for row in pixels(path)]


def write_png(path, rows):
    height, width = len(rows), len(rows[0]) // 3
    raw = b"".join(b"\0" + row for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def shot(xwd, png, scale):
    write_png(png, screen_rows(xwd, scale))


def box(args):
    return [int(a) for a in args[:4]]


def main(argv):
    cmd = argv[1]
    if cmd == "shot":
        shot(argv[2], argv[3], int(argv[4]))
    elif cmd == "count":
        rows = read_png(argv[2])
        x0, y0, x1, y1 = box(argv[3:7])
        colour = bytes(int(a) for a in argv[7:10])
        print(sum(1 for y in range(y0, y1) for x in range(x0, x1) if rows[y][3 * x:3 * x + 3] == colour))
    elif cmd == "differ":
        a, b = read_png(argv[2]), read_png(argv[3])
        x0, y0, x1, y1 = box(argv[4:8])
        print(sum(1 for y in range(y0, y1) for x in range(x0, x1) if a[y][3 * x:3 * x + 3] != b[y][3 * x:3 * x + 3]))
    elif cmd == "keyed":
        key = bytes((255, 0, 255))
        for path in argv[2:]:
            n = 0
            for row in read_png(path):
                at = row.find(key)
                while at >= 0:
                    n += at % 3 == 0
                    at = row.find(key, at + 1)
            if n:
                print(path, n)
    elif cmd == "shifted":
        a, b = read_png(argv[2]), read_png(argv[3])
        x0, y0, x1, y1 = box(argv[4:8])
        dx, dy = int(argv[8]), int(argv[9])
        same = sum(1 for y in range(y0, y1) for x in range(x0, x1)
                   if b[y][3 * x:3 * x + 3] == a[y - dy][3 * (x - dx):3 * (x - dx) + 3])
        print(100 * same // ((x1 - x0) * (y1 - y0)))
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
