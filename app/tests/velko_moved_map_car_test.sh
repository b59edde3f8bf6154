#!/bin/sh
# The car on a map moved away from it during guidance, headless on copies of the sample device:
# the device starts with its route (velko-route's plan from a place on a road 2.6 km west of
# 마개사거리 east to 다실사거리), whose drive is synthesised at 30 km/h and fed into COM1 a fix a
# second. Once the map follows the car, the map is moved away: north up by a tap on the map, in
# the bird's-eye view by the arrow key held for a moment. Then, at each of the next ten fixes, a
# frame with its draw log, and the program quits (before the map goes back to the car).
# The checks, at every one of those fixes:
#   - the car mark (and, north up, its direction circle around it) stands where the car drawn is
#     (velko-gpsmatch's cx, cy: the matcher the program uses, paced as its map draws it) on the
#     moved map, worked out by car_place_check.py from the map's centre the program stored at quit,
#     the level's scale or viewing distance (velko-mapshot) and, bird's-eye, the car's heading
#     when the map was moved;
#   - the map stays where it was moved: the centre cross stands still from frame to frame.
#   velko_moved_map_car_test.sh DEVICE VELKO ROUTE GPSSYNTH GPSMATCH CONFIG MAPSHOT
set -u
dev=$1
velko=$2
route=$3
synth=$4
match=$5
config=$6
mapshot=$7
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] && echo "kept in $dir" || trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; tail -20 "$dir"/out*/host.log "$dir/err.txt" 2> /dev/null; exit 1; }

. "$here/car_drive_common.sh"

plan_drive moved
mkdir "$dir/fix"
awk -v out="$dir/fix" '/^\$GPGGA/ { n++ } n >= 1 && n <= 60 { print > sprintf("%s/%04d.nmea", out, n) }' \
  "$dir/drive.nmea"
# The map is moved after the first fix from the 25th on at which the car is drawn where the
# matcher has it: the map's heading is then the matched heading velko-gpsmatch prints.
moved=$(awk '/ cx=/ { n++; for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
              if (n >= 25 && v["cx"] == v["mx"] && v["cy"] == v["my"]) { print n, v["heading"]; exit } }' \
  "$dir/match.txt")
[ -n "$moved" ] || fail "no fix at which the car is drawn at the matched place"
set -- $moved
at=$1
heading=$2
level=11

# run NAME VIEWMODE MOVE...: the drive on a fresh copy, the map moved with the script lines MOVE
# after fix $at; the frames m1..m10 after the ten fixes that follow, then quit. The map's centre at
# quit (the Pilot1 record) in $centre.
run() {
  name=$1 mode=$2
  shift 2
  rm -rf "$dir/dev"
  cp -r "$dev" "$dir/dev" || fail "copy the sample device"
  cp "$saved" "$dir/dev/My Documents/Velko/RouteTbl.bin" || fail "the route table"
  "$config" --root "$dir/dev" --set "0=$mode" > /dev/null || fail "velko-config --set 0=$mode"
  {
    echo "clock 2024-06-15 11:58"
    echo "wait 500"
    echo "tap 144 249" # the start-up warning's "확인"
    echo "wait 300"
    n=0
    while [ "$n" -lt $((at + 10)) ]; do
      n=$((n + 1))
      printf 'serial feed COM1 fix/%04d.nmea\nwait 1000\n' "$n"
      [ "$n" = "$at" ] && printf '%s\n' "$@" && echo "snapshot moved"
      [ "$n" -gt "$at" ] && echo "snapshot m$((n - at))"
    done
    echo "quit"
  } > "$dir/$name.script"
  VELKO_DRAWLOG=1 "$velko" --root "$dir/dev" --headless "$dir/$name.script" --out "$dir/out-$name" --builtin-font \
    --no-audio 2> "$dir/err.txt" || fail "$name: velko ended with $?"
  [ -s "$dir/out-$name/msgbox.log" ] && fail "$name: a message was shown: $(cat "$dir/out-$name/msgbox.log")"
  [ -f "$dir/out-$name/frames/m10.png" ] || fail "$name: not every frame was taken"
  set -- $(stored "$dir/dev" pilot1)
  [ "$3" = "$level" ] || fail "$name: the map at level ${3:-?}, not $level"
  centre="$1,$2"
  : > "$dir/$name.shots"
  for k in 1 2 3 4 5 6 7 8 9 10; do echo "$dir/out-$name/frames/m$k.draw.txt $((at + k))" >> "$dir/$name.shots"; done
  # The centre cross (the symbol manager's symbol 15) stands where it stood in the first frame.
  cross() { grep '^image .* text="Symbol\\\\S15"$' "$1" | cut -d' ' -f2; }
  first=$(cross "$dir/out-$name/frames/m1.draw.txt")
  [ -n "$first" ] || fail "$name: no centre cross with the map away from the car"
  for k in 2 3 4 5 6 7 8 9 10; do
    [ "$(cross "$dir/out-$name/frames/m$k.draw.txt")" = "$first" ] || fail "$name: the map moved at fix $((at + k))"
  done
}

scale() { "$mapshot" --root "$dir/plan" --level "$level" "$@" --out "$dir/shot.png" | sed -n 's/^scale=//p'; }

# North up: a tap on the map (away from its controls) centres the map there.
run north 0 "tap 60 200" "wait 300"
python3 "$here/car_place_check.py" frames "$dir/match.txt" "$dir/north.shots" "$centre" "$(scale)" flat > "$dir/north.txt" ||
  fail "north up, the car mark away from the car: $(grep FAIL "$dir/north.txt" | head -3)"

# Bird's-eye: the arrow key to the left held for 20 ms moves the map sideways.
run bird 2 "key LEFT down" "wait 20" "key LEFT up" "wait 300"
python3 "$here/car_place_check.py" frames "$dir/match.txt" "$dir/bird.shots" "$centre" "$(scale --bird)" bird "$heading" \
  > "$dir/bird.txt" || fail "bird's-eye, the car mark away from the car: $(grep FAIL "$dir/bird.txt" | head -3)"
[ -n "${KEEP:-}" ] && cat "$dir/north.txt" "$dir/bird.txt"
echo "velko moved-map car checks passed"
