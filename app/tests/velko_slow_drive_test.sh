#!/bin/sh
# Three guided drives at walking pace, on copies of the sample device, headless, fixes fed into
# COM1 one a second, each with 5 m of scatter (velko-gpssynth --noise 5): at 7 km/h north-east from
# near 돌비사거리 to beyond 돌솜사거리 (1.2 km), at 7 km/h east from 돌개사거리 by 갈보사거리 and
# 별골사거리 (0.95 km), and at 5 km/h east over the edge between two map sheets (0.5 km). The device
# starts with the route, velko-route's plan.
# The checks, for each:
#   - the matched car (the engine's result) never lies more than 224 m from its fix (twice the
#     largest distance limit of the matcher; a car walked across a sheet edge onto the wrong link,
#     or on along the road ahead of its fixes, lands hundreds of metres to kilometres away);
#   - the car drawn (velko-gpsmatch's cx, cy: the matcher the program uses, paced as its map draws
#     it) never steps back against the car's course by more than 3 m, and by more than 1 m at no
#     more than one fix in a hundred: the fixes scatter by 5 m, and a car drawn that followed them
#     would step back at every other fix; the car's place and course at each fix come from the
#     same line driven without scatter;
#   - the program says each "목적지 부근" prompt once (no two alike) and ends the guidance once
#     ("경로 안내를 종료합니다");
#   - an off-route message ("경로를 벗어났습니다") is said only once the matched car (the engine's
#     result, which guidance follows) has been off the route for the three fixes before it.
#   velko_slow_drive_test.sh DEVICE VELKO GPSSYNTH ROUTE GPSMATCH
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

