#!/bin/sh
# Drives straight through junctions that stand a few metres apart (a crossing of a dual
# carriageway, two T-junctions facing each other, three crossings in a knot of short links), on
# copies of the sample device, headless, fixes fed into COM1 one a second at 30, 40 and 50 km/h, a
# frame after every fix: each drive is velko-route's plan from some 300 m before the junctions to
# some 300 m after them, on the road straight through them, and the device starts with that route.
# The checks, for each drive: while the car drives, no two frames in a row are the same (the car,
# the turn distance and the top bar move with it), and the car the program draws (velko-gpsmatch's
# cx, cy: the matcher the program uses, paced along the road as the program's map draws it) never
# steps more than 20 m from one fix to the next.
#   velko_double_junction_drive_test.sh DEVICE VELKO GPSSYNTH ROUTE GPSMATCH
set -u
dev=$1
velko=$2
synth=$3
route=$4
match=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/drive_common.sh"

cp -r "$dev" "$dir/plan" || fail "copy the sample device"
saved="$dir/plan/Storage Card/VelkoData"

# through NAME KMH FROM TO MAP LINK
#   the route FROM to TO goes over LINK of MAP, the short link between the two junctions.
through() {
  name=$1 kmh=$2 from=$3 to=$4 map=$5 link=$6
  run=$name$kmh
  "$route" --root "$dir/plan" --net --from "$from" --to "$to" --save "$run" > "$dir/$run.txt" 2> /dev/null ||
    fail "$run: velko-route"
  grep -q "^item i=[0-9]* map=$map link=$link " "$dir/$run.txt" ||
    fail "$run: the route does not go through the pair: $(tr '\n' ';' < "$dir/$run.txt")"
  "$synth" --route "$saved/${run}R.vkp" --speed "$kmh" --seed 3 --out "$dir/drive.nmea" 2> /dev/null ||
    fail "$run: velko-gpssynth"

  # The car drawn, fix by fix: no step over 20 m.
  "$match" --root "$dir/plan" --route "$saved/${run}R.vkp" "$dir/drive.nmea" > "$dir/$run.match" ||
    fail "$run: velko-gpsmatch"
  awk '/ cx=/ { for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
         if (n++ && v["cx"] >= 0 && x >= 0) { dx = (v["cx"] - x) * 0.27654; dy = (v["cy"] - y) * 0.30879;
           step = sqrt(dx * dx + dy * dy); if (step > 20) { printf "fix %d: %.1f m; ", n, step; bad = 1 } }
         x = v["cx"]; y = v["cy"] } END { exit bad }' "$dir/$run.match" > "$dir/steps.txt" ||
    fail "$run: the car jumps: $(cat "$dir/steps.txt")"

  split_fixes "$dir/drive.nmea"
  count=$(ls "$dir/fix" | wc -l)
  rm -rf "$dir/dev" "$dir/out"
  cp -r "$dev" "$dir/dev" || fail "copy the sample device"
  cp "$saved/${run}R.vkp" "$dir/dev/My Documents/Velko/RouteTbl.bin" || fail "the route table"
  drive_script 11:58 1
  "$velko" --root "$dir/dev" --headless "$dir/drive.script" --out "$dir/out" --builtin-font 2> "$dir/err.txt" ||
    fail "$run: velko ended with $?"
  [ -f "$dir/out/frames/f$((1000 + count)).png" ] || fail "$run: not every frame was taken"
  # Every fix moves the car (the log has no stop): no frame equals the one before it. The first
  # few frames, while the program finds the car on the road, are left out.
  n=5
  while [ $n -lt "$count" ]; do
    a=$dir/out/frames/f$((1000 + n)).png
    b=$dir/out/frames/f$((1001 + n)).png
    ! cmp -s "$a" "$b" || fail "$run: frames $((n)) and $((n + 1)) are the same while the car drives"
    n=$((n + 1))
  done
  [ -z "${KEEP:-}" ] || mv "$dir/out" "$dir/$run.out"
}

# 솔모삼거리 and 마비삼거리 in 바람, northwards (5 m apart); 갈실삼거리 and 하내삼거리, northwards (6 m,
# and 하내삼거리 15 m before 다내사거리); 누실삼거리 and 마골삼거리, eastwards (10 m); three at once in
# 가람: 솔재사거리, 돌벌사거리 and 마미사거리 within 5 m of each other, eastwards over the 2 m link
# between the last two. Network units.
for kmh in 30 40 50; do
  through somo "$kmh" 45802809,13540900 45802809,13542870 8 68
  through galsil "$kmh" 45742058,13531950 45742058,13533900 2 133
  through nusil "$kmh" 45805550,13476153 45808000,13476153 6 186
  through solje "$kmh" 45732644,13532566 45734644,13532566 2 735
done
echo "velko double junction drive checks passed"
