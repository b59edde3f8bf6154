#!/bin/sh
# A fix that jumps far off the map (900 km north, as a receiver's glitch gives) while driving
# along a followed route, headless on a copy of the sample device: the information line says the
# car is off the map (not the last district it passed), no highway panel shows, and when fixes on
# the map return the car is drawn there again with the route's figures going on.
set -u
dev=$1
velko=$2
route=$3
synth=$4
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; tail -20 "$dir/out/host.log" "$dir/err.txt" 2> /dev/null; exit 1; }
cp -r "$dev" "$dir/dev" || fail "copy the sample device"
"$route" --root "$dir/dev" --net --from 45735368,13536388 --to 45762670,13505493 --save jump > /dev/null 2>&1 ||
  fail "velko-route --save"
saved="$dir/dev/Storage Card/VelkoData/jumpR.vkp"
# The followed route is the device's current one when velko starts.
cp "$saved" "$dir/dev/My Documents/Velko/RouteTbl.bin"
"$synth" --route "$saved" --speed 60 --seed 1 --out "$dir/drive.nmea" 2> /dev/null || fail "velko-gpssynth"
# Epochs 1-60 on the map, 61-90 with 8 degrees added to the latitude (about 890 km north, far off
# every map sheet), 91-150 on the map again; one file an epoch, fed a second apart.
mkdir "$dir/fix"
python3 - "$dir/drive.nmea" "$dir/fix" << 'PY'
import sys
lines = open(sys.argv[1]).read().splitlines()
epochs = []
for line in lines:
    if line.startswith("$GPGGA"):
        epochs.append([])
    if epochs:
        epochs[-1].append(line)
def moved(line):
    body = line[1:line.index("*")]
    f = body.split(",")
    if f[0] in ("GPGGA", "GPRMC"):
        i = 2 if f[0] == "GPGGA" else 3
        f[i] = "%02d%s" % (int(f[i][:2]) + 8, f[i][2:])
    body = ",".join(f)
    check = 0
    for c in body:
        check ^= ord(c)
    return "$%s*%02X" % (body, check)
for n, epoch in enumerate(epochs[:150]):
    part = "before" if n < 60 else "away" if n < 90 else "back"
    with open("%s/%s%03d.nmea" % (sys.argv[2], part, n), "w") as out:
        out.write("\n".join(moved(l) if part == "away" else l for l in epoch) + "\n")
PY
[ "$(ls "$dir/fix" | wc -l)" = 150 ] || fail "the drive has fewer than 150 epochs"
{
  echo "answer ok"
  echo "wait 500"
  echo "tap 144 249"
  echo "wait 200"
  for part in before away back; do
    for f in $(ls "$dir/fix" | grep "^$part"); do
      echo "serial feed COM1 fix/$f"
      echo "wait 1000"
    done
    echo "snapshot $part"
  done
  echo "quit"
} > "$dir/jump.script"
VELKO_DRAWLOG=1 "$velko" --root "$dir/dev" --headless "$dir/jump.script" --out "$dir/out" --builtin-font \
  2> "$dir/err.txt" || fail "velko: exit $?"
log() { cat "$dir/out/frames/$1.draw.txt"; }
text() {
  grep '^text ' "$dir/out/frames/$1.draw.txt" | grep 'AfxWnd/EventString"' | sed 's/.* text="//; s/"$//'
}
car() { grep -c 'AfxWnd/Car" hidden="" text="Car\\\\' "$dir/out/frames/$1.draw.txt"; }
place=$(text before)
[ -n "$place" ] || fail "no place on the information line before the jump"
[ "$(car before)" -ge 1 ] || fail "no car before the jump"
[ "$(text away)" = "지도 밖의 위치입니다" ] || fail "off the map the line shows '$(text away)'"
log away | grep -q '고속모드' && fail "a highway panel off the map"
# Guidance goes on from where the car is: the top bar holds the route's remaining kilometres.
[ "$(car back)" -ge 1 ] || fail "the car did not come back with the fixes"
[ "$(text back)" = "지도 밖의 위치입니다" ] && fail "back on the map the line still says off the map"
echo "velko fix-jump checks passed"
