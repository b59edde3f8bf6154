#!/bin/sh
# Guided drives that leave their road for the open land beside it, on copies of the sample device,
# headless, fixes fed into COM1 one a second at 30 km/h, a frame after every fix (heading up),
# every sound kept. The route runs south along 국도43호선 between the towns, a straight road with
# fields on its west for more than 250 m, to 들솜사거리, and left there along 명동로. Each drive
# follows it for some 230 m, turns west off the road across the field to 250 m from it and drives
# south there, a minute off the road in all. There the matcher's place lies on no link: the car is
# to be planned for from the road nearest to it, after a bounded wait.
#   - field: the drive ends in the field;
#   - back: the drive comes back onto the road and follows it, left at 들솜사거리, to the goal.
# The checks, for each:
#   - the drive's fixes in the field lie on no link (velko-gpsmatch's status 2), more than 30 of
#     them farther than 110 m from the road (the only road within 280 m of the field);
#   - "경로를 벗어났습니다" (message 24) is said once, for the departure: a route planned from the
#     road nearest to the car, which the car has not reached yet, is no route it left;
#   - the first route planned again is shown while the car is still in the field, on no link, at
#     most 18 s after the message: the message comes once the way driven off the route adds up to
#     31 m and the guidance proposes a re-route at 51 m, 2.4 s later at 8.3 m/s; the traffic watch
#     takes the proposal at its next cycle (within 2 s) and asks at each cycle after (2 s apart),
#     the worker puts off four asks for a fix on a link and plans at the fifth (10 s), and the
#     route shows at the next frame (1 s): 15.4 s, with 2.6 s to spare;
#   - each route planned again in the field starts from the car's place (its start mark stands
#     within 10 px, 16 m, of the car where it first shows: heading up, 1.6 m a pixel);
#   - velko exits 0.
# For field: the last route planned again, the route table's at the end, begins on the road nearest
# to the car: the route's road in the route's direction, across from the car's place (its length is
# the way along the road from there to the junction and on to the goal, within 40 m).
# For back: the car back on the road is guided along the route planned from the field, with no
# route planned again (the start mark does not come up again), each of the turn's prompts said once
# ("700미터 앞", "500미터 앞", "300미터 앞", "잠시 후" with "좌회전"), and guidance ends once, after
# the turn.
#   velko_off_road_reroute_test.sh DEVICE VELKO GPSSYNTH ROUTE GPSMATCH CONFIG
set -u
dev=$1
velko=$2
synth=$3
route=$4
match=$5
config=$6
here=$(cd "$(dirname "$0")" && pwd)
. "$here/drive_common.sh"

# Map units in network units: x = 45,000,000 + 3.75 x, y = 11,910,000 + 3 y.
net() { awk -v p="$1" 'BEGIN { split(p, a, ","); printf "%d,%d", 45000000 + a[1] * 3.75, 11910000 + a[2] * 3 }'; }
# The road: 국도43호선 runs north-south at x 203379 (map units), one straight link from 들솜사거리
# (network 45762670,13473006) to y 523946; the goal lies on 명동로, straight east from the junction
# to 45765300,13472974: 45763500,13472996 on it, 229.5 m along (map 203600,520998).
road=203379
plan_route off --from "$(net "$road,522600")" --to 45763500,13472996
first=$(sed -n 's/^item i=0 \(map=[0-9]* link=[0-9]* dir=[0-9]\) .*/\1/p' "$dir/planned.txt")
[ -n "$first" ] && grep -q '^item i=0 .* name=들솜사거리$' "$dir/planned.txt" ||
  fail "the route does not run along the road to 들솜사거리: $(tr '\n' ';' < "$dir/planned.txt")"
# South on the road, west off it (250 m), and south in the field (250 m).
field="$road,522600;$road,522350;203138,522300;203138,522030"

