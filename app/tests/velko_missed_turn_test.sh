#!/bin/sh
# Three guided drives that go straight on where their route turns, on copies of the sample device,
# headless, fixes fed into COM1 one a second, a frame after every fix (heading up), every sound
# kept: the device starts with its route (velko-route's plan), and the drive follows it to its
# first manoeuvre, goes straight past it, and from there follows what velko-route plans via a point
# just beyond the junction: the way a route planned again from the car goes on.
#   - west through 연동사거리 at 40 km/h, where the route turns left;
#   - north through 죽산사거리 at 60 km/h, where the route turns right;
#   - west through 들벌사거리 at 30 km/h with 5 m of scatter, where the route turns right: the
#     junction has no U-turn, and the route planned again turns the car round through the loop of
#     잎래삼거리 and 빛울사거리 (36 m) back into it;
#   - east to 돌벌사거리 at 15 km/h, where the route turns right into a knot's ring of short links
#     (4-15 m each) and the car goes on north past it: the car's place is not held in the ring
#     while the car drives away.
# The checks, for each: with exact fixes the matched place stays within 40 m of the car; the turn
# was announced before the car passed it; one departure gives one
# "경로를 벗어났습니다" (an off-route message again only after another prompt of a route) and the car
# is on the new route from then on (no second departure: the new route's next prompt was about a
# junction still ahead); the route planned again starts at or ahead of the car in the first frame
# that shows it (its start mark against the car's, heading up); and the car on the screen goes on
# through the junctions (it does not stand at each for seconds and then jump on).
#   velko_missed_turn_test.sh DEVICE VELKO GPSSYNTH ROUTE GPSMATCH CONFIG
set -u
dev=$1
velko=$2
synth=$3
route=$4
match=$5
config=$6
here=$(cd "$(dirname "$0")" && pwd)
. "$here/drive_common.sh"

cp -r "$dev" "$dir/plan" || fail "copy the sample device"
saved="$dir/plan/Storage Card/VelkoData"

