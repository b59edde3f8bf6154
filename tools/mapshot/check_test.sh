#!/bin/sh
# velko-mapshot on a freshly built sample device: water, sky and traffic colours probed at known
# pixels, the scale bar against the map at every level in use, a saved route drawn in both route
# colours, the drag, and the city centre from the street to the region compared with the goldens
# (built-in font, so no font package is involved). UPDATE_GOLDENS=1 rewrites the goldens.
set -eu
mkdevice=$1
mapshot=$2
route=$3
golden=$4
mdcdump=$5
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
sh "$(dirname "$0")/../mkdevice/testing/sample_device.sh" "$mkdevice" "$dir/root" > /dev/null
fail() { echo "FAIL: $*"; cat "$dir/out.txt" 2> /dev/null; exit 1; }
shot() { "$mapshot" --root "$dir/root" --builtin-font "$@" > "$dir/out.txt" || fail "velko-mapshot $*"; }
value() { grep "^$1=" "$dir/out.txt" | head -1 | sed "s/^$1=//"; }
probe() { grep "^probe=$1 " "$dir/out.txt" | sed 's/.* rgb=//'; }
same() {
  if [ "${UPDATE_GOLDENS:-0}" = 1 ]; then cp "$1" "$golden/$2"; return; fi
  cmp -s "$1" "$golden/$2" || fail "$2 differs from its golden"
}

# Map points of the sample region (kilometres east and north of its south-west corner, network
# 45720000 + km / 0.00027654, 13470000 + km / 0.00030879, then map x = trunc(trunc(dx x 0.2222)
# x 1.2) and y = trunc(dy / 3)): the lake 가람호's middle (16.5, 17.05), 국도43호선 north of the
# river (11.8, 15.3), 가람시청's landmark label (12.0, 11.3) and the city centre, the program's
# default position (11.56, 10.80).
lake=207910,538405
n43=203378,536408
hall=203570,532198
centre=203143,531663
# Level 9 spans 1.6 km across the screen's 240 pixels: 60 pixels above the middle lie 413 m north
# of it, inside the lake (0.78 km from its middle to its shore northwards).
shot --level 9 --center $lake --probe 120,100 --out "$dir/flat-day.png"
[ "$(value mode)" = flat ] || fail "flat mode"
[ "$(value level)" = 9 ] || fail "level"
[ "$(value centre)" = $lake ] || fail "centre"
[ "$(value layers)" = 59 ] || fail "layers opened"
[ "$(value night)" = 0 ] || fail "noon is day"
[ "$(probe 120,100)" = 160,200,240 ] || fail "day water"

shot --level 9 --center $lake --night --probe 120,100 --out "$dir/flat-night.png"
[ "$(value night)" = 1 ] || fail "--night"
[ "$(probe 120,100)" = 20,40,80 ] || fail "night water"

# January 19:00 is night by the month table, June 12:00 day.
shot --level 9 --center $lake --time 2027-01-10T19:00 --probe 120,100 --out "$dir/january.png"
[ "$(value night)" = 1 ] || fail "January evening"
[ "$(probe 120,100)" = 20,40,80 ] || fail "night colours in the evening"

shot --level 9 --bird --center $lake --probe 120,10 --out "$dir/bird-day.png"
[ "$(value mode)" = bird ] || fail "bird mode"
[ "$(probe 120,10)" = 150,150,255 ] || fail "day sky"

shot --level 9 --bird --night --heading 45 --center $lake --probe 3,3 --out "$dir/bird-night.png"
[ "$(probe 3,3)" = 68,68,83 ] || fail "night sky"

# The city centre from the street to the region, flat and bird's-eye, by day and night: the
# goldens (looked at, frame by frame, when they were made).
shot --level 11 --center $centre --out "$dir/street.png"
same "$dir/street.png" street.png
shot --level 8 --center $centre --out "$dir/district.png"
same "$dir/district.png" district.png
shot --level 4 --center $centre --out "$dir/region.png"
same "$dir/region.png" region.png
shot --level 10 --center $centre --bird --out "$dir/street-bird.png"
same "$dir/street-bird.png" street-bird.png
shot --level 8 --center $centre --night --out "$dir/district-night.png"
same "$dir/district-night.png" district-night.png

