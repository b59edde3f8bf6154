#!/bin/sh
# The sample device's scale bars measure on the ground what they say: for every level in use, the
# bar image the main screen shows at that level, its end ticks' span in pixels times the true
# ground of a pixel at the level is within 3% of the bar's distance.
# The true ground of a pixel is worked out here on its own: the level table's view width (map
# units across the 240-pixel screen), a map unit along x is 3.75 network units (network x = map x
# * 4.5 / 1.2), a network unit is 1/100 arc-second, and the great-circle distance on the mean
# earth (radius 6,371,008.8 m) between the city centre and a point 1,000 pixels east of it.
set -eu
device=$1
shot=$2
manifest=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; cat "$dir/out.txt" 2> /dev/null || true; exit 1; }

level_bin="$device/Storage Card/MapData/level.bin"
[ -s "$level_bin" ] || fail "no level table in $device"

# The image the main screen's bar shows at each level: 1 and 2 the first, 3 the second, 4 and 5
# the third, 6 to 11 the fourth to the ninth.
for i in 1 2 3 4 5 6 7 8 9; do
  "$shot" --root "$device" --image "DistBar\\$i" --out "$dir/bar$i.png" > "$dir/out.txt" 2>&1 ||
    fail "DistBar\\$i not in the skin"
done

python3 - "$level_bin" "$manifest" "$dir" "$(dirname "$0")/../../app/tests" << 'PY' || fail "the scale bars"
import math, struct, sys
sys.path.insert(0, sys.argv[4])
from story_check import pixels

table = open(sys.argv[1], "rb").read()
assert len(table) == 16 * 12, len(table)
labels = {}
for line in open(sys.argv[2], encoding="utf-8"):
    if line.startswith("DistBar\\"):
        f = line.strip().split("|")
        labels[int(f[0].split("\\")[1])] = f[3]

def metres(label):
    return int(label[:-2]) * 1000 if label.endswith("km") else int(label[:-1])

def great_circle(lon1, lat1, lon2, lat2):
    p1, p2, dl = math.radians(lat1), math.radians(lat2), math.radians(lon2 - lon1)
    h = math.sin((p2 - p1) / 2) ** 2 + math.cos(p1) * math.cos(p2) * math.sin(dl / 2) ** 2
    return 2 * 6371008.8 * math.asin(math.sqrt(h))

def image_of(level):
    return {1: 1, 2: 1, 3: 2, 4: 3, 5: 3}.get(level, level - 2)

cx, cy = 45761786, 13504989  # the city centre, network units
bad, used = [], 0
for level in range(1, 12):
    flag, width = table[(level - 1) * 12], struct.unpack_from("<I", table, (level - 1) * 12 + 4)[0]
    if not flag:
        continue
    used += 1
    net_per_pixel = width / 240 * 3.75
    ground = great_circle(cx / 360000, cy / 360000, (cx + 1000 * net_per_pixel) / 360000, cy / 360000) / 1000
    n = image_of(level)
    rows = pixels("%s/bar%d.png" % (sys.argv[3], n))
    h, w = len(rows), len(rows[0])
    ink = rows[h - 3][w // 2]  # the bar's middle
    # The ticks stand in the rows above the bar, below the distance's text.
    cols = [x for x in range(w) if rows[h - 4][x] == ink]
    runs = [c for i, c in enumerate(cols) if i == 0 or cols[i - 1] != c - 1]
    if len(runs) != 2:
        bad.append("level %d (DistBar\\%d): %d ticks" % (level, n, len(runs)))
        continue
    span = cols[-1] - cols[0] + 1
    if any(rows[h - 3][x] != ink for x in range(cols[0], cols[-1] + 1)):
        bad.append("level %d: the bar is broken between its ticks" % level)
    shown, said = span * ground, metres(labels[n])
    print("level %d DistBar\\%d %s: %d px x %.3f m = %.1f m" % (level, n, labels[n], span, ground, shown))
    if abs(shown - said) > 0.03 * said:
        bad.append("level %d: %s measures %.1f m" % (level, labels[n], shown))
assert used >= 9, used
if bad:
    print("\n".join(bad))
    sys.exit(1)
PY
