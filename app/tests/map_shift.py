#!/usr/bin/env python3
"""How far the map moved under a driving car, against how far the car drove.

  map_shift.py LOG FRAMES STEP FIRST LAST SEARCH METRES PIXELS [STRIDE]
      LOG: the receiver log fed one fix a frame (NMEA, one $GPRMC a fix); FRAMES: the frames
      f<1000 + n>.png, taken after fix n. For n = FIRST, FIRST + STRIDE (default STEP), ... as
      long as n + STEP is at most LAST: the shift
      of the map between the frames of fix n and fix n + STEP (the offset, within SEARCH pixels,
      at which a grid of samples in the middle of the first frame best matches the second),
      read through the scale bar (PIXELS between its ticks are METRES), over the great-circle
      distance between the two fixes. Prints each step and, last, the ratio of the metres the
      bar reads to the metres driven, summed over the steps that match (a shift within 25% of
      the drive's; a step over blocks that look alike may match at another offset), or 0 when
      fewer than half of them do.
"""
import math
import sys

from story_check import pixels


def fixes(log):
    out = []
    for line in open(log):
        if line.startswith("$GPRMC"):
            f = line.split(",")
            lat = int(f[3][:2]) + float(f[3][2:]) / 60
            lon = int(f[5][:3]) + float(f[5][3:]) / 60
            out.append((lon, lat))
    return out


def great_circle(a, b):
    p1, p2, dl = math.radians(a[1]), math.radians(b[1]), math.radians(b[0] - a[0])
    h = math.sin((p2 - p1) / 2) ** 2 + math.cos(p1) * math.cos(p2) * math.sin(dl / 2) ** 2
    return 2 * 6371008.8 * math.asin(math.sqrt(h))


def shift(a, b, search):
    samples = [(x, y) for y in range(70, 230, 4) for x in range(50, 190, 4)]
    best = None
    for dy in range(-search, search + 1):
        for dx in range(-search, search + 1):
            s = 0
            for x, y in samples:
                s += abs(a[y][x] - b[y + dy][x + dx])
                if best and s >= best[0]:
                    break
            if not best or s < best[0]:
                best = (s, dx, dy)
    return best[1], best[2]


def main(argv):
    log, frames, step, first, last, search, metres, px = argv[1:9]
    step, first, last, search = int(step), int(first), int(last), int(search)
    stride = int(argv[9]) if len(argv) > 9 else step
    scale = float(metres) / float(px)
    fix = fixes(log)
    gray = lambda n: [[sum(p) for p in row] for row in pixels("%s/f%d.png" % (frames, 1000 + n))]
    steps = []
    for n in range(first, last - step + 1, stride):
        dx, dy = shift(gray(n), gray(n + step), search)
        driven = great_circle(fix[n - 1], fix[n - 1 + step])
        said = math.hypot(dx, dy) * scale
        steps.append((said, driven))
        print("fix %d..%d: map moved %d,%d px = %.1f m by the bar, driven %.1f m" % (n, n + step, dx, dy, said, driven))
    kept = [(said, driven) for said, driven in steps if 0.75 <= said / driven <= 1.25]
    ratio = sum(s for s, _ in kept) / sum(d for _, d in kept) if 2 * len(kept) >= len(steps) else 0
    print("%.3f" % ratio)


if __name__ == "__main__":
    main(sys.argv)