# The levels keep their zoom: by the program's fixed factor, 30 pixels measure on the map what the
# scale bar's picture says at every level in use (the
# bar's pictures by level: 1 and 2 the first, 3 the second, 4 and 5 the third, 6 to 11 the fourth
# to the ninth): the printed scale (pixels a map unit) times the picture's distance over the
# metres of a map unit along x (0.27654 m a network unit over 0.26667 map units a network unit).
manifest="$(dirname "$0")/../mkdevice/skin/controls.txt"
for level in 2 3 4 6 7 8 9 10 11; do
  case $level in 2) n=1 ;; 3) n=2 ;; 4) n=3 ;; *) n=$((level - 2)) ;; esac
  label=$(grep "^DistBar\\\\$n|" "$manifest" | cut -d'|' -f4)
  metres=$(echo "$label" | sed 's/km$/000/; s/m$//')
  shot --level $level --center $centre --out "$dir/scale.png"
  awk -v s="$(value scale)" -v m="$metres" 'BEGIN { px = s * m / (0.27654 / (480000 * 4.6296296296296297e-7 * 1.2))
       exit !(px > 29.5 && px < 30.5) }' || fail "level $level: the bar's $label is not 30 pixels at scale $(value scale)"
done

# The broadcast link of 국도43호선 northbound north of the river (as velko-route --darc gives it
# for a route along it) at 5 km/h: the congested colour beside the road, across the middle row;
# without a speed no congested colour there.
"$route" --root "$dir/root" --net --from 45762670,13519224 --to 45762670,13521491 --darc > "$dir/darc.txt" 2>&1 ||
  fail "velko-route --darc"
link=$(grep '^darc i=0 ' "$dir/darc.txt" | sed 's/.* fwd=\([0-9]*\) .*/\1/')
[ -n "$link" ] || fail "no broadcast link on 국도43호선"
row=""
for x in $(seq 100 160); do row="$row --probe $x,160"; done
# shellcheck disable=SC2086
shot --level 8 --center $n43 --traffic "$link=5" $row --out "$dir/traffic.png"
grep -q 'rgb=255,0,128$' "$dir/out.txt" || fail "congested traffic colour"
same "$dir/traffic.png" traffic.png
# shellcheck disable=SC2086
shot --level 8 --center $n43 $row --out "$dir/no-traffic.png"
grep -q 'rgb=255,0,128$' "$dir/out.txt" && fail "a link without speed was drawn"

# A saved route northwards along 국도43호선 from the middle of the view, active: the band. Across
# its leg at row 122 (38 pixels north of the start): the selected route's pens of 8 and 6 cover
# 9 and 7 pixels, outer, seven inner pixels, outer.
"$route" --root "$dir/root" --net --from 45762670,13519224 --to 45762670,13521491 --save trip > /dev/null 2>&1 ||
  fail "velko-route"
file="$dir/root/Storage Card/VelkoData/tripR.vkp"
shot --level 8 --center $n43 --route "$file" --out "$dir/route.png"
same "$dir/route.png" route.png
shot --level 8 --center $n43 --route "$file" --probe 115,122 --probe 116,122 --probe 117,122 \
  --probe 123,122 --probe 124,122 --probe 125,122 --out "$dir/r.png"
[ "$(probe 116,122)" = 152,250,253 ] || fail "outer route colour"
[ "$(probe 117,122)" = 255,68,68 ] || fail "inner route colour"
[ "$(probe 123,122)" = 255,68,68 ] || fail "inner route colour, right edge"
[ "$(probe 124,122)" = 152,250,253 ] || fail "outer route colour, right edge"
[ "$(probe 125,122)" != 152,250,253 ] && [ "$(probe 115,122)" != 152,250,253 ] || fail "the band is wider than 9"
# A route from the city centre (the program's default position: network 45761786,13504989) to the
# town 나래 (its crossing at 4.5 km east, 20.5 km north: 45736273,13536388) is on screen at the
# default view (the default position, level 11): some of its band's inner colour shows.
"$route" --root "$dir/root" --net --from 45761786,13504989 --to 45736273,13536388 --save town > /dev/null 2>&1 ||
  fail "velko-route to 나래"
