#!/bin/sh
# velko-route on a freshly built sample device: a route across the region with two waypoints,
# its saved file printed back with --dump, and a request that cannot succeed.
set -eu
mkdevice=$1
route=$2
synth=${3:-}
decode=${4:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
sh "$(dirname "$0")/../mkdevice/testing/sample_device.sh" "$mkdevice" "$dir/root" > /dev/null
# From 나래 (4.25, 20.5 km) to 바람 (24.25, 22.5 km) by 역전로 just before 가람역사거리 (12.35,
# 11.8 km: 45764659,13508214) and 지방도317 east of the roundabout, which runs straight from the
# ring's east node (14.75, 11.8 km) to (19.0, 12.3 km): at 16.5 km east 12.006 km north
# (45779666,13508861 is 16.5, 12.0 km). The first waypoint's item ends at the named crossing.
"$route" --root "$dir/root" --net --from 45735368,13536388 --via 45764659,13508214 \
  --via 45779666,13508861 --to 45807691,13542865 --save trip > "$dir/plan.txt" 2> /dev/null
fail() { echo "FAIL: $*"; cat "$dir/plan.txt"; exit 1; }
head -1 "$dir/plan.txt" | grep -q '^result=0 length=[1-9][0-9]* time=[1-9]' || fail "summary line"
grep -q '^search_ms=[0-9]' "$dir/plan.txt" || fail "search time line"
total=$(head -1 "$dir/plan.txt" | sed 's/.* length=\([0-9]*\).*/\1/')
first=$(grep '^item i=0 ' "$dir/plan.txt" | sed 's/.* remain=\([0-9]*\).*/\1/')
[ "$first" = "$total" ] || fail "first remaining distance $first is not the total $total"
grep '^item ' "$dir/plan.txt" | sed 's/.* remain=\([0-9]*\).*/\1/' | sort -n -r -c 2> /dev/null ||
  fail "remaining distances do not fall"
[ "$(grep -c '^item .* kind=2 ' "$dir/plan.txt")" = 2 ] || fail "two waypoint items"
grep '^item ' "$dir/plan.txt" | tail -1 | grep -q ' kind=3 ' || fail "goal item of kind 3"
grep -q '^guide .* code=60$' "$dir/plan.txt" || fail "goal guide code 60"
grep -Eq '^guide .* code=(4[6-9]|5[0-7])$' "$dir/plan.txt" || fail "roundabout exit code"
grep -q 'name=가람역사거리$' "$dir/plan.txt" || fail "Korean crossing name"
"$route" --dump "$dir/root/Storage Card/VelkoData/tripR.vkp" > "$dir/dump.txt"
grep -v '^search_ms=' "$dir/plan.txt" | grep -E '^(item|guide|facility) ' > "$dir/a.txt"
grep -E '^(item|guide|facility) ' "$dir/dump.txt" > "$dir/b.txt"
cmp -s "$dir/a.txt" "$dir/b.txt" || fail "--dump differs from the plan"
# --darc: the broadcast link-table indices of each item's link. 시청로 (a main road, 11.2 km
# north) is one broadcast stretch from a named crossing to the next: 성동사거리 (향교로's crossing,
# 11.2 km east), 시청사거리 (중앙로's, 11.8 km), ...; the city's streets meet it every 100 m at
# unnamed crossings, which cut it into links but not its stretches. From 11.27 km (45760754) to
# in front of 가람시청 at 11.95 km (45763213) the route drives it straight on: six links up to
# 시청사거리 with one pair of indices, then two after it with another. The dump of the saved route
# names the same; jamming the first pair (--traffic) takes a route from 11.23 km (45760609, on the
# start's link) off the second item's link, round by the streets beside 시청로, and that route
# names those indices only on the start's link.
"$route" --root "$dir/root" --net --from 45760754,13506271 --to 45763213,13506271 --darc --save city \
  > "$dir/city.txt" 2> /dev/null || fail "--darc"
# --save says on standard output where the route went (saved=PATH, the host path in quotes as it
# holds a space) and the file is there.
[ "$(grep '^saved=' "$dir/city.txt")" = "saved=\"$dir/root/Storage Card/VelkoData/cityR.vkp\"" ] ||
  fail "--save printed '$(grep '^saved=' "$dir/city.txt")'"
[ -s "$dir/root/Storage Card/VelkoData/cityR.vkp" ] || fail "--save wrote no file"
[ "$(grep -c '^item ' "$dir/city.txt")" = 8 ] || fail "eight items along 시청로: $(grep -c '^item ' "$dir/city.txt")"
grep '^darc ' "$dir/city.txt" | sed 's/^darc i=[0-9]* //' > "$dir/pairs.txt"
[ "$(wc -l < "$dir/pairs.txt")" = 8 ] || fail "one darc line per item"
grep -q 65535 "$dir/pairs.txt" && fail "a 시청로 link without broadcast indices"
[ "$(sed -n 1,6p "$dir/pairs.txt" | sort -u | wc -l)" = 1 ] || fail "one stretch up to 시청사거리"
[ "$(sed -n 6p "$dir/pairs.txt")" != "$(sed -n 7p "$dir/pairs.txt")" ] || fail "a new stretch after 시청사거리"
[ "$(sed -n 7p "$dir/pairs.txt")" = "$(sed -n 8p "$dir/pairs.txt")" ] || fail "one stretch after 시청사거리"
"$route" --dump "$dir/root/Storage Card/VelkoData/cityR.vkp" --root "$dir/root" --darc |
  grep '^darc ' > "$dir/dumpdarc.txt" || fail "--dump --darc"
grep '^darc ' "$dir/city.txt" | cmp -s - "$dir/dumpdarc.txt" || fail "--dump --darc differs from the plan"
jammed=$(sed -n 1p "$dir/pairs.txt" | sed 's/fwd=\([0-9]*\) back=\([0-9]*\)/--traffic \1=5 --traffic \2=5/')
second=$(grep '^item i=1 ' "$dir/city.txt" | sed 's/.* \(map=[0-9]* link=[0-9]*\) .*/\1/')
# shellcheck disable=SC2086
"$route" --root "$dir/root" --net --from 45760609,13506271 --to 45763213,13506271 --darc $jammed \
  > "$dir/jam.txt" 2> /dev/null || fail "--traffic on the printed indices"
grep -q "^item .* $second " "$dir/jam.txt" && fail "the jammed link $second is still on the route"
[ "$(grep '^darc ' "$dir/jam.txt" | grep -c " $(sed -n 1p "$dir/pairs.txt")\$")" = 1 ] ||
  fail "the jammed indices elsewhere than on the start's link"
# The saved route drives a synthesised receiver log that starts at the route's start.
if [ -n "$synth" ]; then
  "$synth" --route "$dir/root/Storage Card/VelkoData/tripR.vkp" --speed 60 --seed 3 \
    --out "$dir/trip.nmea" 2> /dev/null || fail "velko-gpssynth --route"
  "$decode" "$dir/trip.nmea" > "$dir/fixes.txt" || fail "velko-gpsdecode"
  [ "$(wc -l < "$dir/fixes.txt")" -gt 100 ] || fail "too few fixes from the saved route"
  # Start 45735368,13536388 in 1/100 arc-seconds is 127.04269 E, 37.60108 N.
  head -1 "$dir/fixes.txt" | awk '{
    for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
    dx = v["lon"] - 127.04269; dy = v["lat"] - 37.60108
    exit !(dx * dx + dy * dy < 0.005 * 0.005) }' || fail "the synthesised log does not start at the route start"
  head -c 100 /dev/zero > "$dir/zero.vkp"
  if "$synth" --route "$dir/zero.vkp" --out "$dir/x.nmea" 2> /dev/null; then fail "synth took a bad route"; fi
