#!/bin/sh
# The top bar over a drive that leaves the expressway after its last facility, a rest area, on a
# copy of the sample device, headless: the device starts with its route (velko-route's plan from a
# street of 가람시 north of 가람IC to 나래, map units 204000,530500 to 193947,535220), and a drive
# along it is fed into COM1, one fix a second at 80 km/h, a frame after every fix: through the
# town onto 누리고속도로 westbound at 가람IC, past 누리휴게소(하), the route's only facility, off
# at 누리시점 at the expressway's western end and 11 km on through the country to the goal.
# Once on the expressway the driver leaves the highway panel for the map (its lower part), so that
# the top bar shows there as well.
# The checks: the bar shows the rest area's banner while the rest area lies less than a kilometre
# ahead, and from the fix it lies behind to the arrival every frame's bar shows the distance to
# the goal (within 300 m of the way the drive still goes) and the time left, both counting down.
#   velko_rest_area_drive_test.sh DEVICE VELKO GPSSYNTH ROUTE
set -u
dev=$1
velko=$2
synth=$3
route=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/drive_common.sh"

# Network units of the two map points (x * 3.75 + 45000000, y * 3 + 11910000, as the program
# converts them).
start=45765000,13501500
goal=45727299,13515660
plan_route rest --from $start --to $goal
# The route: into the expressway at 가람IC, one facility, the rest area (kind 2), and out at the
# expressway's end 누리시점 more than 10 km before the goal.
[ "$(grep -c '^facility ' "$dir/planned.txt")" = 1 ] || fail "not one facility on the route"
rest=$(sed -n 's/^facility value=[0-9]* code=2 pos=\([0-9]*\)$/\1/p' "$dir/planned.txt")
[ -n "$rest" ] || fail "the route's facility is no rest area"
out=$(grep '^item .* name=누리시점$' "$dir/planned.txt" | sed 's/^item i=\([0-9]*\) .* remain=\([0-9]*\) .*/\1 \2/')
[ -n "$out" ] && [ "${out% *}" -gt "$rest" ] && [ "${out#* }" -gt 10000 ] ||
  fail "the route does not leave the expressway at 누리시점 after the rest area, 10 km before the goal"
"$synth" --route "$saved" --speed 80 --seed 5 --stop 8 --out "$dir/drive.nmea" 2> /dev/null || fail "velko-gpssynth"
split_fixes "$dir/drive.nmea"
fixes=$(ls "$dir/fix" | wc -l)
[ "$fixes" -ge 800 ] || fail "only $fixes fixes"
# The metres the drive still goes from each fix.
drive remaining "$dir/drive.nmea" > "$dir/remaining.txt"
# The highway panel left for the map 300 m after the start of the expressway's link at 가람IC
# (the panel is up by then).
ic=$(grep '^item .* name=가람IC$' "$dir/planned.txt" | head -1 | sed 's/.* remain=\([0-9]*\) .*/\1/')
leave=$(awk -v at="$ic" '$1 < at - 300 { print NR; exit }' "$dir/remaining.txt")
[ -n "$leave" ] || fail "no fix on the expressway"

device_with_route "$saved"
drive_script 11:58 1
script_before "snapshot f$((1000 + leave))" "tap 120 230"
run_drive "f$((1000 + fixes))"

# What each frame's bar shows, beside the metres the drive still goes: "METRES banner TEXT",
# "METRES distance D km HH:MM" or "METRES -".
ls "$f"/f1*.png | sort > "$dir/frames.txt"
# shellcheck disable=SC2046
drive topbar $(cat "$dir/frames.txt") | paste -d' ' "$dir/remaining.txt" - > "$dir/bar.txt"
[ "$(wc -l < "$dir/bar.txt")" = "$fixes" ] || fail "frames and fixes"
# The banner: the rest area's name, in one run of frames that ends as the car passes it, at most
# a kilometre (and the 100 m a late frame may add) from where it began.
grep ' banner ' "$dir/bar.txt" > "$dir/banner.txt"
[ -s "$dir/banner.txt" ] || fail "the rest area was never shown ahead"
grep -qv ' banner 누리휴게소(하)$' "$dir/banner.txt" && fail "another banner: $(grep -v '누리휴게소' "$dir/banner.txt" | head -1)"
first=$(grep -n ' banner ' "$dir/bar.txt" | head -1 | cut -d: -f1)
last=$(grep -n ' banner ' "$dir/bar.txt" | tail -1 | cut -d: -f1)
[ $((last - first + 1)) = "$(wc -l < "$dir/banner.txt")" ] || fail "the banner comes and goes"
awk -v a="$first" -v b="$last" 'NR == a { from = $1 } NR == b { to = $1 } END { exit !(from - to <= 1100 && from - to >= 500) }' \
  "$dir/bar.txt" || fail "the banner shows for other than the last kilometre before the rest area"
# From the rest area behind to the arrival (after which the route goes and the bar with it):
# the distance and the time left in every frame, counting down, the distance within 300 m of
# the way still to go.
awk -v from="$last" 'NR <= from { next }
     $2 == "-" { ended = NR; next }
     ended || $2 != "distance" || $4 != "km" || $3 !~ /^[0-9]+\.[0-9]$/ || $5 !~ /^[0-9][0-9]:[0-9][0-9]$/ { print NR ": " $0; bad = 1; next }
     { split($5, t, ":"); m = t[1] * 60 + t[2]; n++
       if (seen && ($3 > d || m > minutes)) { print NR ": rises: " $0; bad = 1 }
       if ($3 * 1000 - $1 > 300 || $1 - $3 * 1000 > 300) { print NR ": far from the way left: " $0; bad = 1 }
       d = $3; minutes = m; seen = 1 }
     END { if (n < 500) { print "only " n " frames"; bad = 1 } exit bad }' "$dir/bar.txt" > "$dir/bad.txt" ||
  fail "the top bar after the rest area: $(head -5 "$dir/bad.txt" | tr '\n' ';')"
echo "velko rest area drive checks passed"
