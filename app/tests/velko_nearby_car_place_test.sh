#!/bin/sh
# Where the car stands on the screen around a nearby search, headless on a copy of the sample
# device: a drive through 바람면 at 30 km/h fed into COM1, the map heading up (setting 0 = 1). The
# car's place is read from each frame's draw log (its 32 x 32 mark centred on it); by hand, as a
# ratio of the half height (160) of the 240 x 320 map, down from the middle (120, 160):
# - following the car, heading up: 0.5, the car at (120, 240);
# - while the nearby search shows its markers (its preview applies a level): -0.48, the car at
#   (120, 83.2), clear of the dialog over the lower screen;
# - the search left ("주변_이전", "이전"): the level put back with the map away from the car
#   places it by the view alone, 0: (120, 160); a level change (a stroke across the map) keeps it
#   there;
# - the map following the car again (a stroke down the map), and a level change while it follows:
#   0.5 again, (120, 240).
#   velko_nearby_car_place_test.sh DEVICE VELKO ROUTE GPSSYNTH CONFIG
set -u
dev=$1
velko=$2
route=$3
synth=$4
config=$5
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] && echo "kept in $dir" || trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; tail -20 "$dir/out/host.log" "$dir/err.txt" 2> /dev/null; exit 1; }
near() { d=$(($1 - $2)); [ "${d#-}" -le "$3" ]; }

cp -r "$dev" "$dir/dev" || fail "copy the sample device"
"$config" --root "$dir/dev" --set 0=1 > /dev/null || fail "velko-config --set 0=1"
# From the south-west of 바람면 to its north-east (5 km).
"$route" --root "$dir/dev" --net --from 45804255,13538979 --to 45813296,13547075 --save baram > /dev/null 2>&1 ||
  fail "velko-route"
"$synth" --route "$dir/dev/Storage Card/VelkoData/baramR.vkp" --speed 30 --seed 3 --out "$dir/drive.nmea" \
  2> /dev/null || fail "velko-gpssynth"
mkdir "$dir/fix"
awk -v out="$dir/fix" '/^\$GPGGA/ { n++ } n >= 1 && n <= 40 { print > sprintf("%s/%04d.nmea", out, n) }' \
  "$dir/drive.nmea"
[ "$(ls "$dir/fix" | wc -l)" = 40 ] || fail "a short drive"
feed() { for n in $(seq "$1" "$2"); do printf 'serial feed COM1 fix/%04d.nmea\nwait 1000\n' "$n"; done; }
{
  echo "clock 2024-06-15 11:58"
  echo "wait 500"
  echo "tap 144 249" # the start-up warning's "확인"
  echo "wait 300"
  feed 1 12
  echo "snapshot driving"
  # "메뉴", "주변검색", 주유소, "검색": ten stations listed under the map.
  printf 'tap 21 299\nwait 200\ntap 69 162\nwait 300\ntap 40 180\nwait 50\ntap 119 265\nwait 300\n'
  echo "snapshot nearby"
  # "주변_이전", "이전", and the menu that comes back closed with the launcher.
  printf 'tap 197 292\nwait 300\ntap 175 18\nwait 300\ntap 21 299\nwait 200\n'
  echo "snapshot closed"
  printf 'pen down 150 200\npen move 100 200\npen up 60 200\nwait 300\n'
  echo "snapshot zoomed"
  printf 'pen down 120 100\npen move 120 150\npen up 120 200\nwait 300\n'
  feed 13 16
  echo "snapshot back"
  printf 'pen down 60 200\npen move 100 200\npen up 150 200\nwait 300\n'
  feed 17 20
  echo "snapshot back-zoomed"
  echo "quit"
} > "$dir/place.script"
VELKO_DRAWLOG=1 "$velko" --root "$dir/dev" --headless "$dir/place.script" --out "$dir/out" --builtin-font --no-audio \
  2> "$dir/err.txt" || fail "velko ended with $?"
[ -s "$dir/out/msgbox.log" ] && fail "a message was shown: $(cat "$dir/out/msgbox.log")"

# The centre of the car's mark in a frame: "X Y".
car() {
  sed -n 's/^image \([0-9]*\),\([0-9]*\),.*owner="[^"]*\/Car" hidden="" text="Car\\\\car.*/\1 \2/p' \
    "$dir/out/frames/$1.draw.txt" | head -1 | { read -r x y && echo "$((x + 16)) $((y + 16))"; }
}
# at FRAME Y: the car's mark centred on (120, Y), up to a pixel.
at() {
  set -- "$1" "$2" $(car "$1")
  [ $# = 4 ] && near "$3" 120 1 && near "$4" "$2" 1 || fail "$1: the car at ${3:-?} ${4:-?}, not at 120 $2"
}
at driving 240
at nearby 83
at closed 160
at zoomed 160
at back 240
at back-zoomed 240
# The level changed with each stroke across the map: the frames differ in scale, not only in place.
cmp -s "$dir/out/frames/closed.png" "$dir/out/frames/zoomed.png" && fail "the stroke did not change the level"
echo "velko nearby car-place checks passed"
