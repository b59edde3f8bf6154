#!/bin/sh
# What the user sees of three things, headless on fresh copies of the sample device, read from the
# frames' draw logs:
#   - a drop-down box writes its choice twice, the second time one pixel right and down: on the
#     display settings' "레벨" tab each box's text stands one pixel taller than its font's cell;
#   - the information line asks for the point for as long as the pick waits: 호수모텔 found by
#     name and shown (a destination in the basic menu) asks "목적지를   선택  하세요.", and goes on
#     asking after a tap on the map has picked it (a second tap picks it again); the route search
#     ends the pick, and the question;
#   - the information bar shows whenever the map is away from the car: with the route to 호수모텔
#     accepted ("경로정보" closed with "현위치", the map at the route's start) and after the map is
#     moved with an arrow key; and with guidance started ("안내시작") on a drive from 호수모텔 to
#     바람고등학교 (velko-gpssynth's fixes at 40 km/h along velko-route's plan) not while the map
#     follows the car, but once the map is moved away, until it comes back to the car by itself.
#     The top bar of the followed route shows all along, the map moved away too, drawn after the
#     information bar (over it where the two meet).
#   velko_prompt_bar_combo_test.sh DEVICE VELKO ROUTE GPSSYNTH
set -u
dev=$1
velko=$2
route=$3
synth=$4
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
fail() {
  echo "FAIL: $*"
  cat "$dir/out/host.log" "$dir/out/msgbox.log" "$dir/err.txt" 2> /dev/null | tail -20
  exit 1
}
fresh() {
  rm -rf "$dir/dev" "$dir/out"
  cp -r "$dev" "$dir/dev" || fail "copy the sample device"
}
# run NAME: velko with the draw logs on "$dir/NAME.script", exit 0 expected.
run() {
  rm -rf "$dir/out"
  VELKO_DRAWLOG=1 "$velko" --root "$dir/dev" --headless "$dir/$1.script" --out "$dir/out" 2> "$dir/err.txt" ||
    fail "$1: exit 0 expected"
  [ -z "${KEEP:-}" ] || cp -r "$dir/out" "$dir/kept-$1"
}
log() { echo "$dir/out/frames/$1.draw.txt"; }
# The texts a frame shows in a control: texts FRAME OWNER-SUFFIX (one a line).
texts() { sed -n "s|^text .* owner=\"[^\"]*/$2\" hidden=\"\" text=\"\(.*\)\"\$|\1|p" "$(log "$1")"; }
# Whether anything of a control is in a frame: has FRAME CONTROL.
has() { grep -q "owner=\"[^\"]*/$2[/\"]" "$(log "$1")"; }
start='wait 500
tap 144 249
wait 200'

# ---- The drop-down boxes: the launcher, "메뉴전환" (180, 218), "환경설정" (65, 201), "디스플레이"
# (179, 21), its tab "레벨" (150, 302). Each box's text record: its box (x0,y0,x1,y1) one pixel
# taller than the cell of the face that drew it.
fresh
cat > "$dir/combo.script" << SCRIPT
$start
tap 21 299
wait 200
tap 180 218
wait 200
tap 65 201
wait 300
tap 179 21
wait 300
tap 150 302
wait 300
snapshot levels
quit
SCRIPT
run combo
grep '^text .*owner="[^"]*콤보"' "$(log levels)" > "$dir/combos.txt"
[ "$(wc -l < "$dir/combos.txt")" = 5 ] || fail "five boxes with a choice on the level tab: $(cat "$dir/combos.txt")"
awk '{ split($2, b, ","); sub("cell=", "", $5); if (b[4] - b[2] != $5 + 1) { print; bad = 1 } } END { exit bad }' \
  "$dir/combos.txt" > "$dir/flat.txt" || fail "a box's choice written once: $(cat "$dir/flat.txt")"

