#!/bin/sh
# The scale bar against a drive: headless, north up, a drive through the city at 60 km/h, one fix
# a second and a frame after each; the first part at level 11 (the 50m bar), then three levels
# out to level 8 (the 500m bar). Between frames the map moves under the car by the way it drove:
# that shift, read through the bar shown (its distance over its ticks' span), is within 3% of the
# great-circle distance between the fixes (summed over the steps whose shift is found; see
# map_shift.py).
#   velko_scale_bar_drive_test.sh DEVICE VELKO ROUTE GPSSYNTH
set -u
dev=$1
velko=$2
route=$3
synth=$4
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; tail -20 "$dir/err.txt" 2> /dev/null; exit 1; }

cp -r "$dev" "$dir/dev" || fail "copy the sample device"
saved="$dir/dev/Storage Card/VelkoData"
# From north-west of 가람시청 through the city's streets to it (2.3 km).
"$route" --root "$dir/dev" --net --from 45762100,13500525 --to 45763755,13506271 --save drive > /dev/null 2>&1 ||
  fail "velko-route"
"$synth" --route "$saved/driveR.vkp" --speed 60 --seed 1 --out "$dir/drive.nmea" 2> /dev/null || fail "velko-gpssynth"
mkdir "$dir/fix"
awk -v out="$dir/fix" '/^\$GPGGA/ { n++ } { print > sprintf("%s/%04d.nmea", out, n) }' "$dir/drive.nmea"
[ "$(ls "$dir/fix" | wc -l)" -ge 120 ] || fail "a short drive"
{
  echo "clock 2024-06-15 11:58"
  echo "wait 500"
  echo "tap 144 249" # the start-up warning's "확인"
  echo "wait 300"
  echo "tap 18 52" # the compass: north up
  echo "wait 300"
  n=0
  for fix in $(ls "$dir/fix" | head -120); do
    n=$((n + 1))
    if [ $n = 61 ]; then
      for _ in 1 2 3; do printf 'pen down 150 200\npen move 100 200\npen up 60 200\nwait 300\n'; done
    fi
    echo "serial feed COM1 fix/$fix"
    echo "wait 1000"
    echo "snapshot f$((1000 + n))"
  done
  echo "quit"
} > "$dir/drive.script"
VELKO_DRAWLOG=1 "$velko" --root "$dir/dev" --headless "$dir/drive.script" --out "$dir/out" --builtin-font --no-audio \
  2> "$dir/err.txt" || fail "velko ended with $?"
f=$dir/out/frames
# The bar each part shows, as the frames' draw logs name it, and its distance and ticks.
grep -q 'owner="[^"]*/DistBar" hidden="" text="DistBar\\\\9"' "$f/f1050.draw.txt" || fail "level 11 does not show DistBar\\9"
grep -q 'owner="[^"]*/DistBar" hidden="" text="DistBar\\\\6"' "$f/f1110.draw.txt" || fail "level 8 does not show DistBar\\6"
# 50 m and 500 m over 34 pixels: the bars as the sample's skin draws them (see
# tools/mkdevice/scale_bar_test.sh for their pixels).
check() {
  python3 "$here/map_shift.py" "$dir/drive.nmea" "$f" "$@" > "$dir/shift.txt" || fail "map_shift.py"
  ratio=$(tail -1 "$dir/shift.txt")
  awk -v r="$ratio" 'BEGIN { exit !(r >= 0.97 && r <= 1.03) }' ||
    fail "the bar of $5 m reads the drive $ratio times as long: $(tr '\n' ';' < "$dir/shift.txt")"
}
check 4 10 60 50 50 34 2
check 40 62 120 50 500 34 4
echo "velko scale bar drive checks passed"
