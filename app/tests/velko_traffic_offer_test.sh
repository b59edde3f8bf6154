#!/bin/sh
# The traffic re-search offered while a route planned with the broadcast's traffic is followed,
# headless on fresh copies of the sample device with the receiver unit on COM1 (setting 32, no
# separate GPS): the unit's frames of a drive north on 국도43호선 at 60 km/h towards 가람시, the
# broadcast merged between them (velko-darcsynth --merge), one second of both fed each simulated
# second. After half a minute the route to the recent destination 가람시청 is planned, with the
# traffic (reception level 3), and guidance started; automatic re-search is off (setting 15) and
# the traffic re-search interval is 5 minutes (setting 16). Five minutes after the route the watch
# announces the re-search (voice message 20) and offers it with its mark, read from the frames
# with the skin's own image; a tap on the mark plans the route again from the car.
# The broadcast's own jam at the 가람IC junctions covers 국도43호선 from the drive's start to
# 남문사거리, and the city's streets give a route planned with it other ways than the one driven:
# every stream here sends the links of 국도43호선 the drive takes at the car's 60 km/h instead, so
# that the route follows the drive.
#   steady: the broadcast as it was (국도43호선 flowing); the tap re-plans from the car.
#   jam:    from the fourth minute the broadcast sends the town links of the steady run's new
#           route at 5 km/h; the tap's route leaves them.
#   kept:   the jam, and no tap: the mark stays and the route planned at the start is kept.
set -u
dev=$1
velko=$2
config=$3
darcsynth=$4
gpssynth=$5
route=$6
match=$7
shot=$8
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
. "$here/velko_menu_common.sh"
check() { python3 "$here/guidance_check.py" "$@"; }
voice="$dev/Storage Card/MapData/Wave"
table="My Documents/Velko/RouteTbl.bin"

# The drive: map points of 국도43호선 at 1.0 km and 9.9 km north of the region's south-west corner
# (x 11.8 km), short of 남문사거리 at 10.0 km where the road enters 가람시; 60 km/h is 16.67 m a
# fix.
"$gpssynth" --points "203378,521079;203378,530687" --speed 60 --unit --out "$dir/drive.log" 2> /dev/null ||
  fail "velko-gpssynth"
# The links the car drives (as the road network matches its fixes).
"$match" --root "$dev" --unit "$dir/drive.log" | sed -n 's/.* \(map=[0-9]* link=[0-9]*\) .*/\1/p' | sort -u \
  > "$dir/driven.txt"
[ -s "$dir/driven.txt" ] || fail "the drive matches no road"
# 국도43호선 between the drive's two points: the route along it planned without traffic, which
# holds every link driven; the broadcast indices of its links, both ways, are sent at 60 km/h.
"$route" --root "$dev" --from 203378,521079 --to 203378,530687 --darc > "$dir/road.route" || fail "velko-route"
sed -n 's/^item i=[0-9]* \(map=[0-9]* link=[0-9]*\) .*/\1/p' "$dir/road.route" > "$dir/road.txt"
grep -vxF -f "$dir/road.txt" "$dir/driven.txt" && fail "the drive leaves 국도43호선"
sed -n 's/^darc i=[0-9]* fwd=\([0-9]*\) back=\([0-9]*\)$/\1 \2/p' "$dir/road.route" | tr ' ' '\n' | grep -vx 65535 |
  sort -un > "$dir/road-indices.txt"
[ -s "$dir/road-indices.txt" ] || fail "국도43호선 is not in the broadcast"
flowing=$(sed 's/.*/--traffic &=60/' "$dir/road-indices.txt")

# stream NAME [--traffic I=KMH]...: the broadcast merged into the drive, cut into the seconds that
# begin at the unit's position frames ($dir/NAME/0000 ...).
stream() {
  name=$1
  shift
  "$darcsynth" --root "$dev" --merge "$dir/drive.log" "$@" --out "$dir/$name.bin" > "$dir/$name.sent" ||
    fail "velko-darcsynth $name"
  python3 - "$dir/$name.bin" "$dir/$name" << 'PY'
import os, sys
data = open(sys.argv[1], "rb").read()
starts = []
at = data.find(b"\x02\x60")
while at >= 0:
    starts.append(at)
    at = data.find(b"\x02\x60", at + 1)
os.makedirs(sys.argv[2])
for k, s in enumerate(starts):
    end = starts[k + 1] if k + 1 < len(starts) else len(data)
    open(os.path.join(sys.argv[2], "%04d" % k), "wb").write(data[s:end])
PY
}
# shellcheck disable=SC2086
stream steady $flowing
[ "$(ls "$dir/steady" | wc -l)" -ge 365 ] || fail "the drive is too short: $(ls "$dir/steady" | wc -l) seconds"

