#!/bin/sh
# A new route searched while the car is guided on the expressway, on a copy of the sample device,
# headless: the device starts with its route (velko-route's plan from 누리고속도로's western end
# east past 가람IC into 가람시), and a drive along it is fed into COM1, one fix a second at
# 90 km/h. After the 100th fix, on the expressway with the highway panel up, the driver leaves the
# panel (its lower part), finds "다솜면" by name ("명칭검색"), shows 다솜면사무소 on the map
# ("위치보기") and searches the route there from the car ("경로탐색", the start taken from the car);
# the drive goes on.
# The checks, read with the skin's own digit images: before the search the panel shows the first
# route's distance and time; the route's summary names the new route's length and time; from then
# on, for the next 12 fixes (300 m), every frame in which the panel is up pairs the new route's
# distance (within 0.3 km of its length, falling) with the new route's time (its own time for
# it, not the estimate of the route before it: at most a minute below the summary's time).
#   velko_new_route_on_expressway_test.sh DEVICE VELKO GPSSYNTH ROUTE SKINSHOT
set -u
dev=$1
velko=$2
synth=$3
route=$4
shot=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/drive_common.sh"
check() { python3 "$here/guidance_check.py" "$@"; }

start=45722372,13497986
goal=45764117,13502514
cp -r "$dev" "$dir/plan" || fail "copy the sample device"
"$route" --root "$dir/plan" --net --from $start --to $goal --save first > "$dir/planned.txt" 2> /dev/null ||
  fail "velko-route"
saved=$(sed -n 's/^saved="\(.*\)"$/\1/p' "$dir/planned.txt")
[ -f "$saved" ] || fail "velko-route saved no route: $(tail -2 "$dir/planned.txt")"
grep -q '^result=0 .* highway=1 ' "$dir/planned.txt" || fail "the first route keeps off the expressway"
"$synth" --route "$saved" --speed 90 --seed 4 --out "$dir/drive.nmea" 2> /dev/null || fail "velko-gpssynth"
split_fixes "$dir/drive.nmea" 130
[ "$(ls "$dir/fix" | wc -l)" = 130 ] || fail "fewer than 130 fixes"

cp -r "$dev" "$dir/dev" || fail "copy the sample device"
cp "$saved" "$dir/dev/My Documents/Velko/RouteTbl.bin" || fail "the route table"
{
  echo "clock 2024-06-15 16:05"
  echo "wait 500"
  echo "tap 144 249"
  echo "wait 200"
  n=0
  for fix in $(ls "$dir/fix"); do
    n=$((n + 1))
    echo "serial feed COM1 fix/$fix"
    echo "wait 1000"
    echo "snapshot f$((1000 + n))"
    if [ $n = 100 ]; then
      printf 'tap 120 230\nwait 300\ntap 21 299\nwait 300\ntap 69 64\nwait 300\n'
      printf 'text "다"\nwait 100\ntext "솜"\nwait 100\ntext "면"\nwait 300\ntap 80 94\nwait 300\n'
      printf 'tap 120 269\nwait 300\nanswer yes\ntap 120 299\nwait 1500\nsnapshot route\n'
    fi
  done
  echo "quit"
} > "$dir/drive.script"
VELKO_DRAWLOG=1 "$velko" --root "$dir/dev" --headless "$dir/drive.script" --out "$dir/out" --builtin-font 2> "$dir/err.txt" ||
  fail "velko ended with $?"
f=$dir/out/frames
[ -f "$f/f1130.png" ] || fail "not every frame was taken"
grep -q '현위치로 출발지를 설정하시겠습니까?' "$dir/out/msgbox.log" || fail "no question for the start"

# The panel's digits, from the skin.
mkdir "$dir/img"
for d in 0 1 2 3 4 5 6 7 8 9; do
  "$shot" --root "$dir/dev" --image "HighWayMode\\숫자$d" --out "$dir/img/$d.png" > /dev/null 2>&1 || fail "velko-skinshot"
done
"$shot" --root "$dir/dev" --image 'HighWayMode\숫자점' --out "$dir/img/point.png" > /dev/null 2>&1 || fail "velko-skinshot"
"$shot" --root "$dir/dev" --image 'HighWayMode\숫자콜론' --out "$dir/img/colon.png" > /dev/null 2>&1 || fail "velko-skinshot"
digits=""
for d in 0 1 2 3 4 5 6 7 8 9; do digits="$digits $d=$dir/img/$d.png"; done
# panel FRAME: "DISTANCE HH:MM" as the panel shows them, or "-" when the panel is not up.
panel() {
  grep -q 'text="HighWayMode\\\\고속모드_하단"' "$f/$1.draw.txt" || { echo -; return; }
  # shellcheck disable=SC2086
  echo "$(check read 130 10 182 36 $digits .="$dir/img/point.png" -- "$f/$1.png")" \
    "$(check read 180 14 240 40 $digits :="$dir/img/colon.png" -- "$f/$1.png")"
}
old=$(panel f1100)
[ "$old" != - ] || fail "no highway panel on the expressway before the search"
# The summary of the new route: its length (km) and time.
summary() { sed -n "s|^text .* owner=\"[^\"]*/다중탐색\" hidden=\"\" text=\"\\(.*\\)\"\$|\\1|p" "$f/route.draw.txt"; }
length=$(summary | grep -x '[0-9]*\.[0-9]' | head -1)
time=$(summary | grep -x '[0-9][0-9]:[0-9][0-9]' | head -1)
[ -n "$length" ] && [ -n "$time" ] || fail "no route summary after 경로탐색: $(summary | tr '\n' ' ')"
[ "${old#* }" != "$time" ] || fail "the new route's time $time is the old one's: the check cannot tell them apart"
minutes() { echo "$1" | awk -F: '{ print $1 * 60 + $2 }'; }
# The frames of the first 12 fixes after the search (300 m driven) in which the panel is up.
for n in $(seq 101 112); do echo "$n $(panel f$((1000 + n)))"; done > "$dir/after.txt"
awk '$2 != "-"' "$dir/after.txt" > "$dir/shown.txt"
[ "$(wc -l < "$dir/shown.txt")" -ge 5 ] || fail "the panel is up in few frames after the search: $(tr '\n' ';' < "$dir/after.txt")"
awk -v len="$length" -v t="$(minutes "$time")" '
  { split($3, hm, ":"); m = hm[1] * 60 + hm[2] }
  $2 > len + 0.05 || $2 < len - 0.3 { print "distance not the new route'\''s: " $0; bad = 1 }
  m > t || m < t - 1 { print "time not the new route'\''s: " $0; bad = 1 }
  seen && $2 > d { print "distance rises: " $0; bad = 1 }
  { d = $2; seen = 1 }
  END { exit bad }' "$dir/shown.txt" > "$dir/bad.txt" ||
  fail "the panel after the new route ($length km, $time; before it $old): $(head -4 "$dir/bad.txt" | tr '\n' ';')"
echo "velko new route on the expressway checks passed"
