#!/bin/sh
# A guided drive with a waypoint, on a copy of the sample device, headless, read from its frames'
# draw logs: the device starts with its route (RouteTbl.bin: velko-route's plan from a place part
# way along a long link, through a waypoint, to a goal), and a drive along it is fed into COM1, one
# fix a second at 60 km/h, a frame after every fix. Early on, while the car is still on the route's
# first link, the map is moved away from the car with an arrow key; it comes back by itself.
# The checks:
#   - the route begins part way along its first link (the link is longer than the route's first
#     item by some hundreds of metres);
#   - the top bar's distance to the waypoint in every frame until the car is near it is the way
#     the drive still goes to the end of the waypoint's route item (from the fixes), on the first
#     link as after it; and it never reads 0.0 while more than 200 m are left;
#   - with the map moved away, the top bar and the turn arrow still show in every frame (a route
#     followed shows them wherever the map stands).
#   velko_waypoint_drive_test.sh DEVICE VELKO GPSSYNTH ROUTE MRDUMP
set -u
dev=$1
velko=$2
synth=$3
route=$4
mrdump=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/drive_common.sh"

# Network points in the region's south-west: the start some 700 m along a road of 2.6 km that
# ends at 마개사거리, the route's first turn; the waypoint at 새개사거리 4.7 km on; the goal by
# 다실사거리 2.5 km after it.
start=45740167,13493981
via=45748200,13490308
goal=45755062,13491597
cp -r "$dev" "$dir/plan" || fail "copy the sample device"
"$route" --root "$dir/plan" --net --from $start --via $via --to $goal --save wp > "$dir/planned.txt" 2> /dev/null ||
  fail "velko-route"