# slow NAME KMH FROM TO
slow() {
  name=$1 kmh=$2 from=$3 to=$4
  "$route" --root "$dir/plan" --net --from "$from" --to "$to" --save "$name" > "$dir/$name.txt" 2> /dev/null ||
    fail "$name: velko-route"
  "$synth" --route "$saved/${name}R.vkp" --speed "$kmh" --noise 5 --seed 5 --out "$dir/drive.nmea" 2> /dev/null ||
    fail "$name: velko-gpssynth"
  "$synth" --route "$saved/${name}R.vkp" --speed "$kmh" --seed 5 --out "$dir/truth.nmea" 2> /dev/null ||
    fail "$name: velko-gpssynth without scatter"
  "$match" --root "$dir/plan" --route "$saved/${name}R.vkp" "$dir/drive.nmea" > "$dir/$name.match" ||
    fail "$name: velko-gpsmatch"
  "$match" --root "$dir/plan" "$dir/truth.nmea" > "$dir/$name.truth" || fail "$name: velko-gpsmatch without scatter"

  # ---- the matched car, against its fix ----
  awk '/ mx=/ { for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
         if (v["status"] != 1) next
         dx = (v["mx"] - v["x"]) * 0.27654; dy = (v["my"] - v["y"]) * 0.30879; d = sqrt(dx * dx + dy * dy)
         if (d > 224) { printf "fix at %s: %.0f m; ", v["time"], d; bad = 1 } } END { exit bad }' \
    "$dir/$name.match" > "$dir/far.txt" || fail "$name: the matched car far from its fix: $(cat "$dir/far.txt")"

  # ---- the car drawn, against the car's course ----
  # The course at fix k is the way from the car's place at fix k-1 to that at k+1 (metres east and
  # north); the car drawn's step from k-1 to k, taken along it, is its way forward.
  awk 'function f(line, key,   i, kv) { for (i = 1; i <= split(line, t, " "); i++) { split(t[i], kv, "=");
                                          if (kv[1] == key) return kv[2] } }
       NR == FNR { if (/ cx=/) { n++; cx[n] = f($0, "cx"); cy[n] = f($0, "cy") } next }
       / cx=/ { m++; tx[m] = f($0, "x"); ty[m] = f($0, "y") }
       END { for (k = 3; k < m && k <= n; k++) {
               ex = (tx[k + 1] - tx[k - 1]) * 0.27654; ey = (ty[k + 1] - ty[k - 1]) * 0.30879
               l = sqrt(ex * ex + ey * ey); if (l < 1 || cx[k - 1] < 0 || cx[k] < 0) continue
               s = ((cx[k] - cx[k - 1]) * 0.27654 * ex + (cy[k] - cy[k - 1]) * 0.30879 * ey) / l
               fixes++; if (s < -1) { back++; printf "fix %d: %.1f m; ", k, s } if (s < -3) bad = 1 }
             if (fixes < 300) { print fixes " fixes"; bad = 1 }
             exit bad || back * 100 > fixes }' "$dir/$name.match" "$dir/$name.truth" > "$dir/back.txt" ||
    fail "$name: the car drawn steps back: $(cat "$dir/back.txt")"

  # ---- through the program ----
  split_fixes "$dir/drive.nmea"
  count=$(ls "$dir/fix" | wc -l)
  rm -rf "$dir/dev" "$dir/out"
  device_with_route "$saved/${name}R.vkp"
  drive_script 11:58 50
  VELKO_SOUNDS=1 "$velko" --root "$dir/dev" --headless "$dir/drive.script" --out "$dir/out" --builtin-font \
    2> "$dir/err.txt" || fail "$name: velko ended with $?"
  [ -f "$dir/out/frames/f$((1000 + count / 50 * 50)).png" ] || fail "$name: not every frame was taken"
  what_was_said
  cp "$dir/said.txt" "$dir/$name.said"
  # Each "목적지 부근" prompt once; the guidance ended once.
  awk '$2 ~ /(^|,)84,85$/ { if (seen[$2]++) bad = 1 } END { exit bad }' "$dir/said.txt" ||
    fail "$name: a prompt of the goal said again: $(tr '\n' ';' < "$dir/said.txt")"
  [ "$(grep -c ',86$' "$dir/said.txt")" = 1 ] || fail "$name: the guidance does not end once at the goal"
  # Every off-route message after three fixes whose matched link is off the route (the route's
  # links "map link dir" from velko-route's items).
  grep -F 'into COM1' "$dir/out/host.log" | cut -f1 > "$dir/fed.txt"
  [ "$(wc -l < "$dir/fed.txt")" = "$count" ] || fail "$name: not every fix was fed"
  sed -n 's/^item i=[0-9]* map=\([0-9]*\) link=\([0-9]*\) dir=\([0-9]\) .*/\1 \2 \3/p' "$dir/$name.txt" > "$dir/links.txt"
  sed -n 's/.* status=\([0-9]*\) map=\([0-9-]*\) link=\([0-9-]*\) dir=\([0-9-]*\) .*/\1 \2 \3 \4/p' \
    "$dir/$name.match" | paste -d' ' "$dir/fed.txt" - > "$dir/matched.txt"
  awk 'NR == FNR { on[$1 " " $2 " " $3] = 1; next }
       FILENAME ~ /matched/ { t[++n] = $1; off[n] = !($2 == 1 && on[$3 " " $4 " " $5]); next }
       $2 == "m24" { k = 0; for (i = 1; i <= n && t[i] < $1; i++) k = i
                     if (k < 3 || !off[k] || !off[k - 1] || !off[k - 2]) { print $1; bad = 1 } }
       END { exit bad }' "$dir/links.txt" "$dir/matched.txt" "$dir/said.txt" > "$dir/early.txt" ||
    fail "$name: an off-route message while the matched car kept to the route (ms): $(tr '\n' ' ' < "$dir/early.txt")"
  [ -z "${KEEP:-}" ] || mv "$dir/out" "$dir/$name.out"
}

slow dolbi 7 45789000,13532500 45792000,13535200
slow dolgae 7 45823000,13489500 45825800,13491800
slow edge 5 45755300,13520426 45756900,13520426
echo "velko slow drive checks passed"