fi
# A goal far from every road cannot be planned: non-zero exit.
if "$route" --root "$dir/root" --net --from 45735368,13536388 --to 45000001,11910001 > /dev/null 2>&1; then
  fail "a failing request exited with 0"
fi
# A network whose vertex table is gone plans no route: exit 1, the summary still printed and the
# plan said as nothing found.
cp -r "$dir/root" "$dir/broken"
: > "$dir/broken/Storage Card/MapData/MRData/MRVertex.bin"
set +e
"$route" --root "$dir/broken" --from 203570,532144 --to 215625,523778 > "$dir/out.txt" 2> "$dir/err.txt"
code=$?
set -e
[ $code -eq 1 ] || fail "a plan over a network without vertices: exit $code"
grep -q '^result=[1-9][0-9]* ' "$dir/out.txt" || fail "no summary of the failed plan: $(cat "$dir/out.txt")"
grep -q "^velko-route: nothing found: no route from 203570,532144 to 215625,523778 " "$dir/err.txt" ||
  fail "the failed plan is not said: $(cat "$dir/err.txt")"
rm -rf "$dir/broken"
# A file that is not a route is refused.
head -c 100 /dev/zero > "$dir/zero.vkp"
if "$route" --dump "$dir/zero.vkp" > /dev/null 2>&1; then fail "a bad file was printed"; fi
# A refused value is named on a line before the usage text (exit 2).
for args in "--traffic 1=abc" "--traffic 70000=5" "--kind 9" "--kind 2x" "--from 1;2"; do
  set +e
  # shellcheck disable=SC2086
  "$route" --root "$dir/root" --net --from 45735368,13536388 --to 45807691,13542865 $args > /dev/null 2> "$dir/err.txt"
  code=$?
  set -e
  [ $code -eq 2 ] || fail "exit code 2 for: $args"
  head -1 "$dir/err.txt" | grep -q -- "^velko-route: $args: " || fail "the value is not named: $args"
