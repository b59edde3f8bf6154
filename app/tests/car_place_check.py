#!/usr/bin/env python3
"""Where the car mark stands on a map the user moved away from the car, against where the car is.

  car_place_check.py frames MATCH SHOTS CENTRE SCALE flat
  car_place_check.py frames MATCH SHOTS CENTRE DISTANCE bird HEADING
      SHOTS: lines "DRAWLOG FIX", the draw log of a frame taken after fix number FIX (from 1). The
      car mark is read from each draw log; the mark of each frame must stand where the car is at
      its fix. Prints a line a frame.
  car_place_check.py window MATCH CENTRE SCALE flat IMAGE.png... -- SHOT.png...
  car_place_check.py window MATCH CENTRE DISTANCE bird HEADING IMAGE.png... -- SHOT.png...
      screens of the program's window, taken in this order while the fixes came: the car mark is
      found by its images (the skin's pictures, north up the car of each heading, bird's-eye the
      smaller piece of the two-piece car), and must stand where the car is at one of the fixes,
      the fixes not going back from shot to shot, and at three fixes at least. Prints a line a shot.
  car_place_check.py ground CENTRE SCALE flat X Y
  car_place_check.py ground CENTRE DISTANCE bird HEADING X Y
      prints "GX,GY": the place on the ground (whole map units) under the screen point X, Y of the
      map centred on CENTRE, where a tap on that point centres the map.

MATCH: velko-gpsmatch's lines, one a fix in the order fed (cx, cy: the car as the program's map
draws it, network units). CENTRE: "X,Y", the moved map's centre in map units. flat: north up,
SCALE the map's pixels a map unit. bird: the bird's-eye view looking along HEADING (degrees from
north), DISTANCE its viewing distance in map units.

North up the car image (32 x 32) is centred on the car's place and its direction circle (50 x 50)
too; bird's-eye the two-piece car's larger piece stands 22 left of and 13 above the car's place,
its smaller one 12 left and 7 above. The car's place on the moved map is worked out here on its
own: network units to map units (the map's origin 125 deg E, 33 deg 5' N is network (45000000,
11910000); a map unit is 3.75 network units east and 3 north), then
  flat: the centre in the middle of the 240 x 320 map, east to the right, north up; within 2 pixels
        along either axis;
  bird: the screen point taken back to the ground through the camera (tilted 12 degrees down, half
        the field of view 13 degrees, three halves wider than high, the map's centre half the half
        height below the middle), which must land within two pixels' worth of ground of the car.
North up a car beyond the screen has no mark. Exit 1 when a mark stands elsewhere.
"""
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from guidance_check import places as image_places, template  # noqa: E402
from story_check import pixels  # noqa: E402

