#!/bin/sh
# The map under the car at the street levels: a drive fed into COM1 of a copy of the sample device,
# headless, one fix a second at 72 km/h with a frame after every fourth, once by day and once by
# night: on the country road through the woods and fields north of 나래 (where the map window reads
# cells the road's pieces do not begin in), through the town and south out of it across the border
# of two map sheets. Every 20 fixes the view changes: levels 11, 10 and 9 in turn (one swipe each)
# and then the next view mode (the fourth application button, given the key function of the next
# view mode): bird's-eye, flat north up, flat heading up, each at the three levels; the night
# drive takes them in another order.
# The checks, in every frame: it shows the level and view it was taken at (the scale bar's picture
# and the car's), the road under the car is drawn (a road's colours in the band around the car),
# and no colour covers more than 80% of the map below the sky; by night no bare ground shows.
#   velko_map_ground_drive_test.sh DEVICE VELKO GPSSYNTH ROUTE CONFIG
set -u
dev=$1
velko=$2
synth=$3
route=$4
config=$5
here=$(cd "$(dirname "$0")" && pwd)
drive() { python3 "$here/drive_check.py" "$@"; }
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; tail -20 "$dir/err.txt" 2> /dev/null; exit 1; }

# Network points of the region: the country road 5.8 km east and 22.7 km north of its corner, and
# 6.2 km east, 17.4 km north, 900 m south of the sheets' border (13,530,000).
cp -r "$dev" "$dir/plan" || fail "copy the sample device"
saved="$dir/plan/Storage Card/VelkoData"
"$route" --root "$dir/plan" --net --from 45740921,13543170 --to 45737500,13526000 --save drive > "$dir/route.txt" \
  2> /dev/null || fail "velko-route"
{ grep -q ' map=2 ' "$dir/route.txt" && grep -q ' map=1 ' "$dir/route.txt"; } || fail "the route stays on one sheet"
"$synth" --route "$saved/driveR.vkp" --speed 72 --seed 3 --out "$dir/day.nmea" 2> /dev/null || fail "velko-gpssynth"
# By night: the receiver's times from 12:00 to 22:00 in Korea.
drive shift "$dir/day.nmea" 10 > "$dir/night.nmea" || fail "the log's times"

# One run: the device copy, the script and the frames' readings in "$dir/TIME.ground".
run() {
  time=$1 clock=$2 order=$3
  rm -rf "${dir:?}/fix" "${dir:?}/dev"
  mkdir "$dir/fix"
  awk -v out="$dir/fix" '/^\$GPGGA/ { n++ } { print > sprintf("%s/%04d.nmea", out, n) }' "$dir/$time.nmea"
  fixes=$(find "$dir/fix" -name '*.nmea' | wc -l)
  [ "$fixes" -ge 300 ] || fail "only $fixes fixes"
  cp -r "$dev" "$dir/dev" || fail "copy the sample device"
  # The fourth button (APP1) turns the view mode on: 0 flat north up, 1 flat heading up, 2 bird's-eye.
  "$config" --root "$dir/dev" --set 38=12 > /dev/null 2>&1 || fail "velko-config --set 38=12"
  {
    echo "clock 2024-06-15 $clock"
    echo "wait 500"
    echo "tap 144 249" # the start-up warning's "확인"
    echo "wait 300"
    # The sample starts in the bird's-eye view at level 11; the night drive starts a mode on.
    [ "$order" = 1 ] && echo "key APP1"
    n=0 level=11 step=-1
    for fix in "$dir"/fix/*.nmea; do
      n=$((n + 1))
      if [ $((n % 20)) = 0 ]; then
        # Out (a swipe to the left) or in, and at the end of the levels the next mode.
        if [ $((level + step)) -lt 9 ] || [ $((level + step)) -gt 11 ]; then
          step=$((-step))
          echo "key APP1"
        else
          level=$((level + step))
          [ $step = -1 ] && printf 'pen down 150 200\npen move 100 200\npen up 60 200\n' ||
            printf 'pen down 60 200\npen move 100 200\npen up 150 200\n'
        fi
      fi
      echo "serial feed COM1 fix/${fix##*/}"
      echo "wait 1000"
      [ $((n % 4)) = 2 ] && echo "snapshot f$((1000 + n))"
    done
    echo "quit"
  } > "$dir/drive.script"
  VELKO_DRAWLOG=1 "$velko" --root "$dir/dev" --headless "$dir/drive.script" --out "$dir/$time" --no-audio \
    2> "$dir/err.txt" || fail "velko ($time) ended with $?"
  ls "$dir/$time/frames"/f1*.png > "$dir/$time.frames" || fail "no frames ($time)"
  scheme=주간
  [ "$time" = night ] && scheme=야간
  # shellcheck disable=SC2046
  drive ground "$dir/dev" "$scheme" $(cat "$dir/$time.frames") > "$dir/$time.ground" || fail "drive_check ground"
}
run day 11:58 0
run night 22:00 1

for time in day night; do
  # Every frame at a street level, and each view at each of them.
  awk '$2 < 9 || $2 > 11 { print; bad = 1 } END { exit bad }' "$dir/$time.ground" > "$dir/bad.txt" ||
    fail "$time frames at another level: $(head -3 "$dir/bad.txt" | tr '\n' ';')"
  for level in 9 10 11; do
    for view in flat bird; do
      seen=$(awk -v l=$level -v v=$view '$2 == l && $3 == v' "$dir/$time.ground" | wc -l)
      [ "$seen" -ge 4 ] || fail "$time: $seen frames at level $level, $view"
    done
  done
  # The road under the car: at least 12 pixels of a road's colours around it.
  awk '$4 < 12 { print; bad = 1 } END { exit bad }' "$dir/$time.ground" > "$dir/bad.txt" ||
    fail "$time: no road under the car in $(wc -l < "$dir/bad.txt") frames: $(head -3 "$dir/bad.txt" | tr '\n' ';')"
  awk '$5 > 80.0 { print; bad = 1 } END { exit bad }' "$dir/$time.ground" > "$dir/bad.txt" ||
    fail "$time: frames mostly one colour: $(head -3 "$dir/bad.txt" | tr '\n' ';')"
done
# The night map's background is a colour of its own (by day the streets share the white): no bare
# ground shows through the land cover, but for the line under the bird's-eye sky.
awk '$6 > 1.0 { print; bad = 1 } END { exit bad }' "$dir/night.ground" > "$dir/bad.txt" ||
  fail "bare ground in $(wc -l < "$dir/bad.txt") night frames: $(head -3 "$dir/bad.txt" | tr '\n' ';')"
echo "the map under the car: $(cat "$dir"/day.ground "$dir"/night.ground | wc -l) frames checked"
