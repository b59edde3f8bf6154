#!/bin/sh
# A guided drive at night, in the bird's-eye view, through the junction and the roundabout, on a
# copy of the sample device, headless: the device starts with its route (velko-route's plan from
# 한울고속도로 3 km north of 누리JC to 지방도317 east of 가람회전교차로), and a drive along it is
# fed into COM1, one fix a second at 80 km/h, a frame after every fix: south on the expressway,
# through the junction onto 누리고속도로 westwards (its ramp), out at 가람IC, through the town and
# straight through the roundabout to the goal.
# The checks: the prompts of the junction (its direction named), the exit, the roundabout and the
# arrival; at each manoeuvre prompt the turn arrow of the manoeuvre its words name, the skin's own
# bird's-eye pictures found in the frame (over the highway panel on the expressway), and in
# particular those of the junction, the exit and the roundabout.
#   velko_junction_drive_test.sh DEVICE VELKO GPSSYNTH ROUTE GPSMATCH CONFIG SKINSHOT
set -u
dev=$1
velko=$2
synth=$3
route=$4
match=$5
config=$6
shot=$7
here=$(cd "$(dirname "$0")" && pwd)
. "$here/drive_common.sh"

# Network points of the region (south-west corner 45720000, 13470000; 3616 units a km east,
# 3238.4 a km north): the start on 한울고속도로's southbound carriageway at 21.0 km east, 12.0 km
# north; the goal on 지방도317 at 15.04 km east, 11.84 km north, 300 m past the roundabout's east node
# (75 m, 115 m and 107 m of its first three links), short of 누실사거리, where a street from the south
# meets the road: a goal beyond it is reached quicker by that street than through the roundabout.
start=45795936,13508861
goal=45774400,13508330
cp -r "$dev" "$dir/plan" || fail "copy the sample device"
saved="$dir/plan/Storage Card/VelkoData"
"$route" --root "$dir/plan" --net --from $start --to $goal --save planned > "$dir/planned.txt" 2> /dev/null ||
  fail "velko-route planned"
# The route goes through the junction (its ramp), out at the interchange and through the roundabout.
grep -q '^item .* name=누리JC$' "$dir/planned.txt" || fail "the route misses 누리JC: $(cat "$dir/planned.txt")"
grep -q '^item .* name=가람IC$' "$dir/planned.txt" || fail "the route misses 가람IC"
grep -q '^item .* name=가람회전교차로$' "$dir/planned.txt" || fail "the route misses the roundabout"
"$synth" --route "$saved/plannedR.vkp" --speed 80 --seed 2 --stop 8 --out "$dir/day.nmea" 2> /dev/null ||
  fail "velko-gpssynth"
# At night: the receiver's time of day (which sets the program's clock) from 12:00 to 22:00 in
# Korea, 13:00 UTC, as the script's clock starts.
drive shift "$dir/day.nmea" 10 > "$dir/drive.nmea" || fail "the log's times"
grep -q '^\$GPRMC,13[0-9]*\.[0-9]*,A,' "$dir/drive.nmea" || fail "no fix at 13:00 UTC in the log"
split_fixes "$dir/drive.nmea"
fixes=$(ls "$dir/fix" | wc -l)
[ "$fixes" -ge 700 ] || fail "only $fixes fixes"

cp -r "$dev" "$dir/dev" || fail "copy the sample device"
cp "$saved/plannedR.vkp" "$dir/dev/My Documents/Velko/RouteTbl.bin" || fail "the route table"
# The bird's-eye view (setting 0).
"$config" --root "$dir/dev" --set 0=2 > /dev/null 2>&1 || fail "velko-config --set 0=2"
drive_script 22:00 1
VELKO_SOUNDS=1 "$velko" --root "$dir/dev" --headless "$dir/drive.script" --out "$dir/out" --builtin-font 2> "$dir/err.txt" ||
  fail "velko ended with $?"
f=$dir/out/frames
[ -f "$f/f$((1000 + fixes)).png" ] || fail "not every frame was taken"
# At night the map draws its night colours: the night sky of the bird's-eye view above the
# horizon (colour 68,68,83) in town.
sky="68 68 83"
[ "$(python3 "$here/story_check.py" count "$f/f1700.png" 0 60 240 70 $sky)" -gt 500 ] ||
  fail "no night sky in the bird's-eye view: $(python3 "$here/story_check.py" colours "$f/f1700.png" 0 60 240 70 | head -3)"

# ---- what was said ----
what_was_said
said() { grep -qE "$1" "$dir/said.txt"; }
# The junction: its direction named ("... 방향 누리 고속도로 가람 방면": 185, the names, 184).
said ' ([^ ]*,)?185,([^ ]*,)?184(,|$)' || fail "no junction prompt naming its direction: $(tr '\n' ';' < "$dir/said.txt")"
said ' ([^ ]*,)?70$' || fail "no exit prompt (고속도로 출구)"
said ' ([^ ]*,)?56,53,67$' || fail "no roundabout prompt (회전교차로 12시 방향)"
said ' 84,87,86$' || fail "the goal was not announced"

# ---- the turn arrow at each manoeuvre prompt ----
# The bird's-eye pictures alone: in this view a flat one would be the wrong picture.
arrows_at_prompts 3D
# Shown at their prompts: the junction's (ahead onto the ramp, keep right off it), the exit, the
# roundabout's 12 o'clock exit.
for want in 16 8 3,6 57; do
  grep -q " want=$want seen=[0-9]" "$dir/arrows.txt" || fail "no arrow $want shown at its prompt: $(tr '\n' ';' < "$dir/arrows.txt")"
done
echo "velko junction drive checks passed"