# The script: the broadcast and the drive, one second each simulated second; "확인" on the
# start-up warning comes first (run). At second 30 the route to 가람시청 (the advanced menu's
# "사용자정보" > "최근목적지관리", its first row as destination, "바로탐색"), then "안내시작"
# (205, 300). From second SWITCH on the seconds of the stream LATER. Frames: "before" at second
# 318 (within five minutes of the route), "offer" at 345; with TAP the mark (186, 244, 52 x 47) is
# tapped then, "taken" a second later; "end" at 360.
# script EARLY LATER SWITCH TAP
script() {
  k=0
  while [ $k -le 360 ]; do
    s=$(printf '%04d' $k)
    if [ $k -lt "$3" ]; then echo "serial feed COM1 $1/$s"; else echo "serial feed COM1 $2/$s"; fi
    echo "wait 1000"
    case $k in
    29) printf '%s\n' "$open_advanced" "tap 65 132" "wait 200" "tap 179 21" "wait 300" "tap 45 300" "wait 100" \
      "tap 100 57" "wait 100" "tap 193 270" "wait 1000" "tap 205 300" "wait 200" ;;
    318) echo "snapshot before" ;;
    345)
      echo "snapshot offer"
      [ "$4" = tap ] && printf '%s\n' "tap 212 267" "wait 100"
      ;;
    346) echo "snapshot taken" ;;
    360) echo "snapshot end" ;;
    esac
    k=$((k + 1))
  done
  echo "quit"
}

# The skin's images: the offer's mark and the receiver icon at reception level 3.
"$shot" --root "$dev" --image 'ReRoute\교통수신재탐색' --out "$dir/mark.png" > /dev/null || fail "the mark's image"
"$shot" --root "$dev" --image 'Zarn\Zarn3' --out "$dir/level3.png" > /dev/null || fail "the receiver icon's image"
mark() { check find 186 244 238 291 "$dir/mark.png" -- "$dir/out/frames/$1.png"; }
message20=$(python3 "$here/story_check.py" message "$voice" 20)

# drive NAME: a fresh device with the receiver unit, automatic re-search off and a five-minute
# interval, the script NAME run on it; the checks every run shares: the receiver icon at level 3,
# message 20 once, five minutes after the route, the mark shown then and not before; the route
# table written is kept as NAME.route.
drive() {
  fresh
  "$config" --root "$dir/dev" --set 32=1 --set 31=0 --set 0=0 --set 14=1 --set 15=0 --set 16=5 \
    > /dev/null 2>&1 || fail "velko-config"
  run "$1"
  no_messages "$1"
  for f in before offer taken end; do has_frame "$f"; done
  check find 2 225 35 258 "$dir/level3.png" -- "$dir/out/frames/before.png" | grep -qx 0 ||
    fail "$1: the receiver icon is not at reception level 3"
  planned=$(grep -F 'tap 193 270' "$dir/out/host.log" | cut -f1)
  said=$(grep -F "	$message20" "$dir/out/sounds.log" | cut -f1)
  [ "$(echo "$said" | grep -c .)" = 1 ] || fail "$1: message 20 at [$said], once expected"
  [ "$said" -ge $((planned + 300000)) ] && [ "$said" -le $((planned + 310000)) ] ||
    fail "$1: message 20 at $said for a route planned at $planned"
  [ "$(grep -F 'frames/before.png' "$dir/out/host.log" | cut -f1)" -lt "$said" ] ||
    fail "$1: the frame before came after the announcement"
  [ "$(mark before)" = -1 ] || fail "$1: the mark shows before five minutes"
  [ "$(mark offer)" = 0 ] || fail "$1: no offer's mark after the announcement"
  [ -s "$dir/dev/$table" ] || fail "$1: no route table"
  "$route" --dump "$dir/dev/$table" --root "$dir/dev" --darc > "$dir/$1.route" || fail "$1: velko-route --dump"
}
# Route figures: length ROUTE; the "map= link=" of each item, one a line: links ROUTE.
length() { head -1 "$dir/$1.route" | sed 's/.* length=\([0-9]*\) .*/\1/'; }
links() { sed -n 's/^item i=[0-9]* \(map=[0-9]* link=[0-9]*\) .*/\1/p' "$dir/$1.route"; }

