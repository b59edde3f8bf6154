#!/bin/sh
# Guided drives through knots of junctions a few metres apart and at walking pace, on copies of the
# sample device, headless, fixes fed into COM1 one a second, the device starting with the route
# (velko-route's plan, map units), its fixes exactly on it or scattered (velko-gpssynth --noise):
#   - k1z40: 40 km/h from 210657,540500 via 210661,541242 to 210667,541900, left twice through the
#     knot of 새개사거리 and 다개사거리 (13 m apart) onto the road parallel to the one it came by;
#   - sl4: 5 km/h with 5 m of scatter from 204536,530300 south to 204536,529700, across a sheet's
#     edge to 늘나사거리;
#   - d50: 50 km/h, heading up, from 202000,531000 to 197800,541000, whose goal lies at the knot of
#     갈실삼거리, 하내삼거리 and 다내사거리: its last 300 fixes;
#   - g30: 30 km/h from the south through 갈실삼거리, right there (network units
#     45742058,13531950 to 45743400,13532988);
#   - m20: 20 km/h with 5 m of scatter east into the knot of 솔재사거리, 돌벌사거리 and 마미사거리
#     (5 m apart), left there and on (45732644,13532566 to 45733649,13533500);
#   - g10: 10 km/h with 3 m of scatter from the east through 갈실삼거리, left there, and south
#     (45743400,13532988 to 45742058,13531950);
#   - f30: 30 km/h with 5 m of scatter north through 마람오거리 and 솔말사거리 (2 m apart), where the
#     route leaves the straight road for one 31 degrees off it (45804696,13546900 to
#     45803967,13548693);
#   - u30: 30 km/h with 5 m of scatter west to 들벌사거리, which has no U-turn, turned round there
#     through 빛울사거리 and 잎래삼거리 (a loop of 36 m, by a waypoint on its middle link) and back
#     east (45765200,13522463 via 45764117,13522452 to 45765400,13522463);
#   - one60: 60 km/h south along 국도43호선, a route of one link begun 565 m along its 2731 m
#     (45762670,13480500 to 45762670,13475100): the way to the goal counts from where the route
#     began, not from the link's start;
#   - k1z15 to k1z60: k1z40's route at 15 to 60 km/h: the car leaves the knot on the road 13 m
#     north of the one it came by, heading back beside it, past the knot's own ring (새개, 갈말,
#     별담: 21 m), which is no turn-round.
# The checks, for each, on what the program says and shows of a route the car follows:
#   - from the third fix on the matched place (velko-gpsmatch's) lies within 30 m of where the car
#     is (100 m with scatter), and guidance along the route (velko-gpsmatch --guide) finds it on
#     the route ("guide item=" not -1);
#   - no "경로를 벗어났습니다" (message 24) is said;
#   - guidance ends once ("경로 안내를 종료합니다"), said within 150 m of the end of the drive;
#   - the top bar's distance, in every frame that shows one, lies within 150 m of the way left
#     (measured along the drive's fixes without scatter).
#   velko_knot_drive_test.sh DEVICE VELKO GPSSYNTH ROUTE GPSMATCH CONFIG
set -u
dev=$1
velko=$2
synth=$3
route=$4
match=$5
config=$6
here=$(cd "$(dirname "$0")" && pwd)
. "$here/drive_common.sh"

