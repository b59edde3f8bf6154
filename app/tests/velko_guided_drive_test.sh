#!/bin/sh
# One guided drive on a copy of the sample device, headless, with its frames' draw logs and every
# sound kept, read for what a driver sees and hears at a glance:
#   the device starts with its route (RouteTbl.bin: velko-route's plan from 누리고속도로 west of
#   가람IC to 가람시청), and a drive along another route to the same goal is fed into COM1, one
#   fix a second at 80 km/h, a frame after every other fix: on the expressway past a camera, out
#   at 가람IC (the exit), left, and then off the planned route where it goes on (the drive turns
#   off it towards a point it does not pass), so the program plans again from the car; right
#   and left turns to the goal.
# The checks: the prompts of the manoeuvres the drive crosses (exit, left, right, a camera), and
# at each of them the turn arrow of the manoeuvre its words name (the skin's own pictures found
# in the frame; over the highway panel at the exit and at the turn at the ramp's end); the
# top bar's distance to the goal from the first frame (before any fix: the route's own length)
# and never 0.0 km while the drive has more than 200 m to go, legible as digits with a point and
# its unit; one off-route message a departure, after which the car is on its new route, which
# starts where the car is: the bar measures the way the drive still goes (from the fixes, with
# the network's distance factors).
#   velko_guided_drive_test.sh DEVICE VELKO GPSSYNTH ROUTE GPSMATCH CONFIG SKINSHOT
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

# Network points of the region: the start on 누리고속도로 west of 가람IC, the goal by 가람시청, and
# a point north of the junction where the planned route turns off the street the drive stays on.
start=45729040,13495908
goal=45763755,13506271
detour=45762100,13500525
cp -r "$dev" "$dir/plan" || fail "copy the sample device"
saved="$dir/plan/Storage Card/VelkoData"
"$route" --root "$dir/plan" --net --from $start --to $goal --save planned > "$dir/planned.txt" 2> /dev/null ||
  fail "velko-route planned"
"$route" --root "$dir/plan" --net --from $start --via $detour --to $goal --save drive > "$dir/drive.txt" 2> /dev/null ||
  fail "velko-route drive"
length=$(head -1 "$dir/planned.txt" | sed -n 's/.* length=\([0-9]*\) .*/\1/p')
[ -n "$length" ] || fail "no route length"
"$synth" --route "$saved/driveR.vkp" --speed 80 --seed 1 --stop 10 --out "$dir/drive.nmea" 2> /dev/null ||
  fail "velko-gpssynth"
split_fixes "$dir/drive.nmea"
fixes=$(ls "$dir/fix" | wc -l)
[ "$fixes" -ge 500 ] || fail "only $fixes fixes"

rm -rf "$dir/dev"
cp -r "$dev" "$dir/dev" || fail "copy the sample device"
cp "$saved/plannedR.vkp" "$dir/dev/My Documents/Velko/RouteTbl.bin" || fail "the route table"
# Heading up (setting 0).
"$config" --root "$dir/dev" --set 0=1 > /dev/null 2>&1 || fail "velko-config --set 0=1"
# A frame after every other fix; the car stands at the goal for the last ten fixes.
drive_script 11:58 2
VELKO_DRAWLOG=1 VELKO_SOUNDS=1 "$velko" --root "$dir/dev" --headless "$dir/drive.script" --out "$dir/out" \
  --builtin-font 2> "$dir/err.txt" || fail "velko ended with $?"
f=$dir/out/frames
[ -f "$f/f$((1000 + fixes - fixes % 2)).png" ] || fail "not every frame was taken"

# ---- what was said ----
what_was_said
said() { grep -qE " ([^ ]*,)?$1(,[^ ]*)?\$" "$dir/said.txt"; }
said 70 || fail "no exit prompt (고속도로 출구)"
said 74 || fail "no left-turn prompt"
said 75 || fail "no right-turn prompt"
said 82 || fail "no camera announced"
# The goal announced as near (the drive ends standing at it).
grep -qE ' [0-9]+,36,84,85$' "$dir/said.txt" || fail "the goal was not announced"
# One off-route message a departure: the drive leaves the planned route once, and a message
# again is only for a car that was guided on a route in between (a turn prompt said between
# the two; on the sample's grid of streets the route planned again may take another block
# than the drive does, and leaving it is another departure).
grep ' m24$' "$dir/said.txt" > "$dir/offroute.txt"
[ -s "$dir/offroute.txt" ] || fail "no off-route message"
awk '$2 == "m24" { if (seen && !turned) bad = 1; seen = 1; turned = 0; next }
     $2 ~ /(^|,)(74|75)(,|$)/ { turned = 1 } END { exit bad }' "$dir/said.txt" ||
  fail "off-route messages without a guided turn between: $(cut -d' ' -f1 "$dir/offroute.txt" | tr '\n' ' ')"