# ---- steady: the mark taken; the route is planned again from the car ----
script steady steady 9999 tap > "$dir/steady.script"
drive steady
[ "$(mark taken)" = -1 ] || fail "steady: the mark stays after the tap"
[ "$(mark end)" = -1 ] || fail "steady: the mark came back"
links steady | head -1 | grep -qxF -f "$dir/driven.txt" || fail "steady: the new route does not start on the road driven"

# ---- jam: the town links of that route, those the drive itself does not take but the goal's, at
# 5 km/h in the broadcast from the fourth minute (not the broadcast links they share with the road
# driven, which keeps flowing) ----
last=$(links steady | tail -1)
sed -n 's/^item i=\([0-9]*\) \(map=[0-9]* link=[0-9]*\) .*/\1 \2/p' "$dir/steady.route" | while read -r i at; do
  grep -qxF "$at" "$dir/driven.txt" && continue
  [ "$at" = "$last" ] && continue
  indices=$(sed -n "s/^darc i=$i fwd=\([0-9]*\) back=\([0-9]*\)$/\1 \2/p" "$dir/steady.route" | tr ' ' '\n' |
    grep -vx 65535 | grep -vxF -f "$dir/road-indices.txt")
  [ -n "$indices" ] || continue # a street the broadcast does not cover
  echo "$at" >> "$dir/jammed-links.txt"
  echo "$indices"
done | sort -un > "$dir/jammed.txt"
[ -s "$dir/jammed.txt" ] || fail "no broadcast link on the route ahead of the drive: $(cat "$dir/steady.route")"
# shellcheck disable=SC2046
stream jam $flowing $(sed 's/.*/--traffic &=5/' "$dir/jammed.txt")
for i in $(cat "$dir/jammed.txt"); do
  grep -q "^sent idx=$i .* speed=5\$" "$dir/jam.sent" || fail "the jam did not send link $i at 5 km/h"
done
script steady jam 200 tap > "$dir/jam.script"
drive jam
[ "$(mark taken)" = -1 ] || fail "jam: the mark stays after the tap"
# The same place and goal as the steady run's route, round the jammed links.
[ "$(links jam | head -1)" = "$(links steady | head -1)" ] || fail "jam: the new route starts elsewhere"
[ "$(links jam | tail -1)" = "$last" ] || fail "jam: the new route ends elsewhere"
links jam | grep -qxF -f "$dir/jammed-links.txt" &&
  fail "jam: the new route keeps a jammed link: $(links jam | grep -xF -f "$dir/jammed-links.txt" | tr '\n' ' ')"

# ---- kept: the jam and no tap: the offer stays up, the route planned at the start stays ----
script steady jam 200 keep > "$dir/kept.script"
drive kept
[ "$(mark end)" = 0 ] || fail "kept: the mark went without a tap"
# The steady run's route starts where the car was at the tap, the one kept where it was at the
# plan: it is longer by the way driven between the two, 16.67 m for each fix fed in between.
fixes=$(awk -F '\t' '/tap 193 270/ { on = 1 } /frames\/offer.png/ { on = 0 }
  on && /fed [0-9]* bytes into COM1/ { n++ } END { print n + 0 }' "$dir/out/host.log")
driven=$(awk -v n="$fixes" 'BEGIN { printf "%d", n * 60 / 3.6 }')
near $(($(length kept) - $(length steady))) "$driven" 100 ||
  fail "kept: a route of $(length kept) m and the re-planned $(length steady) m, $driven m driven between"
echo "velko traffic offer checks passed"
