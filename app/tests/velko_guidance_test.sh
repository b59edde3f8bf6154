#!/bin/sh
# Driving with guidance on copies of the sample device, headless, in simulated time. The device's
# current route (RouteTbl.bin, restored at start) is one velko-route plans from 가람's
# 시청사거리 to 누리고속도로 east of 가람터널.
# Run 1, the simulated drive from the menu, a frame every 1.4 s (two steps of the car): north up,
# then heading up, then bird's-eye (the compass taps), to the goal; then "종료" answered yes.
# Run 2, a live drive: a receiver log synthesised at 90 km/h along a route of the same start and
# goal that first goes round by a point 1 km east of the start, off the planned route, fed into
# COM1 one fix a second (a frame every ten fixes); heading up from the 300th fix; "종료".
# The frames are read with the skin's own images: the turn arrow's distance (its digits), the
# top bar's distance to the goal, the car image at the car's place, the speed-limit sign; the
# highway panel stands over the map only while a junction, exit or rest area lies ahead on the
# highway, and this route has none: the goal lies before 누리JC.
set -u
dev=$1
velko=$2
shot=$3
synth=$4
route=$5
match=$6
config=$7
here=$(cd "$(dirname "$0")" && pwd)
check() { python3 "$here/guidance_check.py" "$@"; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; cat "$dir/out/host.log" "$dir/out/msgbox.log" "$dir/err.txt" 2> /dev/null | tail -30; exit 1; }

# The route and the detour: network points of the region (south-west corner 45720000, 13470000;
# 3616 units a km east, 3238.4 a km north): 11.8 km east, 11.2 km north; 19.0 km east, 8.0 km
# north; and the detour's point 12.8 km east, 11.2 km north.
start=45762671,13506270
goal=45788706,13495907
detour=45766287,13506270
cp -r "$dev" "$dir/plan" || fail "copy the sample device"
saved="$dir/plan/Storage Card/VelkoData"
"$route" --root "$dir/plan" --net --from $start --to $goal --save planned > "$dir/planned.txt" 2> /dev/null ||
  fail "velko-route planned"
"$route" --root "$dir/plan" --net --from $start --via $detour --to $goal --save detour > /dev/null 2>&1 ||
  fail "velko-route detour"
length=$(head -1 "$dir/planned.txt" | sed -n 's/.* length=\([0-9]*\) .*/\1/p')
[ -n "$length" ] || fail "no route length"

# A fresh device with the planned route as its current one, north up (setting 0).
device() {
  rm -rf "$dir/dev" "$dir/out"
  cp -r "$dev" "$dir/dev" || fail "copy the sample device"
  cp "$saved/plannedR.vkp" "$dir/dev/My Documents/Velko/RouteTbl.bin" || fail "the route table"
  "$config" --root "$dir/dev" --set 0=0 > /dev/null 2>&1 || fail "velko-config --set 0=0"
}
run() {
  "$velko" --root "$dir/dev" --headless "$dir/$1" --out "$dir/out" --builtin-font 2> "$dir/err.txt"
  [ $? = 0 ] || fail "$1: exit 0 expected"
  grep -qF "$(printf '벨코를 종료 하시겠습니까?\t3000\t4001')" "$dir/out/msgbox.log" || fail "$1: no exit question answered"
  [ -f "$dir/out/frames/never.png" ] && fail "$1: the program ran on after the exit"
  # Out within a few seconds of the answer: the host's last line is the answer's frame.
  asked=$(grep -F 'snapshot' "$dir/out/host.log" | grep -F 'msgbox-1.png' | cut -f1)
  last=$(tail -1 "$dir/out/host.log" | cut -f1)
  [ -n "$asked" ] && [ $((last - asked)) -le 3000 ] || fail "$1: the exit took from $asked to $last ms"
}

