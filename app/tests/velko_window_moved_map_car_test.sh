#!/bin/sh
# The car on a map moved away from it during guidance, in the program's real window under Xvfb,
# on copies of the sample device: the device starts with its route (velko-route's plan from a place
# on a road 2.6 km west of 마개사거리 east to 다실사거리; its first minute runs straight south),
# whose drive is synthesised at 30 km/h and replayed into COM1 once the program is up. Once the
# fixes come (the GPS button shows them) and the map follows the car (a stroke down the map brings
# it there), the map is moved away (north up by a tap on the map, bird's-eye by a press of the
# arrow key to the left); once the screen shows the moved map, it is taken ten times, each time
# once the next fix has changed it, and the program is closed (before the map goes back to the car,
# 15 fixes after the move) so that it stores the moved map's centre. Every step waits on what the
# window shows, so a busy machine makes the run slower, never different.
# In each screen the car mark (the skin's own car picture) must stand where the car drawn is at
# one of the fixes (velko-gpsmatch's cx, cy) on the moved map, worked out by car_place_check.py
# from that centre, the level's scale or viewing distance (velko-mapshot) and the car's heading;
# the fixes not going back from screen to screen, and the mark at three fixes' places at least.
# Skipped (77) only where Xvfb or its tools are missing.
#   velko_window_moved_map_car_test.sh DEVICE VELKO ROUTE GPSSYNTH GPSMATCH GPSREPLAY CONFIG MAPSHOT SKINSHOT
set -u
dev=$1
velko=$2
route=$3
synth=$4
match=$5
replay=$6
config=$7
mapshot=$8
shot=$9
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
rpid=
. "$here/window_common.sh"
cleanup() {
  [ -n "$rpid" ] && kill "$rpid" 2> /dev/null
  window_cleanup
}
trap cleanup EXIT

. "$here/car_drive_common.sh"

plan_drive moved
# The car's heading over the first 60 fixes, in which the map is moved and the screens taken: one
# heading, so the map keeps it whichever fix it was moved at.
headings=$(head -60 "$dir/match.txt" | sed -n 's/.* heading=\([0-9]*\) .*/\1/p' | sort -u)
[ "$(echo "$headings" | wc -l)" = 1 ] || fail "the drive turns in its first minute: $headings"
heading=$headings
level=11
scale() { "$mapshot" --root "$dir/plan" --level "$level" "$@" --out "$dir/map.png" | sed -n 's/^scale=//p'; }
# The skin's car pictures: north up the car of the heading (a picture every 10 degrees), bird's-eye
# the smaller piece of the two-piece car.
"$shot" --root "$dir/plan" --image "Car\\car$((heading / 10 * 10))" --out "$dir/car.png" > /dev/null 2>&1 ||
  fail "velko-skinshot"
"$shot" --root "$dir/plan" --image 'Car\bcar0' --out "$dir/bcar.png" > /dev/null 2>&1 || fail "velko-skinshot"

# The GPS button at the top left: green once fixes come (grey before), blue (the button that
# brings the map back to the car) once the map is moved away from the car.
fixed() { [ "$(count "$1" 3 3 33 33 31 138 58)" -ge 600 ]; }
moved() { [ "$(count "$1" 3 3 33 33 30 78 140)" -ge 600 ]; }
# grab NAME: the X screen now, as $dir/NAME.xwd (read back as NAME.png once the program is closed).
grab() { xwd -root -silent > "$dir/$1.xwd"; }

