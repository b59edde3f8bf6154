# Shared by the tests of where the car is kept and shown (sourced after `set -u`; the caller sets
# dir, dev, route, synth and match, and a fail function): one drive on the sample device, from a
# place on a road 2.6 km west of 마개사거리 east to 다실사거리. Its first minute runs straight
# south; near the fourth minute the matcher waits at the end of the road into 마개사거리 while the
# car drawn goes on.

# plan_drive NAME: velko-route's plan on a copy of the sample device, "$dir/plan", saved as NAME
# (the file in $saved); the drive synthesised from it at 30 km/h, "$dir/drive.nmea"; and
# velko-gpsmatch's line a fix along the route (mx, my the matched car, cx, cy the car drawn),
# "$dir/match.txt".
plan_drive() {
  cp -r "$dev" "$dir/plan" || fail "copy the sample device"
  "$route" --root "$dir/plan" --net --from 45740167,13493981 --to 45755062,13491597 --save "$1" > "$dir/route.txt" 2>&1 ||
    fail "velko-route: $(tail -2 "$dir/route.txt")"
  saved="$dir/plan/Storage Card/VelkoData/$1R.vkp"
  "$synth" --route "$saved" --speed 30 --seed 2 --out "$dir/drive.nmea" 2> /dev/null || fail "velko-gpssynth"
  "$match" --root "$dir/plan" --route "$saved" "$dir/drive.nmea" > "$dir/match.txt" || fail "velko-gpsmatch"
}

# The values an object-store database of a device holds, as numbers: stored DEVICE NAME (pilot1:
# the map's x, y, level and mode at the end of a run; pilot4: the vehicle's x and y).
stored() {
  grep '^prop ' "$1/objectstore/velko900%20$2.cedb" | cut -d' ' -f3 |
    sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/' | while read -r hex; do printf '%d ' "0x$hex"; done
}