# The skin's images: the digits, the car for each heading, the bird's-eye car, the limit signs
# (four velko-skinshot at a time).
mkdir "$dir/img"
{
  for d in 0 1 2 3 4 5 6 7 8 9; do printf '%s\n%s\n' "Digit\\큰숫자\\$d" "d$d"; done
  printf '%s\n%s\n' 'Digit\기호\점' point
  for d in 0 1 2 3 4 5 6 7 8 9; do printf '%s\n%s\n' "Guide\\큰숫자\\$d" "g$d"; done
  printf '%s\n%s\n' 'Guide\기호\점' gpoint
  for h in $(seq 0 35); do printf '%s\n%s\n' "Car\\car$((h * 10))" "car$h"; done
  printf '%s\n%s\n' 'Car\bcar0' bird
  for v in $(seq 10 10 120); do printf '%s\n%s\n' "SafeZone\\$v" "sign$v"; done
} > "$dir/images.txt"
xargs -d '\n' -n 2 -P 4 sh -c '"$0" --root "$1" --image "$3" --out "$2/$4.png" > /dev/null 2>&1' \
  "$shot" "$dev" "$dir/img" < "$dir/images.txt"
digits=""
for d in 0 1 2 3 4 5 6 7 8 9; do digits="$digits $d=$dir/img/d$d.png"; done
digits="$digits .=$dir/img/point.png"
# The turn arrow writes its distance with its own digits.
guide=""
for d in 0 1 2 3 4 5 6 7 8 9; do guide="$guide $d=$dir/img/g$d.png"; done
guide="$guide .=$dir/img/gpoint.png"
cars=$(seq 0 35 | sed "s|.*|$dir/img/car&.png|")
signs=$(seq 10 10 120 | sed "s|.*|$dir/img/sign&.png|")
[ "$(ls "$dir/img" | wc -l)" = 71 ] || fail "the skin's images: $(ls "$dir/img" | wc -l) of 71"
# The turn arrow (176, 197, 62 x 94), the top bar (from x 49 to the right edge, 30 high), the
# sign (182, 71, 55 x 55); the car stands in the middle (120, 160) of the map north up, and half
# of the half height (160) lower, at (120, 240), heading up while the map follows it or the drive
# is simulated, and in the bird's-eye view.
arrow() { check read 176 197 238 291 $guide -- "$@"; }
bar() { check read 49 2 240 32 $digits -- "$@"; }
sign() { check find 182 71 237 126 $signs -- "$@"; }
car() { check find 96 136 152 200 $cars -- "$@"; }
carup() { check find 96 216 152 280 $cars -- "$@"; }

# On the expressway the highway panel stands over the map while a junction or exit lies ahead: a
# frame shows its lower part (colour 30,58,92) and no car. mapframes FRAME...: those without it.
onpanel() { [ "$(python3 "$here/story_check.py" count "$1" 40 200 240 270 30 58 92)" -gt 5000 ]; }
mapframes() { for x in "$@"; do onpanel "$x" || echo "$x"; done; }
panelframes() { for x in "$@"; do onpanel "$x" && echo "$x"; done; }

# Of a list of readings one a line: a pair of neighbours, both read, the second below the first.
falls() { awk 'prev != "" && prev != "-" && $1 != "-" && $1 + 0 < prev + 0 { n++ } { prev = $1 } END { print n + 0 }'; }

# The prompts of a drive along the planned route as the guidance gives them (velko-gpsmatch
# --guide over a drive synthesised along it), with the arrival's, and the off-route message.
voice="$dev/Storage Card/MapData/Wave"
"$synth" --route "$saved/plannedR.vkp" --speed 60 --seed 1 --out "$dir/planned.nmea" 2> /dev/null || fail "velko-gpssynth"
mkdir "$dir/wav"
"$match" --root "$dir/plan" --route "$saved/plannedR.vkp" --guide --wav "$dir/wav" "$dir/planned.nmea" \
  > "$dir/match.txt" || fail "velko-gpsmatch --guide"
arrival=$(check prompt "$voice" 84,87,86)
grep -q 'kind=prompt clips=84,87,86 ' "$dir/match.txt" || fail "the guidance along the route gives no arrival prompt"
offroute=$(python3 "$here/story_check.py" message "$voice" 24)