done
# --save takes a name as the program's save dialog does: one that shows as no name (blanks only),
# would leave the storage folder or name a device is refused before anything is planned, and so is
# the name of a route saved before (names compare without regard to case on the device), which
# stays as it was.
saved="$dir/root/Storage Card/VelkoData"
cp "$saved/cityR.vkp" "$dir/city.before"
# So are a name that is not UTF-8 (it would be saved as other letters) and one too long for its file
# (a route name holds at most 250 bytes).
bad_utf8=$(printf 'bad\377x')
overlong=$(printf '%0300d' 0 | tr 0 x)
for name in ' ' '../../x' '..\..\x' 'a/b' '.hidden' 'c:' 'x*' 'city' 'CITY' "$bad_utf8" "$overlong"; do
  set +e
  "$route" --root "$dir/root" --net --from 45760754,13506271 --to 45763213,13506271 --save "$name" \
    > "$dir/out.txt" 2> "$dir/err.txt"
  code=$?
  set -e
  [ $code -eq 2 ] || fail "--save '$name': exit $code"
  grep -qF -- "velko-route: --save $name: " "$dir/err.txt" || fail "--save '$name' is not named: $(cat "$dir/err.txt")"
  [ -s "$dir/out.txt" ] && fail "--save '$name': a route was planned"
done
cmp -s "$dir/city.before" "$saved/cityR.vkp" || fail "a saved route was replaced"
[ -z "$(find "$dir" -name '*xR.vkp')" ] || fail "a refused name wrote a file: $(find "$dir" -name '*xR.vkp')"
# A device path with a line break in it stays on its saved= line, quoted with the break escaped.
nl='
'
mkdir "$dir/two${nl}lines"
mv "$dir/root" "$dir/two${nl}lines/root"
"$route" --root "$dir/two${nl}lines/root" --net --from 45760754,13506271 --to 45763213,13506271 --save nl \
  > "$dir/nl.txt" 2> /dev/null || fail "--save under a folder with a line break"
grep -qxF "saved=\"$dir/two\\nlines/root/Storage Card/VelkoData/nlR.vkp\"" "$dir/nl.txt" ||
  fail "the saved= line: $(grep -A1 '^saved=' "$dir/nl.txt")"
grep -q '^lines/' "$dir/nl.txt" && fail "the path broke the saved= line"
[ -s "$dir/two${nl}lines/root/Storage Card/VelkoData/nlR.vkp" ] || fail "no route under the folder with a line break"
echo "velko-route checks passed"