W, H = 240, 320
COS12, SIN12 = math.cos(math.radians(12)), math.sin(math.radians(12))
FOCAL = (H // 2) * (1 / math.tan(math.radians(13)))
ASPECT = 1.5
RATIO_Y = 0.5


def drawn_places(path):
    out = []
    for line in open(path):
        v = dict(kv.split("=", 1) for kv in line.split() if "=" in kv)
        if "cx" in v:
            out.append((int(v["cx"]), int(v["cy"])))
    return out


def to_map(net):
    return int((net[0] - 45000000) / 3.75), int((net[1] - 11910000) / 3)


class Flat:
    def __init__(self, centre, scale):
        self.centre, self.scale = centre, scale

    def off(self, mark, place):
        """Pixels from the mark to the car's place on the screen, along the axis where it is
        farther, and the tolerance: the program places the mark at whole pixels from whole map
        units (a unit is some 0.6 pixels at street level), this conversion keeps its own."""
        ex, ey = self.expected(place)
        return max(abs(mark[0] - ex), abs(mark[1] - ey)), 2.0

    def expected(self, place):
        return (W // 2 + (place[0] - self.centre[0]) * self.scale,
                H // 2 - (place[1] - self.centre[1]) * self.scale)

    def ground(self, x, y):
        return (self.centre[0] + (x - W // 2) / self.scale, self.centre[1] - (y - H // 2) / self.scale)


class Bird:
    """The ground point under a screen point, for a bird's-eye map centred on the centre."""

    def __init__(self, centre, distance, heading):
        rotation = math.pi / 2 - math.radians(heading)
        self.c, self.s = math.cos(rotation), math.sin(rotation)
        self.d = distance
        v = -(H / 2) * RATIO_Y
        cam_x = self.c * FOCAL * COS12 + self.c * v * SIN12
        cam_y = (v * SIN12 + FOCAL * COS12) * self.s
        cam_z = v * COS12 - FOCAL * SIN12
        self.ox = math.trunc(cam_x / cam_z * distance + centre[0])
        self.oy = math.trunc(cam_y / cam_z * distance + centre[1])

    def ground(self, x, y):
        a = H // 2 - y
        b = (W // 2 - x) * ASPECT * H / W
        den = a * COS12 - FOCAL * SIN12
        gy = self.oy - ((a * SIN12 + FOCAL * COS12) * self.s + b * self.c) / den * self.d
        gx = self.ox - (self.c * FOCAL * COS12 - self.s * b + self.c * a * SIN12) / den * self.d
        return gx, gy

    def off(self, mark, place):
        """Map units from the ground under the mark to the car's place, and the tolerance: two
        pixels' worth of ground there."""
        g = self.ground(*mark)
        gx, gy = self.ground(mark[0] + 1, mark[1]), self.ground(mark[0], mark[1] + 1)
        pixel = max(math.hypot(gx[0] - g[0], gx[1] - g[1]), math.hypot(gy[0] - g[0], gy[1] - g[1]))
        return math.hypot(g[0] - place[0], g[1] - place[1]), 2 * pixel


def marks(drawlog):
    """The car mark's centre and the circle's centre, (x, y) or None, from a frame's draw log."""
    car = circle = None
    for line in open(drawlog, encoding="utf-8"):
        m = re.match(r'image (-?\d+),(-?\d+),-?\d+,-?\d+ (-?\d+),(-?\d+),(-?\d+),(-?\d+) .*'
                     r'owner="[^"]*/Car" hidden="[^"]*" text="Car\\\\(car|circle|bcar1)\d*"', line)
        if not m:
            continue
        left, top, right, bottom = (int(g) for g in m.groups()[2:6])
        if right <= left or bottom <= top:
            continue  # nothing of it on the screen
        box_left, box_top, kind = int(m.group(1)), int(m.group(2)), m.group(7)
        if kind == "car":
            car = (box_left + 16, box_top + 16)
        elif kind == "bcar1":
            car = (box_left + 22, box_top + 13)
        else:
            circle = (box_left + 25, box_top + 25)
    return car, circle


def frames(places, view, shots):
    bad = 0
    for line in open(shots):
        drawlog, fix = line.split()
        place = to_map(places[int(fix) - 1])
        car, circle = marks(drawlog)
        name = os.path.basename(drawlog)
        if car is None:
            # Only north up is a car beyond the screen looked for.
            ok = isinstance(view, Flat) and not (-16 < view.expected(place)[0] < W + 16 and
                                                 -16 < view.expected(place)[1] < H + 16)
            print("%s fix %s: no mark %s" % (name, fix, "ok" if ok else "FAIL"))
        else:
            off, limit = view.off(car, place)
            ok = off <= limit and (circle is None or circle == car)
            print("%s fix %s: the mark at %d,%d (circle %s), the car %d,%d: %.1f off (at most %.1f) %s"
                  % (name, fix, car[0], car[1], circle, place[0], place[1], off, limit, "ok" if ok else "FAIL"))
        bad += 0 if ok else 1
    return bad


def window(places, view, images, shots, bird):
    # The smaller piece of the bird's-eye car stands 12 left of and 7 above its place.
    centre = (12, 7) if bird else (16, 16)
    tpls = [template(p) for p in images]
    bad, last, seen = 0, 0, set()
    for shot in shots:
        frame = pixels(shot)
        found = next((p for t in tpls for p in image_places(frame, t, 0, 0, W, H)), None)
        name = os.path.basename(shot)
        if found is None:
            print("%s: no car mark FAIL" % name)
            bad += 1
            continue
        mark = (found[0] + centre[0], found[1] + centre[1])
        best = min(range(last, len(places)), key=lambda i: view.off(mark, to_map(places[i]))[0])
        off, limit = view.off(mark, to_map(places[best]))
        ok = off <= limit
        print("%s: the mark at %d,%d, the car at fix %d: %.1f off (at most %.1f) %s"
              % (name, mark[0], mark[1], best + 1, off, limit, "ok" if ok else "FAIL"))
        if ok:
            last = best
            seen.add(best)
        else:
            bad += 1
    if len(seen) < 3:
        print("the mark stood at %d fixes' places only FAIL" % len(seen))
        bad += 1
    return bad


def main(argv):
    what, args = argv[1], argv[2:]
    places = drawn_places(args.pop(0)) if what != "ground" else None
    shots = args.pop(0) if what == "frames" else None
    centre = tuple(int(v) for v in args.pop(0).split(","))
    scale = float(args.pop(0))
    bird = args.pop(0) == "bird"
    view = Bird(centre, scale, float(args.pop(0))) if bird else Flat(centre, scale)
    if what == "ground":
        gx, gy = view.ground(int(args[0]), int(args[1]))
        print("%d,%d" % (round(gx), round(gy)))
        return 0
    if what == "frames":
        bad = frames(places, view, shots)
    else:
        split = args.index("--")
        bad = window(places, view, args[:split], args[split + 1:], bird)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