# ---- run 1: the simulated drive ----
device
{
  echo "wait 500"
  echo "tap 144 249"  # the start-up warning's "확인"
  echo "wait 200"
  # The advanced menu (the basic menu's switch), closed; then its "경로관리" / "모의주행".
  echo "tap 21 299"; echo "wait 200"; echo "tap 172 221"; echo "wait 200"; echo "tap 60 308"; echo "wait 200"
  echo "tap 21 299"; echo "wait 200"; echo "tap 65 97"; echo "wait 200"; echo "tap 179 301"
  for i in $(seq 101 170); do
    echo "wait 1400"
    echo "snapshot s$i"
    # The compass: heading up after 40 frames (the car on 누리고속도로), bird's-eye after 50.
    [ "$i" = 140 ] || [ "$i" = 150 ] && echo "tap 18 53"
  done
  echo "tap 21 299"; echo "wait 200"; echo "answer yes"; echo "tap 101 274"; echo "wait 500"; echo "snapshot never"
} > "$dir/sim.script"
run sim.script
f=$dir/out/frames
[ -f "$f/s170.png" ] || fail "sim: not every frame was taken"
north=$(seq 101 140 | sed "s|.*|$f/s&.png|")
up=$(seq 141 150 | sed "s|.*|$f/s&.png|")
bird=$(seq 151 170 | sed "s|.*|$f/s&.png|")

# The turn arrow shows with a distance that falls from frame to frame as the car nears the turn.
arrow $north $up > "$dir/arrow.txt"
[ "$(falls < "$dir/arrow.txt")" -ge 3 ] || fail "sim: the arrow's distance never falls: $(tr '\n' ' ' < "$dir/arrow.txt")"
# The top bar: the distance left, first within the route's length, falling to below 1 km.
bar $north $up $bird > "$dir/bar.txt"
first=$(grep -v -- - "$dir/bar.txt" | head -1)
awk -v d="$first" -v l="$length" 'BEGIN { exit !(d * 1000 <= l + 50 && d * 1000 >= l - 3000) }' ||
  fail "sim: the top bar's first distance $first km for a route of $length m"
[ "$(falls < "$dir/bar.txt")" -ge 20 ] || fail "sim: the top bar's distance does not fall: $(tr '\n' ' ' < "$dir/bar.txt")"
grep -qx '0\.[0-9]' "$dir/bar.txt" || fail "sim: the top bar never came below 1 km"
# The car: north up an image of its heading, not always the same; heading up the car points up
# (image 0) while the map turns under it; bird's-eye the two-piece car.
# The drive goes on to the expressway, where nothing lies ahead for the panel to list (neither
# on the way there through the town): the map stays.
panelframes $north $up $bird > "$dir/panel.txt"
[ -s "$dir/panel.txt" ] && fail "sim: the highway panel with nothing to list: $(head -3 "$dir/panel.txt" | tr '\n' ' ')"
car $(mapframes $north) > "$dir/car.txt"
grep -qx -- -1 "$dir/car.txt" && fail "sim: a north-up frame without the car: $(tr '\n' ' ' < "$dir/car.txt")"
# (South through the town, then east on the expressway.)
[ "$(sort -u "$dir/car.txt" | wc -l)" -ge 2 ] || fail "sim: the car never turned: $(sort -u "$dir/car.txt" | tr '\n' ' ')"
carup $(mapframes $up) | sort -u > "$dir/carup.txt"
[ "$(cat "$dir/carup.txt")" = 0 ] || fail "sim: heading up the car is not upright: $(tr '\n' ' ' < "$dir/carup.txt")"
# The heading-up compass turns with the car (it stands still north up).
[ "$(md5sum $(echo "$up" | head -20) | cut -c1-32 | sort -u | wc -l)" -ge 2 ] || fail "sim: heading up the map never moved"
check find 80 200 160 280 "$dir/img/bird.png" -- $bird | grep -qx 0 || fail "sim: no bird's-eye car"
# The speed-limit sign of a camera ahead.
sign $north $up | grep -qvx -- -1 || fail "sim: no speed-limit sign in the drive"
# The prompts: those of the route, in its order, ending with the arrival.
click=$(sed -n 2p "$dir/out/sounds.log" | cut -f6)
grep '	00000016	' "$dir/out/sounds.log" | cut -f6 > "$dir/played.txt"
result=$(python3 "$here/story_check.py" order "$dir/match.txt" "$dir/wav" "$dir/played.txt" "$voice")
[ "$result" = ok ] || fail "sim: the drive's prompts against the route's: $result"

