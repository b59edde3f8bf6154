#!/bin/sh
# velko on fresh copies of the sample device, headless: the user's own safe-driving point on a
# simulated drive. The route to the recent destination "나루역" is planned from the menu (as in
# velko_route_files_test.sh) and saved; a point is registered on that route about a kilometre
# ahead, facing the way the route runs there (found from a log synthesised along the saved route);
# then the same drive ("경로관리" > "모의주행", for the same time) is run three times: with the
# point and setting 20 ("사용자등록안전운행구간") on, with the point and setting 20 off, and without
# the point. With the point and the setting on the drive says a prompt that the drive without the
# point never says; with the setting off it says exactly what it says without the point.
set -u
dev=$1
velko=$2
synth=$3
decode=$4
config=$5
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
. "$(dirname "$0")/velko_menu_common.sh"

planned="wait 500
$route_to_recent
tap 205 299
wait 300"

# Run 1: the route planned and saved as "안전점검" ("경로관리" > "경로저장", the notice answered).
fresh
cat > "$dir/plan.script" << SCRIPT
$planned
tap 21 299
wait 200
tap 65 97
wait 200
tap 179 126
wait 500
tap 100 100
wait 100
text "안전점검"
answer ok
tap 118 136
wait 300
quit
SCRIPT
run plan
saved="$store/안전점검R.vkp"
[ -s "$saved" ] || fail "the route was not saved"
cp "$saved" "$dir/route.vkp"
"$synth" --route "$dir/route.vkp" --speed 60 --noise 0 --no-datum-shift --out "$dir/drive.nmea" 2> "$dir/err.txt" ||
  fail "synthesis along the saved route"
"$decode" --no-datum-shift "$dir/drive.nmea" > "$dir/fixes.txt" || fail "decoding the drive"

# The point: the first fix at least 900 m along the route (one a second at 60 km/h, 16.7 m apart)
# whose course the 40 fixes before it (670 m) keep within 20 degrees, so that the car comes up to
# it from beyond the 780 m the check looks ahead. Its place in point-file units (network x - 45,000,000
# over 4.5, y - 11,910,000 over 3; network units are 1/360,000 degree) and its heading.
python3 - "$dir/fixes.txt" "$dir/point.txt" << 'PY' || fail "no straight stretch on the route"
import sys
fixes = []
for line in open(sys.argv[1]):
    f = dict(kv.split("=", 1) for kv in line.split())
    fixes.append((float(f["lon"]), float(f["lat"]), int(f["course"])))
def off(a, b):
    d = abs(a - b) % 360
    return min(d, 360 - d)
for i in range(max(54, 40), len(fixes)):
    lon, lat, course = fixes[i]
    if all(off(fixes[j][2], course) <= 20 for j in range(i - 40, i)):
        x = round((round(lon * 360000) - 45000000) / 4.5)
        y = round((round(lat * 360000) - 11910000) / 3)
        open(sys.argv[2], "w").write("%d %d %d %d\n" % (x, y, course, i))
        sys.exit(0)
sys.exit(1)
PY
read -r px py heading at < "$dir/point.txt"

# The registered list with the point added at its end: name "시험지점", point-file x and y, the
# three 16-bit values (a point of the user's 0, heading, road class 0) and the next id.
with_point() {
  python3 - "$store/guidepoint" "$px" "$py" "$heading" << 'PY' || fail "adding the point"
import struct, sys
path, x, y, heading = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
data = bytearray(open(path, "rb").read())
count = struct.unpack_from("<i", data, 0)[0]
last_id = struct.unpack_from("<H", data, 4 + 36 * (count - 1) + 34)[0] if count else -1
name = "시험지점".encode("cp949").ljust(20, b"\0")
data += name + struct.pack("<iiHHHH", x, y, 0, heading, 0, last_id + 1)
struct.pack_into("<i", data, 0, count + 1)
open(path, "wb").write(bytes(data))
PY
}

# The drive: planned, "모의주행" at the player's slowest speed, 25 s of driving, "종료".
cat > "$dir/drive.script" << SCRIPT
$planned
tap 21 299
wait 200
tap 65 97
wait 200
tap 179 301
wait 25000
snapshot driven
tap 12 303
wait 1000
quit
SCRIPT
# drive NAME SETTING20 WITHPOINT: the run's clips (hash column) kept in NAME.clips.
drive() {
  fresh
  "$config" --root "$dir/dev" --set 40=0 --set 20="$2" > "$dir/config.txt" || fail "velko-config"
  grep -qx "setting.20=$2" "$dir/config.txt" || fail "setting 20 not saved"
  [ "$3" = yes ] && with_point
  run drive
  no_messages "$1"
  has_frame driven
  cut -f 2,6 "$dir/out/sounds.log" > "$dir/$1.clips"
}
drive on 1 yes
drive off 0 yes
drive none 1 no
[ -s "$dir/none.clips" ] || fail "the drive said nothing"
# The point's announcement is a prompt assembled in memory (its distance clip and the safe-driving
# words) that the drive without the point never says.
grep '^memory' "$dir/on.clips" | cut -f 2 | sort -u > "$dir/on.prompts"
grep '^memory' "$dir/none.clips" | cut -f 2 | sort -u > "$dir/none.prompts"
[ -n "$(comm -23 "$dir/on.prompts" "$dir/none.prompts")" ] ||
  fail "the point ($px, $py heading $heading, fix $at) was not announced"
cmp -s "$dir/off.clips" "$dir/none.clips" || fail "with setting 20 off the drive said something else than without the point"
echo "velko safe-point checks passed"
