#!/bin/sh
# The map's labels stay apart as the map turns with the car: the city drive from 서구청 to 북구청
# fed into COM1 of a copy of the sample device, headless, in the sample's own view (bird's-eye,
# level 11, the map turning with the car), one fix a second at 40 km/h with a frame after every
# second: its first 130 fixes past 수계사거리 and the restaurants south of it, and 50 fixes where it
# meets the national road 43 near its end. velko-drawcheck finds no two map texts over one another
# in any frame (a label under the car or a button is another matter and not held here).
#   velko_map_labels_drive_test.sh DEVICE VELKO GPSSYNTH ROUTE DRAWCHECK
set -u
dev=$1
velko=$2
synth=$3
route=$4
check=$5
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; tail -20 "$dir/err.txt" 2> /dev/null; exit 1; }

# 서구청 and 북구청 in map units (their landmarks' points).
cp -r "$dev" "$dir/plan" || fail "copy the sample device"
saved="$dir/plan/Storage Card/VelkoData"
"$route" --root "$dir/plan" --from 199670,532106 --to 202785,536986 --save city > "$dir/route.txt" 2> /dev/null ||
  fail "velko-route"
grep -q '^result=0 length=9[0-9][0-9][0-9] ' "$dir/route.txt" || fail "the route: $(head -1 "$dir/route.txt")"
"$synth" --route "$saved/cityR.vkp" --speed 40 --seed 3 --out "$dir/drive.nmea" 2> /dev/null || fail "velko-gpssynth"
cp -r "$dev" "$dir/dev" || fail "copy the sample device"
mkdir "$dir/fix"
awk -v out="$dir/fix" '/^\$GPGGA/ { n++ } { print > sprintf("%s/%04d.nmea", out, n) }' "$dir/drive.nmea"
[ -f "$dir/fix/0700.nmea" ] || fail "a drive of fewer than 700 fixes"
{
  echo "clock 2024-06-15 11:58"
  echo "wait 500"
  echo "tap 144 249" # the start-up warning's "확인"
  echo "wait 300"
  for n in $(seq 1 130) $(seq 630 680); do
    echo "serial feed COM1 fix/$(printf %04d "$n").nmea"
    echo "wait 1000"
    [ $((n % 2)) = 0 ] && echo "snapshot f$((1000 + n))"
  done
  echo "quit"
} > "$dir/drive.script"
VELKO_DRAWLOG=1 "$velko" --root "$dir/dev" --headless "$dir/drive.script" --out "$dir/out" --no-audio \
  2> "$dir/err.txt" || fail "velko ended with $?"
frames=$(find "$dir/out/frames" -name 'f1*.png' | wc -l)
[ "$frames" = 91 ] || fail "$frames frames"
# shellcheck disable=SC2046
"$check" $(find "$dir/out/frames" -name 'f1*.png' | sort) > "$dir/findings.txt"
grep -q "^frames=$frames " "$dir/findings.txt" || fail "not every frame checked: $(tail -1 "$dir/findings.txt")"
if grep -q '^finding .* check=overlap ' "$dir/findings.txt"; then
  grep '^finding .* check=overlap ' "$dir/findings.txt" | head -5
  fail "map texts over one another"
fi
echo "labels apart on the city drive: $frames frames"
