#!/usr/bin/env python3
"""Reads what the guidance displays of frames show, with the skin's own images as templates.

An image lies at a place of a frame when all its pixels but those of the colour of its top-left
pixel (which the skin draws transparent) are there, pixel for pixel.

  guidance_check.py read X0 Y0 X1 Y1 CHAR=IMAGE.png... -- FRAME.png...
      for each frame one line: the characters whose images lie inside the rectangle, left to
      right (overlapping finds keep the image with the most pixels); "-" when none
  guidance_check.py find X0 Y0 X1 Y1 IMAGE.png... -- FRAME.png...
      for each frame one line: the index (from 0) of the first image that lies inside the
      rectangle, or -1
  guidance_check.py prompt VOICE_DIR ID,ID...
      the hash of a prompt assembled from clip ids as the voice player does (story_check.py)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from story_check import assemble, pixels  # noqa: E402


def template(path):
    rows = pixels(path)
    key = rows[0][0]
    solid = [(x, y, c) for y, row in enumerate(rows) for x, c in enumerate(row) if c != key]
    return len(rows[0]), len(rows), solid


def places(frame, tpl, x0, y0, x1, y1):
    width, height, solid = tpl
    if not solid:
        return []
    tx0, ty0, c0 = solid[0]
    found = []
    for y in range(y0, min(y1, len(frame)) - height + 1):
        for x in range(x0, min(x1, len(frame[0])) - width + 1):
            if frame[y + ty0][x + tx0] == c0 and all(frame[y + ty][x + tx] == c for tx, ty, c in solid):
                found.append((x, y))
    return found


def read(frame, box, chars):
    hits = []
    for char, tpl in chars:
        for x, y in places(frame, tpl, *box):
            hits.append((x, tpl[0], len(tpl[2]), char))
    # A glyph whose pixels are a part of another's also lies inside it: the larger one wins.
    hits.sort(key=lambda h: -h[2])
    kept = []
    for h in hits:
        if all(h[0] + h[1] <= k[0] or k[0] + k[1] <= h[0] for k in kept):
            kept.append(h)
    kept.sort()
    return "".join(h[3] for h in kept) or "-"


def main(argv):
    if len(argv) >= 3 and argv[1] == "prompt":
        print(assemble(argv[2], argv[3].split(",")))
        return 0
    if len(argv) < 8 or argv[1] not in ("read", "find") or "--" not in argv:
        print(__doc__)
        return 2
    box = tuple(map(int, argv[2:6]))
    split = argv.index("--")
    images, frames = argv[6:split], argv[split + 1:]
    if argv[1] == "read":
        chars = [(a.split("=", 1)[0], template(a.split("=", 1)[1])) for a in images]
        for f in frames:
            print(read(pixels(f), box, chars))
    else:
        tpls = [template(p) for p in images]
        for f in frames:
            frame = pixels(f)
            print(next((i for i, t in enumerate(tpls) if places(frame, t, *box)), -1))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