left=$(head -1 "$dir/offroute.txt" | cut -d' ' -f1)

# ---- the turn arrow at each manoeuvre prompt ----
# Heading up the arrow is flat.
arrows_at_prompts 2D
# The exit (under the highway panel), the left turn at the ramp's end, the right turn and the
# left one in town, each shown.
for want in 3,6 12,25 13,19; do
  grep -q " want=$want seen=[0-9]" "$dir/arrows.txt" || fail "no arrow $want shown at its prompt: $(tr '\n' ';' < "$dir/arrows.txt")"
done

# ---- what the frames show ----
ls "$f"/f1*.png | sort > "$dir/frames.txt"
# shellcheck disable=SC2046
drive bar $(cat "$dir/frames.txt") > "$dir/bar.txt"
# shellcheck disable=SC2046
drive message "경로를 이탈 하였습니다." $(cat "$dir/frames.txt") > "$dir/off.txt"
# The frame's fix number and time (ms), its bar, whether the off-route message shows.
sed 's|.*/f1\([0-9]*\)\.png|\1|' "$dir/frames.txt" | sed 's/^0*//' > "$dir/n.txt"
grep -F 'snapshot' "$dir/out/host.log" | grep '/f1[0-9]*\.png' | cut -f1 > "$dir/t.txt"
paste -d' ' "$dir/n.txt" "$dir/t.txt" "$dir/off.txt" "$dir/bar.txt" > "$dir/frames.tab"
[ "$(wc -l < "$dir/frames.tab")" = "$(wc -l < "$dir/frames.txt")" ] || fail "frames and their times"

# The first frame, before any fix: the route's own length, with its unit.
first=$(drive bar "$f/first.png")
awk -v b="$first" -v l="$length" 'BEGIN { split(b, p, " "); exit !(p[2] == "km" && p[1] * 1000 >= l - 50 && p[1] * 1000 <= l + 50) }' ||
  fail "the first frame's top bar reads '$first' for a route of $length m"
# Every reading is digits, a point, a digit and km; it reads 0.0 only within the last 200 m
# of the drive (measured from the fixes).
drive remaining "$dir/drive.nmea" > "$dir/remaining.txt"
awk 'NR == FNR { rem[FNR] = $1; next }
     $4 != "-" && !($4 ~ /^[0-9]+\.[0-9]$/ && $5 == "km") { print; bad = 1 }
     $4 == "0.0" && rem[$1] > 200 { print $0, rem[$1] " m to go"; bad = 1 } END { exit bad }' \
  "$dir/remaining.txt" "$dir/frames.tab" > "$dir/badbar.txt" ||
  fail "top bar readings: $(head -5 "$dir/badbar.txt" | tr '\n' ';')"
[ "$(awk '$4 != "-"' "$dir/frames.tab" | wc -l)" -ge 80 ] || fail "the top bar shows in few frames"
# The off-route message shows on the screen from the spoken one on; then the new route's bar.
awk -v t="$left" '$2 > t - 3000 && $2 < t + 5000 && $3 == 1 { found = 1 } END { exit !found }' "$dir/frames.tab" ||
  fail "the off-route message is not shown after it is spoken"
back=$(awk -v t="$left" '$2 > t && $3 == 0 && $4 != "-" { print $1; exit }' "$dir/frames.tab")
[ -n "$back" ] || fail "no top bar after the departure"
# From there the car is on its new route: within 40 s the bar shows, in most frames, the way
# the drive still goes, to the 0.1 km of its reading and the few fixes a busy machine may make
# the program late with (a route that began behind the car would leave it off that route).
awk -v from="$back" 'NR == FNR { rem[FNR] = $1; next }
     $1 >= from && $1 < from + 40 { n++; d = $4 * 1000 - rem[$1]; if ($4 != "-" && d <= 200 && d >= -200) near++; else print $1, $4, rem[$1] }
     END { exit !(near * 3 >= n * 2) }' "$dir/remaining.txt" "$dir/frames.tab" > "$dir/far.txt" ||
  fail "after the re-route the top bar is not the drive's way to the goal (fix, bar, metres): $(tr '\n' ';' < "$dir/far.txt")"
echo "velko guided drive checks passed"
