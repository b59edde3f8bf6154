#!/usr/bin/env python3
"""The program's window as a person sees it, read from the X server's screen.

  window_screen.py wait|gone REF.png X0,Y0,X1,Y1 SECONDS --window X,Y --scale S --save OUT.png
      captures the screen (xwd -root) until the window's pixels in the box (screen pixels of the
      program, X1 and Y1 excluded) equal those of REF.png there ("wait") or no longer all do
      ("gone"), at most SECONDS; exit 0 when they do, 1 when time ran out. The last capture,
      scaled back to the program's screen, goes to OUT.png either way.

The window shows each screen pixel as an S x S block from (X, Y) of the X screen. Only the
standard library is used: the XWD dump and the PNG files are read and written here.
"""
import struct
import subprocess
import sys
import time
import zlib


def read_xwd(data):
    """(width, height, pixel(x, y) -> (r, g, b)) of an XWD dump of a true-colour screen."""
    fields = struct.unpack(">25I", data[:100])
    header_size, version, fmt, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    if version != 7 or fmt != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("unexpected XWD dump (version %d, format %d, %d bits)" % (version, fmt, bits_per_pixel))
    pixels = data[header_size + 12 * ncolors:]
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"
    shifts = [(m & -m).bit_length() - 1 for m in masks]

    def pixel(x, y):
        at = y * bytes_per_line + x * step
        value = int.from_bytes(pixels[at:at + step], order)
        return tuple((value & m) >> s for m, s in zip(masks, shifts))

    return width, height, pixel


def read_png(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, bit_depth, colour = struct.unpack(">IIBB", body[:10])
            if bit_depth != 8 or colour not in (2, 6) or body[12] != 0:
                raise ValueError(path + ": only 8-bit RGB(A) PNGs without interlacing")
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def capture(origin, scale, width, height):
    """The program's screen as the window shows it now (rows of (r, g, b))."""
    dump = subprocess.run(["xwd", "-root", "-silent"], check=True, capture_output=True).stdout
    screen_w, screen_h, pixel = read_xwd(dump)
    ox, oy = origin
    if ox + width * scale > screen_w or oy + height * scale > screen_h:
        raise ValueError("the window lies outside the X screen")
    return [[pixel(ox + x * scale, oy + y * scale) for x in range(width)] for y in range(height)]


def main(argv):
    if len(argv) != 10 or argv[0] not in ("wait", "gone") or argv[4] != "--window" or argv[6] != "--scale" or argv[8] != "--save":
        sys.stderr.write(__doc__)
        return 2
    ref_w, ref_h, ref = read_png(argv[1])
    x0, y0, x1, y1 = (int(v) for v in argv[2].split(","))
    deadline = time.monotonic() + float(argv[3])
    origin = tuple(int(v) for v in argv[5].split(","))
    scale = int(argv[7])
    while True:
        shot = capture(origin, scale, ref_w, ref_h)
        differ = sum(1 for y in range(y0, y1) for x in range(x0, x1) if shot[y][x] != ref[y][x])
        done = differ == 0 if argv[0] == "wait" else differ > 0
        if done or time.monotonic() > deadline:
            write_png(argv[9], shot)
            if not done:
                print("%d pixels of %s differ in %s" % (differ, argv[1], argv[2]))
            return 0 if done else 1
        time.sleep(0.2)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