check="$(dirname "$0")/../../app/tests/story_check.py"
shot --route "$dir/root/Storage Card/VelkoData/townR.vkp" --out "$dir/town.png"
[ "$(python3 "$check" count "$dir/town.png" 0 0 240 320 255 68 68)" -ge 200 ] || fail "the route to 나래 is not on screen"
# A route that is not there is refused before the map is drawn (exit 2), one that holds no route
# is said as not of its kind (exit 1); neither leaves a picture or a leak report.
for c in "none.vkp|2|cannot open" "device.ini|1|holds no route: not a route file"; do
  code=0
  rm -f "$dir/x.png"
  "$mapshot" --root "$dir/root" --route "$dir/root/${c%%|*}" --out "$dir/x.png" > "$dir/out.txt" 2> "$dir/err.txt" || code=$?
  rest=${c#*|}
  [ $code = "${rest%%|*}" ] || fail "route ${c%%|*}: exit $code, ${rest%%|*} expected"
  grep -q "${rest#*|}" "$dir/err.txt" || fail "route ${c%%|*} is not said: $(head -2 "$dir/err.txt")"
  [ -e "$dir/x.png" ] && fail "route ${c%%|*}: a map was drawn"
  ! grep -q 'LeakSanitizer' "$dir/err.txt" || fail "route ${c%%|*} leaks: $(head -5 "$dir/err.txt")"
done
# The saved route named however the user writes its path: through the root written another way,
# absolute, or from another folder; a file outside the device root is refused and said so.
(cd "$dir" && "$mapshot" --root ./root/ --builtin-font --route "$(pwd)/root/Storage Card/VelkoData/townR.vkp" \
  --out "$dir/town2.png" > /dev/null) || fail "a route by its absolute path under --root ./root/"
(cd "$dir/root/Storage Card" && "$mapshot" --root ../ --builtin-font --route VelkoData/townR.vkp \
  --out "$dir/town3.png" > /dev/null) || fail "a route by a path relative to the current folder"
cmp -s "$dir/town.png" "$dir/town2.png" && cmp -s "$dir/town.png" "$dir/town3.png" || fail "the route drawn differs by its path's form"
cp "$dir/root/Storage Card/VelkoData/townR.vkp" "$dir/outside.vkp"
code=0
"$mapshot" --root "$dir/root" --route "$dir/outside.vkp" --out "$dir/x.png" > "$dir/out.txt" 2> "$dir/err.txt" || code=$?
[ $code = 2 ] && grep -q 'not a file under the device root' "$dir/err.txt" || fail "a route outside the root: exit $code, $(cat "$dir/err.txt")"
# A folder where a colour or level file should be: the file is said to be missing, exit 1 (no abort).
for name in "Storage Card/MapData/level.bin" "Storage Card/MapData/Color/para.bin"; do
  mv "$dir/root/$name" "$dir/aside"
  mkdir "$dir/root/$name"
  code=0
  "$mapshot" --root "$dir/root" --out "$dir/x.png" > "$dir/out.txt" 2> "$dir/err.txt" || code=$?
  rmdir "$dir/root/$name"
  mv "$dir/aside" "$dir/root/$name"
  [ $code = 1 ] && grep -q 'missing' "$dir/err.txt" || fail "a folder as $name: exit $code, $(head -3 "$dir/err.txt")"
done

# A flat drag of 10 pixels per tick for 25 ticks: the first snapshot (twice the window wide) is
# used up after 240 pixels and the end of the drag adds the last 10, so the centre moves east by
# 250 pixels over the scale (the printed scale is rounded: one unit of slack).
shot --level 9 --center $lake --drag 10,0,25 --out "$dir/drag.png"
scale=$(value scale)
east=$(value centre | cut -d, -f1)
awk -v s="$scale" -v e="$east" -v x0="${lake%,*}" 'BEGIN { d = e - (x0 + 240 / s + 10 / s); exit !(d > -2 && d < 2) }' ||
  fail "drag moved the centre to $east"

# Without --center the map opens where the program opens it: the default position.
shot --level 9 --out "$dir/default.png"
[ "$(value centre)" = $centre ] || fail "the default centre: $(value centre)"

# With the device's skin: 가람시청's landmark label carries symbol 6, the skin's 20 x 20
# "DisSymbol\006" (fill 138,26,106) centred on the label point, the middle of the view (120, 160):
# 9 pixels left of it lies the symbol, 13 above it no more.
shot --level 9 --center $hall --skin --probe 111,160 --probe 120,147 --out "$dir/skin.png"
[ "$(probe 111,160)" = 138,26,106 ] || fail "the skin's landmark symbol"
[ "$(probe 120,147)" != 138,26,106 ] || fail "the skin's symbol is 20 high, centred"
# Without --skin the map shows the same pictures (the program's own), not numbered stand-ins.
shot --level 9 --center $hall --probe 111,160 --out "$dir/noskin.png"
[ "$(probe 111,160)" = 138,26,106 ] || fail "without --skin: not the skin's landmark symbol"

# Every facility category shows its picture on the map: for each nearby-facility layer (shown as
# after a nearby search of its category) and each point-of-interest layer at level 10 (or 11), the map
# centred on its first facility shown there (whose mask has bit 9: a facility that would lie on
# another label at a level is left out of it) shows,
# around the middle, the fill of the skin's picture that the record names (a landmark picture
# "DisSymbol\Landmark\NNN" for the named records, the map symbol "DisSymbol\NNN" for the 8-byte
# ones).
core="$(dirname "$0")/../mkdevice/skin/core.txt"
k=0
for layer in HOSP PHARM LPG OIL SERVICE PARKING BANK HOTEL FASTFOOD SUBWAY \
             POI_BANK POI_REST POI_HOTEL POI_SPORT POI_HOSP POI_CULTURE POI_CAR; do
  "$mdcdump" --root "$dir/root" "NEIGH\\$layer.MDC" > "$dir/layer.txt" || fail "velko-mdcdump $layer"
  # A category whose facilities all stand by other labels at level 10 (labels are kept apart at
  # every heading of the map) is looked at level 11, where one shows (mask bit 10).
  for level in 10 11; do
    first=$(grep -E '^  (label|symbol)' "$dir/layer.txt" | while read -r line; do
      mask=$(echo "$line" | sed 's/.* mask 0x\([0-9a-f]*\) .*/\1/')
      if [ $((0x$mask & (1 << (level - 1)))) != 0 ]; then echo "$line"; break; fi
    done)
    [ -n "$first" ] && break
  done
  [ -n "$first" ] || fail "no facility in $layer shown at level 10 or 11"
  first="  $first"
  code=$(echo "$first" | sed 's/^ *[a-z]*:* symbol:* \([0-9]*\).*/\1/')
  at=$(echo "$first" | sed 's/.* at (\([0-9]*\), \([0-9]*\)).*/\1,\2/')
  case "$first" in *label*) picture=$(printf 'DisSymbol\\Landmark\\%03d' "$code") ;;
                   *) picture=$(printf 'DisSymbol\\%03d' "$code") ;; esac
  fill=$(grep -F "$picture|" "$core" | head -1 | cut -d'|' -f5 | sed 's/#\(..\)\(..\)\(..\)/\1 \2 \3/')
  [ -n "$fill" ] || fail "$layer: no skin picture $picture"
  set -- $fill
  rgb="$((0x$1)) $((0x$2)) $((0x$3))"
  if [ $k -lt 10 ]; then show="--nearby $k"; else show="--poi $((k - 10))"; fi
  # shellcheck disable=SC2086
  shot --skin --center "$at" $show --level "$level" --out "$dir/facility-$layer.png"
  # shellcheck disable=SC2086
  n=$(python3 "$check" count "$dir/facility-$layer.png" 95 130 145 180 $rgb)
  [ "$n" -ge 40 ] || fail "$layer: $n pixels of $picture's $rgb around its facility at $at"
  k=$((k + 1))
