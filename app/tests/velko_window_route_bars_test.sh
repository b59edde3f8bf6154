#!/bin/sh
# The drive's top bar and turn arrow in the program's real window under Xvfb, on a copy of the
# sample device: the device starts with its route (velko-route's plan from a place on a road of
# 2.6 km west of 마개사거리, the route's first turn, east to 다실사거리), whose drive is synthesised
# at 30 km/h and replayed into COM1 once the program is up. Once the map follows the car, with the
# top bar and the turn arrow up, a tap on the map moves the map away from the car (the car's
# picture gone from where it stood): the top bar and the turn arrow stay up (the arrow's
# distance read with the skin's digits). Skipped (77) only where Xvfb or its tools are missing.
#   velko_window_route_bars_test.sh DEVICE VELKO ROUTE GPSSYNTH GPSREPLAY SKINSHOT
set -u
dev=$1
velko=$2
route=$3
synth=$4
replay=$5
shot=$6
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
rpid=
. "$here/window_common.sh"
cleanup() {
  [ -n "$rpid" ] && kill "$rpid" 2> /dev/null
  window_cleanup
}
trap cleanup EXIT
guide() { python3 "$here/guidance_check.py" "$@"; }

cp -r "$dev" "$dir/dev" || fail "copy the sample device"
"$route" --root "$dir/dev" --net --from 45740167,13493981 --to 45755062,13491597 --save bars > "$dir/route.txt" 2>&1 ||
  fail "velko-route: $(cat "$dir/route.txt")"
saved="$dir/dev/Storage Card/VelkoData/barsR.vkp"
cp "$saved" "$dir/dev/My Documents/Velko/RouteTbl.bin" || fail "the current route"
"$synth" --route "$saved" --speed 30 --seed 2 --out "$dir/drive.nmea" 2> /dev/null || fail "velko-gpssynth"

# The skin's pictures: the top bar's right cap (at (228, 2)) and the turn arrow's digits.
mkdir "$dir/img"
"$shot" --root "$dir/dev" --image 'TrackBar\목적지_오른쪽' --out "$dir/img/cap.png" > /dev/null 2>&1 || fail "velko-skinshot"
digits=""
for d in 0 1 2 3 4 5 6 7 8 9; do
  "$shot" --root "$dir/dev" --image "Guide\\큰숫자\\$d" --out "$dir/img/g$d.png" > /dev/null 2>&1 || fail "velko-skinshot"
  digits="$digits $d=$dir/img/g$d.png"
done
topbar() { [ "$(guide find 220 0 240 36 "$dir/img/cap.png" -- "$dir/$1.png")" = 0 ]; }
# shellcheck disable=SC2086
arrow() { guide read 176 197 238 291 $digits -- "$dir/$1.png"; }
bars() { topbar "$1" && [ "$(arrow "$1")" != - ]; }

mkdir -p "$dir/dev/dev"
"$replay" --pty --link "$dir/dev/dev/COM1" --rate 1 --start-when "$dir/go" "$dir/drive.nmea" > "$dir/replay.txt" 2>&1 &
rpid=$!
poll 50 test -e "$dir/dev/dev/COM1" || fail "no COM1 from velko-gpsreplay"
start run "$dir/dev"
touch "$dir/go"
tap 144 249
# The GPS button at the top left: green once fixes come and the map follows the car, blue (the
# button that brings the map back to the car) once the map is away from it.
fixed() { [ "$(count "$1" 3 3 33 33 31 138 58)" -ge 600 ]; }
away() { [ "$(count "$1" 3 3 33 33 30 78 140)" -ge 600 ]; }
# The map follows the car from the first fixes, with the top bar and the arrow up.
await followed "no top bar and turn arrow while the map follows the car" 'fixed followed && bars followed'
# A tap on the map (away from its controls) takes the map off the car and centres it there.
tap 60 200
await away1 "the tap did not take the map off the car" away away1
# The car's picture, while the map follows it half of the half height (160) below the map's
# middle in the bird's-eye view (the sample's setting 0 = 2), at (120, 240), is gone from there.
[ "$(check differ "$dir/followed.png" "$dir/away1.png" 100 226 140 254)" -gt 200 ] ||
  fail "the tap did not move the map away from the car (the last screen: $dir/away1.png)"
# With the map away, the bars stay up.
topbar away1 || fail "no top bar with the map away from the car (the screen: $dir/away1.png)"
[ "$(arrow away1)" != - ] || fail "no turn arrow with the map away from the car (the screen: $dir/away1.png)"
kill "$vpid"
wait "$vpid" 2> /dev/null
vpid=
quiet run
echo "velko window route bars checks passed"
