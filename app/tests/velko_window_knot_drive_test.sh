#!/bin/sh
# A guided drive through a knot in the program's real window under Xvfb, on a copy of the sample
# device that starts with its route (velko-route's plan, 20 km/h north through 마람오거리 and
# 솔말사거리, 2 m apart, where the route leaves the straight road for one 31 degrees off it), its
# fixes scattered by 5 m (velko-gpssynth --noise, another seed than the headless knot drive's) and
# fed into COM1 a second apart by the script the window runs, a frame every ten fixes, every sound
# kept. What the driver meets: no "경로를 벗어났습니다" (message 24) on the route followed, and
# guidance ended once ("경로 안내를 종료합니다"). Skipped (77) only where Xvfb or its tools are
# missing.
#   velko_window_knot_drive_test.sh DEVICE VELKO GPSSYNTH ROUTE GPSMATCH
set -u
dev=$1
velko=$2
synth=$3
route=$4
match=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/drive_common.sh"
. "$here/window_common.sh"

plan_route fork --from 45804696,13546900 --to 45803967,13548693
"$synth" --route "$saved" --speed 20 --noise 5 --seed 1 --out "$dir/drive.nmea" 2> /dev/null || fail "velko-gpssynth"
split_fixes "$dir/drive.nmea"
count=$(ls "$dir/fix" | wc -l)
[ "$count" -ge 60 ] || fail "only $count fixes"
device_with_route "$saved"
drive_script 11:58 10
# The script runs in the window, in real time.
VELKO_SOUNDS=1 ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$velko" --root "$dir/dev" --script "$dir/drive.script" \
  --out "$dir/out" --builtin-font 2> "$dir/err.txt" || fail "velko ended with $?"
[ -f "$dir/out/frames/f$((1000 + count / 10 * 10)).png" ] || fail "not every frame was taken"
what_was_said
! grep -q ' m24$' "$dir/said.txt" || fail "경로를 벗어났습니다 on a route followed: $(tr '\n' ';' < "$dir/said.txt")"
[ "$(grep -c ',86$' "$dir/said.txt")" = 1 ] || fail "guidance did not end once: $(tr '\n' ';' < "$dir/said.txt")"
echo "velko window knot drive checks passed"