# run NAME VIEWMODE IMAGE FOLLOWED COMMAND...: the drive in the window on a fresh copy; once the map
# follows the car (the car's picture at FOLLOWED), COMMAND moves the map away; the screens
# NAME-1.png to NAME-10.png; the program closed; the moved map's centre (the Pilot1 record) in
# $centre.
run() {
  r=$1 mode=$2 image=$3 followed=$4
  shift 4
  rm -rf "$dir/dev"
  cp -r "$dev" "$dir/dev" || fail "copy the sample device"
  cp "$saved" "$dir/dev/My Documents/Velko/RouteTbl.bin" || fail "the route table"
  "$config" --root "$dir/dev" --set "0=$mode" > /dev/null || fail "velko-config --set 0=$mode"
  mkdir -p "$dir/dev/dev"
  rm -f "$dir/go"
  "$replay" --pty --link "$dir/dev/dev/COM1" --rate 1 --start-when "$dir/go" "$dir/drive.nmea" > "$dir/replay.txt" 2>&1 &
  rpid=$!
  poll 50 test -e "$dir/dev/dev/COM1" || fail "no COM1 from velko-gpsreplay"
  start "$r" "$dir/dev"
  touch "$dir/go"
  tap 144 249
  await "$r-fixed" "$r: no fixes shown" fixed "$r-fixed"
  # A stroke down the map brings the map to the car (await's test reads the screen $name took).
  stroke 120 100 120 200
  await "$r-followed" "$r: the map does not follow the car" \
    '[ "$(python3 "$here/guidance_check.py" find '"$followed $image"' -- "$dir/$name.png")" = 0 ]'
  "$@"
  await "$r-moved" "$r: the map is not moved away from the car" moved "$r-moved"
  # Each screen once the next fix has changed the window (a fix a second: ten seconds at most).
  grab "$r-1"
  k=1
  while [ $k -lt 10 ]; do
    k=$((k + 1))
    poll 100 eval 'grab "$r-$k" && ! cmp -s "$dir/$r-$((k - 1)).xwd" "$dir/$r-$k.xwd"' ||
      fail "$r: the screen did not change after screen $((k - 1))"
  done
  # Closed by the host, the program stores the map's place as it closes.
  kill "$vpid"
  wait "$vpid" 2> /dev/null
  vpid=
  kill "$rpid" 2> /dev/null
  rpid=
  quiet "$r"
  for k in 1 2 3 4 5 6 7 8 9 10; do
    check shot "$dir/$r-$k.xwd" "$dir/$r-$k.png" 2 || fail "$r: screen $k not read"
    rm -f "$dir/$r-$k.xwd"
  done
  set -- $(stored "$dir/dev" pilot1)
  [ "${3:-}" = "$level" ] || fail "$r: the map at level ${3:-?}, not $level"
  centre="$1,$2"
}
# stroke X0 Y0 X1 Y1: the pen down at one point of the screen, moved to another and up there.
stroke() {
  xdotool mousemove $(($1 * 2 + 1)) $(($2 * 2 + 1)) mousedown 1 mousemove $(($3 * 2 + 1)) $(($4 * 2 + 1)) mouseup 1
}
shots() { for k in 1 2 3 4 5 6 7 8 9 10; do echo "$dir/$1-$k.png"; done; }

# North up: the car's picture centred at the map's middle (120, 160) while the map follows it; a
# tap on the map (away from its controls) moves the map there, which puts the car at 75, 130: it
# drives south some 5.5 pixels a fix, clear of the buttons, the nearby list and the turn panel for
# the 15 fixes before the map goes back.
run north 0 "$dir/car.png" "104 144 136 176" tap 165 190
# shellcheck disable=SC2046
python3 "$here/car_place_check.py" window "$dir/match.txt" "$centre" "$(scale)" flat "$dir/car.png" -- \
  $(shots north) > "$dir/north.txt" || fail "north up, the car mark away from the car: $(grep FAIL "$dir/north.txt" | head -3)"

# Bird's-eye: the car half the half height below the middle (120, 240) while the map follows it,
# its smaller piece 12 left of and 7 above that; the arrow key to the left moves the map sideways.
run bird 2 "$dir/bcar.png" "108 233 132 247" key Left
# shellcheck disable=SC2046
python3 "$here/car_place_check.py" window "$dir/match.txt" "$centre" "$(scale --bird)" bird "$heading" "$dir/bcar.png" \
  -- $(shots bird) > "$dir/bird.txt" || fail "bird's-eye, the car mark away from the car: $(grep FAIL "$dir/bird.txt" | head -3)"
[ -n "${KEEP:-}" ] && cat "$dir/north.txt" "$dir/bird.txt"
echo "velko window moved-map car checks passed"