# missed NAME KMH START VIA GOAL JUNCTION TURNCODE TURNCLIP FIXES NOISE
#   the route START to GOAL turns first at JUNCTION (guide code TURNCODE, said with clip TURNCLIP);
#   the drive goes START, VIA (just beyond the junction, straight on), GOAL; FIXES fixes are fed,
#   scattered by NOISE metres.
missed() {
  name=$1 kmh=$2 start=$3 via=$4 goal=$5 junction=$6 code=$7 clip=$8 count=$9 noise=${10}
  "$route" --root "$dir/plan" --net --from "$start" --to "$goal" --save "${name}planned" > "$dir/planned.txt" 2> /dev/null ||
    fail "$name: velko-route planned"
  first=$(grep -m1 '^guide ' "$dir/planned.txt" | sed -n 's/.* pos=\([0-9]*\) code=\([0-9]*\)$/\1 \2/p')
  grep -q "^item i=${first% *} .* name=$junction\$" "$dir/planned.txt" && [ "${first#* }" = "$code" ] ||
    fail "$name: the route does not turn first at $junction: $(grep '^guide ' "$dir/planned.txt" | head -2 | tr '\n' ';')"
  "$route" --root "$dir/plan" --net --from "$start" --via "$via" --to "$goal" --save "${name}drive" > "$dir/drive.txt" \
    2> /dev/null || fail "$name: velko-route drive"
  # The drive comes to the junction on the route's link and leaves it on another link than the
  # route's ("map link dir" of the items before and after the turn).
  link() { sed -n "s/^item i=$1 map=\([0-9]*\) link=\([0-9]*\) dir=\([0-9]\) .*/\1 \2 \3/p" "$2"; }
  into=$(link "${first% *}" "$dir/planned.txt")
  turn=$(link "$((${first% *} + 1))" "$dir/planned.txt")
  on=$(awk -v into="$into" '/^item / { split($3, m, "="); split($4, l, "="); split($5, d, "=");
         here = m[2] " " l[2] " " d[2]; if (prev == into) { print here; exit } prev = here }' "$dir/drive.txt")
  [ -n "$on" ] && [ "$on" != "$turn" ] || fail "$name: the drive does not go straight on at $junction ($into: $on)"
  "$synth" --route "$saved/${name}driveR.vkp" --speed "$kmh" --noise "$noise" --seed 3 --out "$dir/drive.nmea" 2> /dev/null ||
    fail "$name: velko-gpssynth"
  rm -rf "$dir/dev"
  split_fixes "$dir/drive.nmea" "$count"
  # Exact fixes: the matched place (velko-gpsmatch on the route planned) lies within 40 m of the
  # car from the third fix to the last fed (a route's choice at a junction waits some 17 m before
  # it leaves the route, and may take the car onto the route's way for a fix or two).
  if [ "$noise" = 0 ]; then
    "$match" --root "$dir/plan" --route "$saved/${name}plannedR.vkp" "$dir/drive.nmea" > "$dir/matched.txt" ||
      fail "$name: velko-gpsmatch"
    awk -v last="$count" 'NR > last { exit } { delete v; for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
           dx = (v["mx"] - v["x"]) * 0.27654; dy = (v["my"] - v["y"]) * 0.30879; d = sqrt(dx * dx + dy * dy)
           if (NR >= 3 && d > 40) { printf "fix %d: %.0f m; ", NR, d; bad = 1 } } END { exit bad }' \
      "$dir/matched.txt" > "$dir/far.txt" || fail "$name: the matched place farther than 40 m from the car: $(cat "$dir/far.txt")"
  fi
  [ "$(ls "$dir/fix" | wc -l)" = "$count" ] || fail "$name: fewer than $count fixes"
  cp -r "$dev" "$dir/dev" || fail "copy the sample device"
  cp "$saved/${name}plannedR.vkp" "$dir/dev/My Documents/Velko/RouteTbl.bin" || fail "the route table"
  # Heading up (setting 0): ahead of the car is up the screen.
  "$config" --root "$dir/dev" --set 0=1 > /dev/null 2>&1 || fail "velko-config --set 0=1"
  drive_script 11:58 1
  VELKO_DRAWLOG=1 VELKO_SOUNDS=1 "$velko" --root "$dir/dev" --headless "$dir/drive.script" --out "$dir/out" \
    --builtin-font 2> "$dir/err.txt" || fail "$name: velko ended with $?"
  [ -f "$dir/out/frames/f$((1000 + count)).png" ] || fail "$name: not every frame was taken"

  # ---- what was said ----
  what_was_said
  cp "$dir/said.txt" "$dir/$name.said"
  off=$(awk '$2 == "m24" { print $1; exit }' "$dir/said.txt")
  [ -n "$off" ] || fail "$name: the departure was not said"
  awk -v t="$off" -v c="$clip" '$1 < t && $2 ~ "(^|,)" c "(,|$)" { found = 1 } END { exit !found }' "$dir/said.txt" ||
    fail "$name: the turn at $junction was not announced before the car passed it: $(tr '\n' ';' < "$dir/said.txt")"
  # An off-route message again only after a prompt of the route planned again (a turn, the
  # road followed on, or the goal ahead where no turn is left); here the drive follows that route,
  # so there is no second one.
  awk '$2 == "m24" { if (seen && !guided) bad = 1; seen = 1; guided = 0; n++; next }
       $2 ~ /(^|,)(74|75|55)(,|$)|,36,84,85$/ { guided = 1 } END { exit bad || n != 1 }' "$dir/said.txt" ||
    fail "$name: off-route messages at $(grep ' m24$' "$dir/said.txt" | cut -d' ' -f1 | tr '\n' ' ')(ms): $(tr '\n' ';' < "$dir/said.txt")"
  awk -v t="$off" '$1 > t && $2 ~ /(^|,)(74|75|55)(,|$)|,36,84,85$/ { found = 1 } END { exit !found }' "$dir/said.txt" ||
    fail "$name: no prompt of the new route after the departure"

  # ---- the route planned again, in the frames ----
  # The frame's time (ms), then where the start mark points from the car ("-" when not shown).
  ls "$dir/out/frames"/f1*.png | sort > "$dir/frames.txt"
  grep -F 'snapshot' "$dir/out/host.log" | grep '/f1[0-9]*\.png' | cut -f1 > "$dir/t.txt"
  # shellcheck disable=SC2046
  drive start $(cat "$dir/frames.txt") | paste -d' ' "$dir/t.txt" - > "$dir/starts.txt"
  [ "$(wc -l < "$dir/starts.txt")" = "$count" ] || fail "$name: frames and their times"
  cp "$dir/starts.txt" "$dir/$name.starts"
  # The car drives on through every junction: the map under it does not stand for two frames in
  # a row (one may repeat where the car turns, while its course swings round).
  # shellcheck disable=SC2046
  drive still $(cat "$dir/frames.txt") | paste -d' ' "$dir/t.txt" - > "$dir/still.txt"
  awk '$2 == 1 && was { print; bad = 1 } { was = $2 } END { exit bad }' "$dir/still.txt" > "$dir/stood.txt" ||
    fail "$name: the car stood at (ms): $(cut -d' ' -f1 "$dir/stood.txt" | tr '\n' ' ')"
  # A new route from the departure on: its start mark comes up where none was shown before, or
  # its distance from the car changes by more than the car can drive between the frames that show
  # it (some 7 px a second at 40 km/h at the map's level; at most two seconds' way in one frame
  # after a wait at a junction, as much again for each frame that hid it, under the turn arrow or
  # off the screen, up to three), or it moves farther than that and a quarter turn of the map
  # about the car (heading up, at a turn) would take it (a start as far ahead of the car as the
  # last was behind): a mark that shows again near where it stood is the same route.
  # Where it first shows, the start lies at or ahead of the car: up the screen, at most 1 px down.
  awk -v t="$off" -v most=$((kmh * 7 * 2 / 40 + 3)) 'BEGIN { was = -1 } $2 == "-" { gap++; next }
       { d = sqrt($2 * $2 + $3 * $3); step = d - was; if (step < 0) step = -step
         drive = most * (gap < 2 ? gap + 1 : 3); moved = sqrt(($2 - wx) ^ 2 + ($3 - wy) ^ 2) }
       $1 > t - 2000 && (was < 0 || step > drive || moved > 1.42 * (d > was ? d : was) + drive) {
         n++; if ($3 > 1) { print; bad = 1 } }
       { was = d; wx = $2; wy = $3; gap = 0 } END { if (n != 1) print n " routes"; exit bad || n != 1 }' "$dir/starts.txt" > "$dir/behind.txt" ||
    fail "$name: the route planned again (time, start from the car in px): $(tr '\n' ';' < "$dir/behind.txt")"
  # Kept apart for a look at the frames (KEEP=1).
  mv "$dir/out" "$dir/$name.out"
}

missed west 40 45764617,13514180 45762447,13514410 45756217,13491858 연동사거리 12 74 90 0
missed north 60 45744349,13500631 45744500,13502578 45760444,13520958 죽산사거리 13 75 70 0
missed loop 30 45764600,13522463 45764140,13522463 45765700,13523130 들벌사거리 13 75 74 5
missed ring 15 45733102,13532551 45733641,13532677 45733387,13531207 돌벌사거리 13 75 80 0
echo "velko missed turn checks passed"