done

# Bad option values fail with exit 2 and a line naming the value; probes off the 240 x 320
# screen are refused before anything is drawn.
while read -r option value; do
  rm -f "$dir/x.png"
  code=0
  "$mapshot" --root "$dir/root" --builtin-font $option "$value" --out "$dir/x.png" > "$dir/out.txt" 2> "$dir/err.txt" ||
    code=$?
  [ $code = 2 ] || fail "$option $value: exit $code, 2 expected"
  grep -q -- "^velko-mapshot: $option $value" "$dir/err.txt" || fail "$option $value: the value is not named"
  [ ! -s "$dir/out.txt" ] && [ ! -e "$dir/x.png" ] || fail "$option $value: output despite the refusal"
done << EOF
--level 17
--level 99
--level 0
--level 9x
--traffic 1=abc
--probe -1,0
--probe 0,320
--probe 240,319
--probe 240,0
--probe 3,-5
--nearby 10
--poi 7
--nearby -1
--time 2026-02-30T10:00
--time 2026-02-29T10:00
--time 2026-04-31T10:00
--time 2100-02-29T10:00
--time 2026-00-10T10:00
EOF
# The days the calendar has are taken: 29 February of a leap year (2024, and 2000 though a century),
# the last of April and of December.
for day in 2024-02-29 2000-02-29 2026-04-30 2026-12-31; do
  shot --level 9 --center $lake --time "${day}T12:00" --out "$dir/day.png"
