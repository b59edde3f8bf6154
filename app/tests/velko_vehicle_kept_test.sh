#!/bin/sh
# The vehicle the document keeps, headless on a copy of the sample device, north up. The device
# starts with its route (velko-route's plan from a place on a road 2.6 km west of 마개사거리 east to
# 다실사거리), whose drive is synthesised at 30 km/h and fed into COM1 a fix a second up to the fix
# at which the car drawn stands farthest (over 5 m, some 8 m: the matched car lags its fix where it
# turns onto the next road, while the car drawn is at the fix) from the matched car within the
# first four minutes (velko-gpsmatch's mx, my and cx, cy). Then the program quits, following the
# car.
# The checks:
#   - the vehicle stored (the Pilot4 record) is the matched place of the last fix, not the car
#     drawn; the map's place stored (Pilot1) is that place too, since the map followed the car;
#   - started again without a receiver, the map opens on that place and follows the car (no
#     centre cross: the map opens on the vehicle where the two stored places are one);
#   - a route planned then, with no fix (to the recent destination "나루역" and taken with
#     "안내시작", the route table gone before the start), starts there: the route table's start
#     (the header's start x and y, network units, at bytes 12 and 16) is the matched place, to the
#     map grid's step.
#   velko_vehicle_kept_test.sh DEVICE VELKO ROUTE GPSSYNTH GPSMATCH CONFIG
set -u
dev=$1
velko=$2
route=$3
synth=$4
match=$5
config=$6
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] && echo "kept in $dir" || trap 'rm -rf "$dir"' EXIT
here=$(cd "$(dirname "$0")" && pwd)
. "$here/velko_menu_common.sh"
. "$here/car_drive_common.sh"

plan_drive kept
# The fix (from 1) at which the car drawn stands farthest from the matched car, and both places.
set -- $(awk 'NR <= 240 { for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
               dx = (v["cx"] - v["mx"]) * 0.27654; dy = (v["cy"] - v["my"]) * 0.30879; d = dx * dx + dy * dy
               if (d > best) { best = d; n = NR; m = v["mx"] " " v["my"] " " v["cx"] " " v["cy"] } }
             END { if (best > 25) print n, m }' "$dir/match.txt")
[ $# = 5 ] || fail "the car drawn never stands 5 m from the matched car"
last=$1
# Network units to map units: the map's origin (125 deg E, 33 deg 5' N) is network (45000000,
# 11910000), and a map unit is 3.75 network units east and 3 north.
map_x() { awk -v v="$1" 'BEGIN { printf "%d", (v - 45000000) / 3.75 }'; }
map_y() { awk -v v="$1" 'BEGIN { printf "%d", (v - 11910000) / 3 }'; }
mx=$(map_x "$2") my=$(map_y "$3") cx=$(map_x "$4") cy=$(map_y "$5")

mkdir "$dir/fix"
awk -v out="$dir/fix" -v last="$last" '/^\$GPGGA/ { n++ } n >= 1 && n <= last { print > sprintf("%s/%04d.nmea", out, n) }' \
  "$dir/drive.nmea"
fresh
cp "$saved" "$dir/dev/My Documents/Velko/RouteTbl.bin" || fail "the route table"
"$config" --root "$dir/dev" --set 0=0 > /dev/null || fail "velko-config --set 0=0"
: > "$dir/drive.script"
n=0
while [ "$n" -lt "$last" ]; do
  n=$((n + 1))
  printf 'serial feed COM1 fix/%04d.nmea\nwait 1000\n' "$n" >> "$dir/drive.script"
done
echo quit >> "$dir/drive.script"
run drive
no_messages drive
set -- $(stored "$dir/dev" pilot4)
[ $# = 2 ] && near "$1" "$mx" 1 && near "$2" "$my" 1 ||
  fail "the vehicle stored at ${1:-?},${2:-?}, not the matched place $mx,$my (the car drawn: $cx,$cy)"
set -- $(stored "$dir/dev" pilot1)
near "$1" "$mx" 1 && near "$2" "$my" 1 || fail "the map stored at $1,$2, not on the vehicle $mx,$my"

# Started again without a receiver (no fix comes), then a route to the recent destination.
rm "$dir/dev/My Documents/Velko/RouteTbl.bin"
cat > "$dir/again.script" << SCRIPT
snapshot again
$route_to_recent
tap 205 299
wait 300
quit
SCRIPT
export VELKO_DRAWLOG=1
run again
no_messages again
grep -q 'text="Symbol\\\\S15"$' "$dir/out/frames/again.draw.txt" && fail "started again, the map does not follow the car"
table="$dir/dev/My Documents/Velko/RouteTbl.bin"
[ -s "$table" ] || fail "no route planned"
set -- $(int32 "$table" 12 2)
# The start as the route keeps it, network units: 3.75 and 3 of them a map unit.
sx=$(awk -v v="$mx" 'BEGIN { printf "%d", v * 3.75 + 45000000 }')
sy=$(awk -v v="$my" 'BEGIN { printf "%d", v * 3 + 11910000 }')
near "$1" "$sx" 4 && near "$2" "$sy" 3 || fail "the route starts at $1,$2, not at the matched place $sx,$sy"
echo "velko vehicle-kept checks passed"