# ---- The pick prompt and the information bar with a route accepted. "명칭검색" (69, 64), "호수모"
# typed, its row (60, 89), "위치보기" (120, 269); taps on the map at (150, 200) and (90, 230) pick
# the destination; "경로탐색" (120, 299), then "경로정보" (120, 299) and its "현위치" (220, 18); the
# map moved west with the arrow key.
prompt='목적지를   선택  하세요.'
fresh
cat > "$dir/pick.script" << SCRIPT
$start
tap 21 299
wait 200
tap 69 64
wait 300
text "호"
wait 100
text "수"
wait 100
text "모"
wait 100
tap 60 89
wait 100
tap 120 269
wait 300
snapshot shown
tap 150 200
wait 300
snapshot picked
tap 90 230
wait 300
snapshot picked-again
tap 120 299
wait 1000
snapshot searched
tap 120 299
wait 500
tap 220 18
wait 500
snapshot accepted
key LEFT down
wait 400
key LEFT up
wait 500
snapshot moved
quit
SCRIPT
run pick
grep -qF "$(printf '\t')" "$dir/out/msgbox.log" 2> /dev/null && fail "a message: $(cat "$dir/out/msgbox.log")"
for f in shown picked picked-again; do
  [ "$(texts $f EventString)" = "$prompt" ] || fail "$f: the line says \"$(texts $f EventString)\""
done
[ "$(texts searched EventString)" != "$prompt" ] || fail "the route searched, the line still asks for the point"
for f in accepted moved; do
  has $f POIBAR || fail "$f: no information bar with the route accepted and the map away from the car"
  [ -n "$(texts $f POIBAR/NaviPOIBar_String)" ] || fail "$f: the information bar names nothing"
done

# ---- A guided drive: the car stands at 호수모텔 for three fixes; 바람고등학교 is found by name,
# "경로탐색" and "안내시작" (200, 299) start the guidance from the car, and the fixes go on a second
# apart; after the 12th the map is moved with the arrow key.
fresh
cp -r "$dev" "$dir/plan" || fail "copy the sample device"
"$route" --root "$dir/plan" --from 208392,539970 --to 215542,544430 --save bardrive > /dev/null 2>&1 ||
  fail "velko-route"
"$synth" --route "$dir/plan/Storage Card/VelkoData/bardriveR.vkp" --speed 40 --seed 3 --out "$dir/drive.nmea" \
  2> /dev/null || fail "velko-gpssynth"
mkdir "$dir/fix"
awk -v out="$dir/fix" '/^\$GPGGA/ { n++ } n <= 40 { print > sprintf("%s/%04d.nmea", out, n) }' "$dir/drive.nmea"
{
  echo "clock 2024-06-15 14:20"
  echo "$start"
  n=0
  for fix in $(ls "$dir/fix"); do
    n=$((n + 1))
    echo "serial feed COM1 fix/$fix"
    echo "wait 1000"
    if [ $n = 3 ]; then
      printf 'tap 21 299\nwait 200\ntap 69 64\nwait 300\ntext "바"\nwait 100\ntext "람"\nwait 100\n'
      printf 'text "고"\nwait 100\ntap 60 89\nwait 100\ntap 120 269\nwait 300\ntap 120 299\nwait 1000\n'
      printf 'snapshot drive-route\ntap 200 299\nwait 300\n'
    fi
    if [ $n = 12 ]; then
      printf 'snapshot guided\nkey LEFT down\nwait 400\nkey LEFT up\n'
    fi
    [ $n = 14 ] && echo "snapshot guided-moved"
    [ $n = 40 ] && echo "snapshot returned"
  done
  echo "quit"
} > "$dir/drive.script"
run drive
has guided TrackBar || fail "no top bar while guided"
! has guided POIBAR || fail "the information bar while the map follows the car"
has guided-moved POIBAR || fail "no information bar with the map moved away during the drive"
[ -n "$(texts guided-moved POIBAR/NaviPOIBar_String)" ] || fail "the information bar names nothing on the drive"
has guided-moved TrackBar || fail "no top bar with the map away from the car"
# The screen's drawing order: the top bar's records come after the information bar's.
last_bar=$(grep -n 'owner="[^"]*/POIBAR[/"]' "$(log guided-moved)" | tail -1 | cut -d: -f1)
first_top=$(grep -n 'owner="[^"]*/TrackBar[/"]' "$(log guided-moved)" | head -1 | cut -d: -f1)
[ "$first_top" -gt "$last_bar" ] || fail "the top bar is drawn before the information bar"
has returned TrackBar && ! has returned POIBAR || fail "the map back on the car keeps the information bar"
echo "velko prompt, bar and drop-down checks passed"