# knot NAME KMH NOISE SKIP EVERY [--net] FROM [VIA] TO
#   the drive's fixes from the SKIP+1-th on, a frame after every EVERY-th.
knot() {
  name=$1 kmh=$2 noise=$3 skip=$4 every=$5
  shift 5
  plan_route "$name" "$@"
  "$synth" --route "$saved" --speed "$kmh" --noise "$noise" --seed 3 --out "$dir/all.nmea" 2> /dev/null ||
    fail "$name: velko-gpssynth"
  "$synth" --route "$saved" --speed "$kmh" --seed 3 --out "$dir/truth.nmea" 2> /dev/null ||
    fail "$name: velko-gpssynth without scatter"
  # The fixes from the SKIP+1-th on (a $GPGGA begins each).
  awk -v skip="$skip" '/^\$GPGGA/ { n++ } n > skip' "$dir/all.nmea" > "$dir/drive.nmea"
  awk -v skip="$skip" '/^\$GPGGA/ { n++ } n > skip' "$dir/truth.nmea" > "$dir/truth.cut"
  drive remaining "$dir/truth.cut" > "$dir/remaining.txt"
  # ---- the matched place (velko-gpsmatch on the same fixes) ----
  "$match" --root "$dir/plan" --route "$saved" "$dir/drive.nmea" > "$dir/matched.txt" || fail "$name: velko-gpsmatch"
  "$match" --root "$dir/plan" "$dir/truth.cut" > "$dir/truth.txt" || fail "$name: velko-gpsmatch without scatter"
  bound=30
  [ "$noise" = 0 ] || bound=100
  paste -d' ' "$dir/matched.txt" "$dir/truth.txt" |
    awk -v bound="$bound" '{ delete v; for (i = 1; i <= NF; i++) { split($i, kv, "="); if (!(kv[1] in v)) v[kv[1]] = kv[2]; t[kv[1]] = kv[2] }
           dx = (v["mx"] - t["x"]) * 0.27654; dy = (v["my"] - t["y"]) * 0.30879; d = sqrt(dx * dx + dy * dy)
           if (NR >= 3 && d > bound) { printf "fix %d: %.0f m; ", NR, d; bad = 1 } }
         END { exit bad || NR < 10 }' > "$dir/off.txt" ||
    fail "$name: the matched place farther than $bound m from the car: $(cat "$dir/off.txt")"
  "$match" --root "$dir/plan" --route "$saved" --guide "$dir/drive.nmea" > "$dir/guided.txt" ||
    fail "$name: velko-gpsmatch --guide"
  awk '/^time=/ { n++ } /^guide / && n >= 3 && $2 == "item=-1" { printf "fix %d; ", n; bad = 1 } END { exit bad }' \
    "$dir/guided.txt" > "$dir/offroute.txt" || fail "$name: fixes off the route: $(cat "$dir/offroute.txt")"
  split_fixes "$dir/drive.nmea"
  count=$(ls "$dir/fix" | wc -l)
  rm -rf "$dir/dev" "$dir/out"
  device_with_route "$saved"
  [ "$name" != d50 ] || "$config" --root "$dir/dev" --set 0=1 > /dev/null 2>&1 || fail "$name: heading up"
  drive_script 11:58 "$every"
  VELKO_SOUNDS=1 VELKO_DRAWLOG=1 "$velko" --root "$dir/dev" --headless "$dir/drive.script" --out "$dir/out" \
    --builtin-font 2> "$dir/err.txt" || fail "$name: velko ended with $?"
  [ -f "$dir/out/frames/f$((1000 + count / every * every)).png" ] || fail "$name: not every frame was taken"
  what_was_said
  cp "$dir/said.txt" "$dir/$name.said"

  # ---- what was said ----
  ! grep -q ' m24$' "$dir/said.txt" || fail "$name: 경로를 벗어났습니다 on a route followed: $(tr '\n' ';' < "$dir/said.txt")"
  grep ',86$' "$dir/said.txt" > "$dir/ended.txt"
  [ "$(wc -l < "$dir/ended.txt")" = 1 ] || fail "$name: guidance ended $(wc -l < "$dir/ended.txt") times: $(tr '\n' ';' < "$dir/said.txt")"
  # The fix fed last before the end was said, and the way left from it.
  grep -F 'into COM1' "$dir/out/host.log" | cut -f1 > "$dir/fed.txt"
  [ "$(wc -l < "$dir/fed.txt")" = "$count" ] || fail "$name: not every fix was fed"
  ended=$(cut -d' ' -f1 "$dir/ended.txt")
  awk -v t="$ended" 'NR == FNR { rem[FNR] = $1; next } $1 <= t { k = FNR } END { exit !(k > 0 && rem[k] <= 150) }' \
    "$dir/remaining.txt" "$dir/fed.txt" || fail "$name: guidance ended farther than 150 m from the end of the drive"

  # ---- the top bar ----
  ls "$dir/out/frames"/f1*.png | sort > "$dir/frames.txt"
  # shellcheck disable=SC2046
  drive bar $(cat "$dir/frames.txt") > "$dir/bar.txt"
  sed 's|.*/f1\([0-9]*\)\.png|\1|' "$dir/frames.txt" | sed 's/^0*//' | paste -d' ' - "$dir/bar.txt" > "$dir/frames.tab"
  awk 'NR == FNR { rem[FNR] = $1; next }
       $2 != "-" { n++; d = $2 * 1000 - rem[$1]; if (d > 150 || d < -150) { printf "fix %d: %s km, %.0f m left; ", $1, $2, rem[$1]; bad = 1 } }
       END { exit bad || n < 3 }' "$dir/remaining.txt" "$dir/frames.tab" > "$dir/far.txt" ||
    fail "$name: the top bar: $(cat "$dir/far.txt")"
  [ -z "${KEEP:-}" ] || mv "$dir/out" "$dir/$name.out"
}

# Map units (as the issue gives them) in network units: x = 45,000,000 + 3.75 x, y = 11,910,000 + 3 y.
net() { awk -v p="$1" 'BEGIN { split(p, a, ","); printf "%d,%d", 45000000 + a[1] * 3.75, 11910000 + a[2] * 3 }'; }
knot k1z40 40 0 0 5 --from "$(net 210657,540500)" --via "$(net 210661,541242)" --to "$(net 210667,541900)"
knot sl4 5 5 0 10 --from "$(net 204536,530300)" --to "$(net 204536,529700)"
knot d50 50 0 707 10 --from "$(net 202000,531000)" --to "$(net 197800,541000)"
knot g30 30 0 0 3 --from 45742058,13531950 --to 45743400,13532988
knot m20 20 5 0 5 --from 45732644,13532566 --to 45733649,13533500
knot g10 10 3 0 10 --from 45743400,13532988 --to 45742058,13531950
knot f30 30 5 0 5 --from 45804696,13546900 --to 45803967,13548693
knot u30 30 5 0 5 --from 45765200,13522463 --via 45764117,13522452 --to 45765400,13522463
knot one60 60 0 0 5 --from 45762670,13480500 --to 45762670,13475100
for kmh in 15 20 25 30 35 45 50 55 60; do
  knot "k1z$kmh" "$kmh" 0 0 5 --from "$(net 210657,540500)" --via "$(net 210661,541242)" --to "$(net 210667,541900)"
done
echo "velko knot drive checks passed"
