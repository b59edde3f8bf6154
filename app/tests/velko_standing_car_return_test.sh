#!/bin/sh
# The map back on a car that stands still, headless on copies of the sample device: fixes
# synthesised along the road 2.6 km west of 마개사거리 that the drive tests start on (it runs
# straight south), 30 km/h for about 120 m and then standing at one place, speed 0, are fed into COM1 a
# fix a second. Five fixes after the car stopped, with the map following it, a tap on the map
# moves the map away; fourteen fixes of the standing car later the map still stands where the tap
# put it, and at the fifteenth it is back on the car, and stays there at the next two. Then the map
# is moved away once more and the GPS control (top left) brings it back at once.
# The check, in each frame's draw log: the car mark stands where the car drawn is (velko-gpsmatch's
# cx, cy: the matcher the program uses) on the map centred on the car or, while the map is away,
# on the map centred on the ground under the tapped point of the map centred on the car. Both are
# worked out by car_place_check.py on its own, from the level's scale or viewing distance
# (velko-mapshot) and, bird's-eye, the car's heading. North up and in the bird's-eye view.
#   velko_standing_car_return_test.sh DEVICE VELKO GPSSYNTH GPSMATCH CONFIG MAPSHOT
set -u
dev=$1
velko=$2
synth=$3
match=$4
config=$5
mapshot=$6
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] && echo "kept in $dir" || trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; tail -20 "$dir"/out*/host.log "$dir/err.txt" 2> /dev/null; exit 1; }

cp -r "$dev" "$dir/plan" || fail "copy the sample device"
"$synth" --points "197595,527978;197590,527850" --speed 30 --stop 30 --out "$dir/drive.nmea" 2> /dev/null ||
  fail "velko-gpssynth"
"$match" --root "$dir/plan" "$dir/drive.nmea" > "$dir/match.txt" || fail "velko-gpsmatch"
mkdir "$dir/fix"
awk -v out="$dir/fix" '/^\$GPGGA/ { n++ } n >= 1 { print > sprintf("%s/%04d.nmea", out, n) }' "$dir/drive.nmea"
# The fix from which the car drawn stands still on a road, at speed 0, to the last fix.
stop=$(awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
             n++; place = v["cx"] "," v["cy"]
             if (place != last || v["speed"] != 0 || v["link"] < 0) from = n + 1
             last = place }
           END { if (from <= n) print from }' "$dir/match.txt")
fixes=$(wc -l < "$dir/match.txt")
[ -n "$stop" ] && [ $((stop + 22)) -le "$fixes" ] ||
  fail "the car does not stand on a road for 23 fixes: from ${stop:-none} of $fixes"
# The fixes fed: moved at 5 after the stop, back at 20, and two more.
at=$((stop + 5))
car=$(awk -v n="$stop" 'NR == n { for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
                                 printf "%d,%d", (v["cx"] - 45000000) / 3.75, (v["cy"] - 11910000) / 3 }' "$dir/match.txt")
heading=$(awk -v n="$stop" 'NR == n' "$dir/match.txt" | sed -n 's/.* heading=\([0-9]*\) .*/\1/p')
level=11

# run NAME VIEWMODE: the fixes on a fresh copy, with the frames standing (fix $at), moved (the map
# tapped at 60, 200), m14 (14 fixes later), back (the 15th), after1 and after2 (one and two more),
# moved2 (tapped again) and gps (the GPS control tapped).
run() {
  name=$1 mode=$2
  rm -rf "$dir/dev"
  cp -r "$dev" "$dir/dev" || fail "copy the sample device"
  "$config" --root "$dir/dev" --set "0=$mode" > /dev/null || fail "velko-config --set 0=$mode"
  feed() { for n in $(seq "$1" "$2"); do printf 'serial feed COM1 fix/%04d.nmea\nwait 1000\n' "$n"; done; }
  {
    echo "clock 2024-06-15 11:58"
    echo "wait 500"
    echo "tap 144 249" # the start-up warning's "확인"
    echo "wait 300"
    feed 1 "$at"
    echo "snapshot standing"
    printf 'tap 60 200\nwait 300\nsnapshot moved\n'
    feed $((at + 1)) $((at + 14))
    echo "snapshot m14"
    feed $((at + 15)) $((at + 15))
    echo "snapshot back"
    feed $((at + 16)) $((at + 16))
    echo "snapshot after1"
    feed $((at + 17)) $((at + 17))
    echo "snapshot after2"
    printf 'tap 60 200\nwait 300\nsnapshot moved2\n'
    printf 'tap 17 17\nwait 300\nsnapshot gps\n'
    echo "quit"
  } > "$dir/$name.script"
  VELKO_DRAWLOG=1 "$velko" --root "$dir/dev" --headless "$dir/$name.script" --out "$dir/out-$name" --builtin-font \
    --no-audio 2> "$dir/err.txt" || fail "$name: velko ended with $?"
  [ -s "$dir/out-$name/msgbox.log" ] && fail "$name: a message was shown: $(cat "$dir/out-$name/msgbox.log")"
  [ -f "$dir/out-$name/frames/gps.png" ] || fail "$name: not every frame was taken"
}

# frames NAME CENTRE WHAT FRAME... -- VIEW...: the car mark in each frame where the car is (the car
# standing: its place at every one of those fixes is the stop's) on the map centred on CENTRE.
frames() {
  name=$1 centre=$2 what=$3
  shift 3
  : > "$dir/$name.shots"
  while [ "$1" != -- ]; do
    echo "$dir/out-$name/frames/$1.draw.txt $stop" >> "$dir/$name.shots"
    shift
  done
  shift
  python3 "$here/car_place_check.py" frames "$dir/match.txt" "$dir/$name.shots" "$centre" "$@" > "$dir/$name.txt" ||
    fail "$name, $what: $(grep FAIL "$dir/$name.txt" | head -3)"
  [ -n "${KEEP:-}" ] && cat "$dir/$name.txt"
}

# check NAME VIEW...: in the order taken, the frames on the map centred on the car and those on the
# map moved away, centred on the ground under the tapped point.
check() {
  name=$1
  shift
  moved=$(python3 "$here/car_place_check.py" ground "$car" "$@" 60 200) || fail "$name: the tapped ground"
  frames "$name" "$car" "the map not on the car before the move" standing -- "$@"
  frames "$name" "$moved" "the map not where it was moved" moved m14 -- "$@"
  frames "$name" "$car" "the map not back on the car after 15 fixes" back after1 after2 -- "$@"
  frames "$name" "$moved" "the map not moved again" moved2 -- "$@"
  frames "$name" "$car" "the map not back on the car with the GPS control" gps -- "$@"
}

scale() { "$mapshot" --root "$dir/plan" --level "$level" "$@" --out "$dir/shot.png" | sed -n 's/^scale=//p'; }

run north 0
check north "$(scale)" flat
run bird 2
check bird "$(scale --bird)" bird "$heading"
echo "velko standing car return checks passed"