# off_road NAME POINTS [cut]
#   the drive through POINTS (map units) and its common checks; cut: the drive ends with its last
#   frame (a route planned after it would not be seen). Leaves "$dir/said.txt", "$dir/place.txt"
#   ("FIX STATUS METRES": velko-gpsmatch's status of each fix and its metres west of the road),
#   "$dir/starts.txt" ("TIME FIX DX DY": each frame's time, the fix fed last and where the start
#   mark points from the car), "$dir/new.txt" ("TIME FIX STATUS METRES": the frames that show a
#   route planned again) and `off`, the message's time.
off_road() {
  name=$1
  "$synth" --points "$2" --speed 30 --out "$dir/drive.nmea" 2> /dev/null || fail "$name: velko-gpssynth"
  split_fixes "$dir/drive.nmea"
  count=$(ls "$dir/fix" | wc -l)

  # ---- the matched place of each fix ----
  "$match" --root "$dir/plan" "$dir/drive.nmea" > "$dir/matched.txt" || fail "$name: velko-gpsmatch"
  awk -v road=45762670 '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
         d = (road - v["x"]) * 0.27654; printf "%d %d %.0f\n", NR, v["status"], d }' \
    "$dir/matched.txt" > "$dir/place.txt"
  [ "$(wc -l < "$dir/place.txt")" = "$count" ] || fail "$name: velko-gpsmatch: a fix without its place"
  # Every fix more than 30 m from the road lies on no link, and more than 30 of them lie beyond
  # 110 m.
  awk '$3 > 30 && $2 != 2 { print; bad = 1 } $3 > 110 { far++ } END { exit bad || far < 30 }' "$dir/place.txt" \
    > "$dir/linked.txt" ||
    fail "$name: the fixes in the field are not on no link (fix status metres): $(tr '\n' ';' < "$dir/linked.txt")"

  # ---- the drive ----
  rm -rf "$dir/dev" "$dir/out"
  device_with_route "$saved"
  # Heading up (setting 0): the map's scale is the same all round the car.
  "$config" --root "$dir/dev" --set 0=1 > /dev/null 2>&1 || fail "$name: velko-config --set 0=1"
  drive_script 11:58 1
  if [ "${3:-}" = cut ]; then
    sed '/^wait 5000$/d' "$dir/drive.script" > "$dir/cut.script" && mv "$dir/cut.script" "$dir/drive.script"
  fi
  VELKO_DRAWLOG=1 VELKO_SOUNDS=1 "$velko" --root "$dir/dev" --headless "$dir/drive.script" --out "$dir/out" \
    --builtin-font 2> "$dir/err.txt" || fail "$name: velko ended with $?"
  [ -f "$dir/out/frames/f$((1000 + count)).png" ] || fail "$name: not every frame was taken"

  # ---- what was said ----
  what_was_said
  grep ' m24$' "$dir/said.txt" > "$dir/off.txt"
  [ "$(wc -l < "$dir/off.txt")" = 1 ] ||
    fail "$name: $(wc -l < "$dir/off.txt") off-route messages: $(tr '\n' ';' < "$dir/said.txt")"
  off=$(cut -d' ' -f1 "$dir/off.txt")

  # ---- the routes planned again, in the frames ----
  ls "$dir/out/frames"/f1*.png | sort > "$dir/frames.txt"
  grep -F 'snapshot' "$dir/out/host.log" | grep '/f1[0-9]*\.png' | cut -f1 > "$dir/t.txt"
  sed 's|.*/f1\([0-9]*\)\.png|\1|; s/^0*//' "$dir/frames.txt" > "$dir/n.txt"
  # shellcheck disable=SC2046
  drive start $(cat "$dir/frames.txt") | paste -d' ' "$dir/t.txt" "$dir/n.txt" - > "$dir/starts.txt"
  [ "$(wc -l < "$dir/starts.txt")" = "$count" ] || fail "$name: frames and their times"
  # A route planned again after the message: its start mark comes up within 10 px of the car where
  # the frame before showed none or showed it 20 px farther or more (the car drives 5 px a second).
  awk -v t="$off" 'NR == FNR { place[$1] = $2 " " $3; next }
       $3 != "-" { d = sqrt($3 * $3 + $4 * $4) }
       $1 > t && $3 != "-" && d <= 10 && (was < 0 || was >= d + 20) { print $1, $2, place[$2] }
       { was = $3 == "-" ? -1 : d }' "$dir/place.txt" "$dir/starts.txt" > "$dir/new.txt"
  [ -s "$dir/new.txt" ] || fail "$name: no route was planned again from the car after the message at $off ms"
  # shellcheck disable=SC2046
  set -- $(head -1 "$dir/new.txt")
  [ "$(($1 - off))" -le 18000 ] || fail "$name: the route was planned again $(($1 - off)) ms after the message"
  [ "$3" = 2 ] || fail "$name: the route was planned again at fix $2, on a link (status $3, $4 m from the road)"
  # Every start mark that comes up after the message in the field comes up at the car.
  awk -v t="$off" 'NR == FNR { far[$1] = $3; next } $1 > t && $3 != "-" && far[$2] > 30 && !shown {
         if ($3 * $3 + $4 * $4 > 100) { print; bad = 1 } } { shown = $3 != "-" } END { exit bad }' \
    "$dir/place.txt" "$dir/starts.txt" > "$dir/away.txt" ||
    fail "$name: a start mark came up away from the car (time fix dx dy): $(tr '\n' ';' < "$dir/away.txt")"
}