done
# The screen's last pixel can be read.
shot --level 9 --center $lake --probe 239,319 --out "$dir/corner.png"
[ -n "$(probe 239,319)" ] || fail "the corner pixel"
# An output that cannot be written (a folder): an error, exit non-zero, and nothing of success.
code=0
"$mapshot" --root "$dir/root" --builtin-font --out "$dir" > "$dir/out.txt" 2> "$dir/err.txt" || code=$?
[ $code != 0 ] || fail "a folder as output was accepted"
grep -q 'is a folder, not a file' "$dir/err.txt" || fail "the unwritable output is not said"
[ ! -s "$dir/out.txt" ] || fail "success printed for an unwritable output: $(cat "$dir/out.txt")"
# An output in a folder that is not there is refused before the work (exit 2, as a path under a file
# is): before the route below would be found missing, and with no picture or lines printed.
for out in "$dir/missing/m.png" "$dir/flat-day.png/m.png"; do
  code=0
  "$mapshot" --root "$dir/root" --builtin-font --route "$dir/none.vkp" --out "$out" > "$dir/out.txt" 2> "$dir/err.txt" ||
    code=$?
  [ $code = 2 ] || fail "--out $out: exit $code, 2 expected: $(head -1 "$dir/err.txt")"
  head -1 "$dir/err.txt" | grep -qF "velko-mapshot: --out $out: " || fail "--out $out is not named: $(head -1 "$dir/err.txt")"
  [ ! -s "$dir/out.txt" ] || fail "--out $out: printed $(head -1 "$dir/out.txt")"
done
[ ! -e "$dir/missing" ] || fail "the missing folder was made"
# A picture that cannot be written (the file-size limit standing in for a full disk): exit 1, the path
# and the reason said, nothing printed, neither the picture nor its temporary file left.
code=0
(
  trap '' XFSZ
  ulimit -f 1
  exec "$mapshot" --root "$dir/root" --builtin-font --level 9 --center $lake --out "$dir/full.png"
) > "$dir/out.txt" 2> "$dir/err.txt" || code=$?
[ $code = 1 ] || fail "a write over the size limit: exit $code, 1 expected"
grep -qxF "velko-mapshot: $dir/full.png: cannot be written (File too large)" "$dir/err.txt" ||
  fail "the failed write does not say its path and reason: $(cat "$dir/err.txt")"
[ ! -s "$dir/out.txt" ] || fail "a failed write printed $(head -1 "$dir/out.txt")"
[ ! -e "$dir/full.png" ] && [ ! -e "$dir/full.png.tmp" ] || fail "a failed write left a file"
# A root without map data is said as every tool says it, with exit 2.
mkdir -p "$dir/empty"
code=0
"$mapshot" --root "$dir/empty" --out "$dir/x.png" > /dev/null 2> "$dir/err.txt" || code=$?
[ $code = 2 ] || fail "an empty root: exit $code, 2 expected"
grep -q "^velko-mapshot: no MapData folder on the device $dir/empty " "$dir/err.txt" ||
  fail "an empty root: $(head -1 "$dir/err.txt")"
echo "velko-mapshot checks passed"
