#!/usr/bin/env python3
"""Reads a guided drive: what its frames' draw logs show and how far its receiver log goes.

  drive_check.py bar FRAME.png...
      for each frame one line: the top bar's distance to the goal as its digit images spell it
      (the large digits and the point, left to right, as far as they are not covered), followed
      by " km" when the unit's image is there too; "-" when the bar shows no distance
  drive_check.py message TEXT FRAME.png...
      for each frame one line: 1 when a text equal to TEXT is shown uncovered, else 0
  drive_check.py remaining LOG [--sphere]
      for each fix of a receiver log (NMEA, one $GPRMC a fix) one line: the metres still to
      drive from it to the last fix, along the fixes: measured as the road network measures its
      links (0.27654 m a 1/100 arc-second east, 0.30879 m north), or with --sphere on the earth's
      sphere from the fixes' latitudes
"""
import math
import re
import sys

RECORD = re.compile(r'^(\w+) (-?\d+),(-?\d+),(-?\d+),(-?\d+) .* owner="([^"]*)" hidden="([^"]*)" text="(.*)"$')


def records(frame):
    path = frame[:-4] + ".draw.txt" if frame.endswith(".png") else frame
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = RECORD.match(line.rstrip("\n"))
            if m:
                kind, x0, y0, x1, y1, owner, hidden, text = m.groups()
                out.append((kind, int(x0), int(y0), owner, hidden, text.replace("\\\\", "\\")))
    return out


def bar(frame):
    chars = []
    unit = False
    for kind, x0, _y0, owner, hidden, text in records(frame):
        if kind != "image" or not owner.endswith("/TrackBar") or hidden:
            continue
        if text.startswith("Digit\\큰숫자\\"):
            chars.append((x0, text[-1]))
        elif text == "Digit\\기호\\점":
            chars.append((x0, "."))
        elif text == "Digit\\기호\\km":
            unit = True
    if not chars:
        return "-"
    return "".join(c for _, c in sorted(chars)) + (" km" if unit else "")


def message(text, frame):
    return int(any(k == "text" and not hidden and t == text for k, _x, _y, _o, hidden, t in records(frame)))


def fixes(log):
    out = []
    with open(log, encoding="ascii", errors="replace") as f:
        for line in f:
            p = line.strip().split(",")
            if not p[0].endswith("RMC") or len(p) < 7 or p[2] != "A":
                continue
            lat = int(p[3][:2]) + float(p[3][2:]) / 60
            lon = int(p[5][:3]) + float(p[5][3:]) / 60
            out.append((lat, lon))
    return out


def network_metres(a, b):
    dx = (b[1] - a[1]) * 360000 * 0.27654
    dy = (b[0] - a[0]) * 360000 * 0.30879
    return math.hypot(dx, dy)


def metres(a, b):
    r = 6371008.8
    la1, lo1, la2, lo2 = map(math.radians, (a[0], a[1], b[0], b[1]))
    h = math.sin((la2 - la1) / 2) ** 2 + math.cos(la1) * math.cos(la2) * math.sin((lo2 - lo1) / 2) ** 2
    return 2 * r * math.asin(math.sqrt(h))


def remaining(log, sphere):
    pts = fixes(log)
    step = metres if sphere else network_metres
    left = [0.0] * len(pts)
    for i in range(len(pts) - 2, -1, -1):
        left[i] = left[i + 1] + step(pts[i], pts[i + 1])
    return left


def main(argv):
    if len(argv) >= 2 and argv[0] == "bar":
        for frame in argv[1:]:
            print(bar(frame))
    elif len(argv) >= 3 and argv[0] == "message":
        for frame in argv[2:]:
            print(message(argv[1], frame))
    elif len(argv) in (2, 3) and argv[0] == "remaining" and argv[2:] in ([], ["--sphere"]):
        for m in remaining(argv[1], argv[2:] == ["--sphere"]):
            print("%.0f" % m)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