# ---- field ----
off_road field "$field" cut
# The last route, from the route table: it begins on the road nearest to the car (the planned
# route's road, in its direction), where it lies across from the car's place at the last route
# planned again (the road runs north-south: at the fix's y), and runs along the road to the
# junction and on to the goal.
# shellcheck disable=SC2046
set -- $(tail -1 "$dir/new.txt")
[ "$3" = 2 ] || fail "field: the last route was planned at fix $2, on a link"
"$route" --dump "$dir/dev/My Documents/Velko/RouteTbl.bin" > "$dir/last.txt" 2> /dev/null || fail "field: velko-route --dump"
grep -q "^item i=0 $first " "$dir/last.txt" ||
  fail "field: the last route does not begin on the road ($first): $(tr '\n' ';' < "$dir/last.txt")"
length=$(sed -n 's/^result=0 length=\([0-9]*\) .*/\1/p' "$dir/last.txt")
sed -n "$2p" "$dir/matched.txt" | awk -v len="$length" \
  '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
     d = (v["y"] - 13473006) * 0.30879 + 229.5; printf "%.0f m from the car'\''s place, %d m on the route", d, len
     exit !(len >= d - 40 && len <= d + 40) }' > "$dir/along.txt" ||
  fail "field: the last route does not begin across from the car at fix $2: $(cat "$dir/along.txt")"
[ -z "${KEEP:-}" ] || mv "$dir/out" "$dir/field.out"

# ---- back ----
# From the field back east onto the road, south on it to 들솜사거리 and east to the goal.
off_road back "$field;$road,521800;$road,521002;203600,520998"
# The last fix in the field (more than 30 m from the road), and when it was fed.
back=$(awk '$3 > 30 { last = $1 } END { print last }' "$dir/place.txt")
at=$(grep -F 'into COM1' "$dir/out/host.log" | sed -n "${back}p" | cut -f1)
[ -n "$at" ] || fail "back: the last fix in the field was not fed"
# No route planned again with the car back on the road: every one was planned in the field; and
# the start mark of the last stands at the car's place then and falls behind as the car drives on
# (past 20 px within 3 s): no start mark comes up within 20 px of the car after that (a route
# planned from the car on its link starts 2 s ahead of it, some 10 px).
awk '$3 != 2 { print; bad = 1 } END { exit bad }' "$dir/new.txt" > "$dir/again.txt" ||
  fail "back: a route planned again with the car on the road (time fix status metres): $(tr '\n' ';' < "$dir/again.txt")"
last=$(tail -1 "$dir/new.txt" | cut -d' ' -f1)
awk -v t="$last" '$1 > t + 3000 && $3 != "-" && $3 * $3 + $4 * $4 <= 400 { print; bad = 1 } END { exit bad }' \
  "$dir/starts.txt" > "$dir/again.txt" ||
  fail "back: a start mark at the car with the car back on the road (time fix dx dy): $(tr '\n' ';' < "$dir/again.txt")"
# The turn's prompts after the car left the field: 700, 500 and 300 m (clips 20, 18, 16) and
# "잠시 후" (34), each once, of the left turn (74).
for clips in 20,37,74 18,37,74 16,37,74 34,74; do
  n=$(awk -v t="$at" -v c="$clips" '$1 > t && $2 == c' "$dir/said.txt" | wc -l)
  [ "$n" = 1 ] || fail "back: $clips said $n times after the car left the field at $at ms: $(tr '\n' ';' < "$dir/said.txt")"
done
# Guidance ends once, after the turn (the last prompt of it).
turned=$(awk '$2 == "34,74" { print $1 }' "$dir/said.txt")
grep ',86$' "$dir/said.txt" > "$dir/ended.txt"
[ "$(wc -l < "$dir/ended.txt")" = 1 ] && [ "$(cut -d' ' -f1 "$dir/ended.txt")" -gt "$turned" ] ||
  fail "back: guidance did not end once after the turn: $(tr '\n' ';' < "$dir/said.txt")"
[ -z "${KEEP:-}" ] || mv "$dir/out" "$dir/back.out"
echo "velko off-road re-route checks passed"