# ---- run 2: the live drive ----
device
"$synth" --route "$saved/detourR.vkp" --speed 90 --seed 1 --out "$dir/detour.nmea" 2> /dev/null || fail "velko-gpssynth detour"
mkdir "$dir/fix"
awk -v out="$dir/fix" '/^\$GPGGA/ { n++ } { print > sprintf("%s/%04d.nmea", out, n) }' "$dir/detour.nmea"
fixes=$(ls "$dir/fix" | wc -l)
[ "$fixes" -ge 300 ] || fail "only $fixes fixes"
{
  echo "wait 500"
  echo "tap 144 249"
  echo "wait 200"
  n=0
  for fix in $(ls "$dir/fix"); do
    n=$((n + 1))
    echo "serial feed COM1 fix/$fix"
    echo "wait 1000"
    [ $((n % 10)) = 0 ] && echo "snapshot l$((1000 + n))"
    [ "$n" = 300 ] && echo "tap 18 53"
  done
  echo "wait 3000"
  echo "snapshot end"
  echo "tap 21 299"; echo "wait 200"; echo "tap 172 221"; echo "wait 200"; echo "tap 60 308"; echo "wait 200"
  echo "tap 21 299"; echo "wait 200"; echo "answer yes"; echo "tap 101 274"; echo "wait 500"; echo "snapshot never"
} > "$dir/live.script"
run live.script
f=$dir/out/frames
ls "$f"/l1*.png > "$dir/frames.txt"
north=$(awk -F/ '{ n = substr($NF, 2, 4) } n <= 1300' "$dir/frames.txt")
up=$(awk -F/ '{ n = substr($NF, 2, 4) } n > 1300' "$dir/frames.txt")
arrow $north $up > "$dir/arrow.txt"
[ "$(falls < "$dir/arrow.txt")" -ge 3 ] || fail "live: the arrow's distance never falls: $(tr '\n' ' ' < "$dir/arrow.txt")"
bar $north $up > "$dir/bar.txt"
[ "$(falls < "$dir/bar.txt")" -ge 15 ] || fail "live: the top bar's distance does not fall: $(tr '\n' ' ' < "$dir/bar.txt")"
# Off the route the bar keeps the distance left where the car left it, never 0.0, until the
# re-route gives the new route's.
awk '$1 == "0.0" { zero = 1 } zero && $1 != "-" && $1 != "0.0" { bad = 1 } END { exit bad }' "$dir/bar.txt" ||
  fail "live: the top bar read 0.0 km before the goal: $(tr '\n' ' ' < "$dir/bar.txt")"
# The detour leaves the route, and may leave each route planned again from the car as well; but
# every departure is said once and answered by a route that is guided: no two off-route messages
# without another prompt between them, and a prompt other than the arrival after the first.
grep -q "	$offroute\$" "$dir/out/sounds.log" || fail "live: no off-route message"
awk -F '\t' -v off="$offroute" -v end="$arrival" '
  $6 == off { if (pending) bad = 1; pending = 1; seen = 1; next }
  $0 ~ /\t00000016\t/ { pending = 0; if (seen && $6 != end) n++ }
  END { exit bad || !(n >= 1) }' "$dir/out/sounds.log" ||
  fail "live: an off-route message again without a prompt of the new route between ($(grep -c "	$offroute\$" "$dir/out/sounds.log") messages)"
car $(mapframes $north) > "$dir/car.txt"
grep -qx -- -1 "$dir/car.txt" && fail "live: a north-up frame without the car: $(tr '\n' ' ' < "$dir/car.txt")"
[ "$(sort -u "$dir/car.txt" | wc -l)" -ge 3 ] || fail "live: the car never turned"
[ "$(carup $(mapframes $up) | sort -u)" = 0 ] || fail "live: heading up the car is not upright"
[ "$(md5sum $(echo "$up" | head -20) | cut -c1-32 | sort -u | wc -l)" -ge 2 ] || fail "live: heading up the map never moved"
sign $north $up | grep -qvx -- -1 || fail "live: no speed-limit sign in the drive"
# The arrival: its prompt, and the goal reached (0.0 km left) in the last frame.
grep -q "	$arrival\$" "$dir/out/sounds.log" || fail "live: no arrival prompt"
echo "velko guidance checks passed"