saved=$(sed -n 's/^saved="\(.*\)"$/\1/p' "$dir/planned.txt")
[ -f "$saved" ] || fail "velko-route saved no route: $(tail -2 "$dir/planned.txt")"
# The first item, against the length of its link in the network.
first=$(sed -n 's/^item i=0 map=\([0-9]*\) link=\([0-9]*\) .* remain=\([0-9]*\) .*/\1 \2 \3/p' "$dir/planned.txt")
second=$(sed -n 's/^item i=1 .* remain=\([0-9]*\) .*/\1/p' "$dir/planned.txt")
map=${first%% *}
link=$(echo "$first" | cut -d' ' -f2)
item=$(($(echo "$first" | cut -d' ' -f3) - second))
"$mrdump" --root "$dir/plan" > "$dir/network.txt" 2> /dev/null || fail "velko-mrdump"
linklength=$(awk -v m="$map" -v l="$link" '/^map / { on = ($2 == m ":") }
  on && $1 == "link" && $2 == l ":" { print $7; exit }' "$dir/network.txt")
[ -n "$linklength" ] || fail "map $map link $link is not in the network"
[ $((linklength - item)) -ge 300 ] ||
  fail "the route does not begin part way along its link: the item is $item m of its link's $linklength m"
# The waypoint's item, and the distance left to the goal at its end, where the bar's distance to
# the waypoint ends.
wpitem=$(sed -n 's/^item i=\([0-9]*\) .* kind=2 .*/\1/p' "$dir/planned.txt" | head -1)
[ -n "$wpitem" ] || fail "the route has no waypoint item"
wpend=$(sed -n "s/^item i=$((wpitem + 1)) .* remain=\([0-9]*\) .*/\1/p" "$dir/planned.txt")
[ -n "$wpend" ] || fail "no item after the waypoint's"

"$synth" --route "$saved" --speed 60 --seed 7 --stop 5 --out "$dir/drive.nmea" 2> /dev/null || fail "velko-gpssynth"
split_fixes "$dir/drive.nmea"
fixes=$(ls "$dir/fix" | wc -l)
# The metres the drive still goes from each fix (to the goal, where it ends), and the last fix
# before the end of the waypoint's item.
drive remaining "$dir/drive.nmea" > "$dir/remaining.txt"
wpfix=$(awk -v end="$wpend" '$1 > end { n = NR } END { print n + 0 }' "$dir/remaining.txt")
[ "$wpfix" -ge 100 ] && [ "$fixes" -ge $((wpfix + 30)) ] || fail "the waypoint at fix $wpfix of $fixes"
# The map follows the car from the 16th fix on (the route's start shown until then); it is moved
# away with the arrow key after the 40th (on the first link: checked below).
away=40

cp -r "$dev" "$dir/dev" || fail "copy the sample device"
cp "$saved" "$dir/dev/My Documents/Velko/RouteTbl.bin" || fail "the route table"
drive_script 10:15 1
awk -v n="$away" '{ print } $0 == "serial feed COM1 fix/" sprintf("%04d", n) ".nmea" { getline; print; print "key LEFT down"; print "wait 300"; print "key LEFT up" }' \
  "$dir/drive.script" > "$dir/away.script" && mv "$dir/away.script" "$dir/drive.script"
grep -q '^key LEFT up$' "$dir/drive.script" || fail "the script moves no map"
VELKO_DRAWLOG=1 "$velko" --root "$dir/dev" --headless "$dir/drive.script" --out "$dir/out" --builtin-font 2> "$dir/err.txt" ||
  fail "velko ended with $?"
f=$dir/out/frames
[ -f "$f/f$((1000 + fixes)).png" ] || fail "not every frame was taken"
ls "$f"/f1*.png | sort | head -n "$wpfix" > "$dir/frames.txt"

# The waypoint distance each frame shows beside the metres the drive still goes to the waypoint:
# "FIX METRES SHOWN" a line.
# shellcheck disable=SC2046
drive waypoint $(cat "$dir/frames.txt") > "$dir/shown.txt"
head -n "$wpfix" "$dir/remaining.txt" | awk -v w="$wpend" '{ printf "%d %.0f\n", NR, $1 - w }' |
  paste -d' ' - "$dir/shown.txt" > "$dir/waypoint.txt"
# The first frames may come before the first fix is matched; from the third fix on, until 300 m
# before the waypoint, the distance shown is within 150 m of the way left (the bar's 100 m steps
# and a second's driving), on the route's first link too; never 0.0 with more than 200 m to go.
awk 'NR < 3 { next }
     $3 == "-" { print "no waypoint distance: " $0; bad = 1; next }
     $2 > 200 && $3 + 0 == 0 { print "0.0 with metres left: " $0; bad = 1 }
     $2 >= 300 && ($3 * 1000 - $2 > 150 || $2 - $3 * 1000 > 150) { print "off: " $0; bad = 1 }
     END { exit bad }' "$dir/waypoint.txt" > "$dir/bad.txt" ||
  fail "the waypoint distance: $(head -5 "$dir/bad.txt" | tr '\n' ';')"

# The map away from the car from the fix after the key for some seconds: the top bar and the turn
# arrow in each of those frames as in the frame before the key. The car is still on the first
# link there: the drive has gone less than the first item's length.
gone=$(awk -v n="$away" 'NR == 1 { first = $1 } NR == n { print int(first - $1) }' "$dir/remaining.txt")
[ "$gone" -lt "$item" ] || fail "the map is moved after the car left the first link ($gone m of $item m)"
before=$(printf '%s/f%d.png' "$f" $((999 + away)))
[ "$(drive arrow "$before")" = 1 ] || fail "no turn arrow before the map is moved"
for n in $(seq "$away" $((away + 11))); do
  frame=$(printf '%s/f%d.png' "$f" $((1000 + n)))
  [ "$(drive topbar "$frame")" != - ] || fail "fix $n: no top bar with the map away from the car"
  [ "$(drive arrow "$frame")" = 1 ] || fail "fix $n: no turn arrow with the map away from the car"
done
# The map was away: the car is drawn elsewhere on the screen than where the map follows it.
car() { sed -n 's/^image \([0-9-]*,[0-9-]*\),.* owner="[^"]*\/Car" .*/\1/p' "$(printf '%s/f%d.draw.txt' "$f" $((1000 + $1)))" | head -1; }
[ -n "$(car $((away - 1)))" ] && [ "$(car $((away + 1)))" != "$(car $((away - 1)))" ] ||
  fail "the map did not move away from the car (the car at $(car $((away - 1))), then at $(car $((away + 1))))"
echo "velko waypoint drive checks passed"
