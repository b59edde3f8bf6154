#!/bin/sh
# velko headless on fresh copies of the sample device with the ZARN receiver unit in use (setting
# 32): a velko-darcsynth stream fed into its port (COM1) reaches the traffic-broadcast sheet, the
# sheet closes from its close box on the taskbar and, on the pages that leave them to the sheet,
# with Escape and Return, and the system page switches the port and speed drop-downs off (no text)
# while the unit is used alone, keeping both settings.
set -u
dev=$1
velko=$2
config=$3
synth=$4
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
. "$here/velko_menu_common.sh"

# count FRAME X0 Y0 X1 Y1 R,G,B...: the pixels of the rectangle [X0, X1) x [Y0, Y1) of the frame
# that have one of the colours.
count() {
  python3 - "$@" << 'PY'
import sys
sys.path.insert(0, sys.argv[1])
from story_check import pixels
rows = pixels(sys.argv[2])
x0, y0, x1, y1 = (int(v) for v in sys.argv[3:7])
wanted = {tuple(int(c) for c in v.split(",")) for v in sys.argv[7:]}
print(sum(1 for y in range(y0, y1) for x in range(x0, x1) if rows[y][x] in wanted))
PY
}
colours() { count "$here" "$dir/out/frames/$1.png" "$2" "$3" "$4" "$5" $6; }
# region FRAME X0 Y0 X1 Y1: the rectangle's pixels, as one line.
region() {
  python3 - "$here" "$dir/out/frames/$1.png" "$2" "$3" "$4" "$5" << 'PY'
import sys
sys.path.insert(0, sys.argv[1])
from story_check import pixels
rows = pixels(sys.argv[2])
x0, y0, x1, y1 = (int(v) for v in sys.argv[3:7])
print(" ".join("%d,%d,%d" % rows[y][x] for y in range(y0, y1) for x in range(x0, x1)))
PY
}
# alike FRAME: the per cent of the speed drop-down's pixels left of its arrow button, (118, 178)-(190,
# 201) where its text is drawn, that are the port drop-down's, 26 rows above.
alike() {
  python3 - "$here" "$dir/out/frames/$1.png" << 'PY'
import sys
sys.path.insert(0, sys.argv[1])
from story_check import pixels
rows = pixels(sys.argv[2])
same = sum(1 for y in range(178, 201) for x in range(118, 190) if rows[y][x] == rows[y - 26][x])
print(100 * same // (72 * 23))
PY
}
# The sheet is up while the taskbar shows (navy at 150, 20) with the close box's white cross at
# its right end (the cross meets at 226, 12).
sheet_up() { [ "$(colours "$1" 150 20 151 21 0,0,128)$(colours "$1" 226 12 227 13 255,255,255)" = 11 ]; }

# The stream: two minutes of the unit with news, short texts, stocks and weather, fed in pieces
# the port takes at once, 100 ms apart.
"$synth" --root "$dev" --content --seconds 120 --out "$dir/stream.bin" > "$dir/synth.txt" ||
  fail "velko-darcsynth"
mkdir "$dir/pieces"
split -b 2048 -d -a 3 "$dir/stream.bin" "$dir/pieces/p"
feed=$(for f in "$dir"/pieces/p*; do printf 'serial feed COM1 %s\nwait 100\n' "$f"; done)

# The sheet from the advanced menu: "부가정보" (65, 167) > "ZARN" (179, 21). Its tabs along y 35:
# "관심" (15), "교통정보" (60), "뉴스" (141), "상태" (167); the taskbar's close box at (227, 13).
# On "교통정보" the first road (50, 73) is entered with "다음" (98, 271), twice: its sections with
# their speeds.
open_sheet="$open_advanced
tap 65 167
wait 200
tap 179 21
wait 600"
sheet_story() {
  cat << SCRIPT
$1
$open_sheet
tap 167 35
wait 600
snapshot receiver-first
tap 15 35
wait 600
snapshot interest
key ESC
wait 200
key RETURN
wait 300
snapshot interest-keys
tap 227 13
wait 300
snapshot closed-box
$open_sheet
snapshot reopened
tap 60 35
wait 600
tap 50 73
wait 200
tap 98 271
wait 600
tap 50 73
wait 200
tap 98 271
wait 600
snapshot sections
tap 141 35
wait 600
snapshot news
key ESC
wait 300
snapshot closed-escape
$open_sheet
snapshot reopened-news
tap 167 35
wait 600
key RETURN
wait 300
snapshot closed-return
quit
SCRIPT
}

# ---- With the stream.
fresh
"$config" --root "$dir/dev" --set 32=1 --set 31=0 > "$dir/config.txt" 2>&1 || fail "velko-config --set 32=1"
sheet_story "$feed
wait 1000" > "$dir/stream.script"
run stream
no_messages "the sheet with the stream"
for f in interest interest-keys reopened sections news reopened-news; do
  sheet_up "$f" || fail "$f: the sheet is not up"
done
# The roads-of-interest page keeps Escape and Return to itself; the close box closes from any page,
# Escape from the news page (a cancel), Return from the receiver page (an OK).
for f in closed-box closed-escape closed-return; do
  sheet_up "$f" && fail "$f: the sheet is still up"
done
# The speeds of the sections in their classes' colours: 원활 0xDC0000, 서행 0x00B93D, 지체 0x61C2EC,
# 정체 0x0000DC (COLORREF, so blue, green, orange and red).
speed_colours="0,0,220 61,185,0 236,194,97 220,0,0"
[ "$(colours sections 12 60 192 252 "$speed_colours")" -gt 0 ] || fail "no speed in the sections"
# New news rows are drawn in red.
[ "$(colours news 12 60 230 230 255,0,0)" -gt 0 ] || fail "no news rows"
# Closed on the news page, the sheet opens there again: its tab strip as when it was closed, and
# not as on the first opening (the roads of interest).
[ "$(region news 0 27 240 45)" = "$(region reopened-news 0 27 240 45)" ] ||
  fail "the sheet did not reopen on the news page"
[ "$(region news 0 27 240 45)" = "$(region interest 0 27 240 45)" ] &&
  fail "the news and interest tab strips look the same"

# The receiver page while the unit is heard: its "설정" (180-225, 200-220) on, its text in black.
[ "$(colours receiver-first 180 200 225 220 0,0,0)" -gt 0 ] || fail "설정 off while the unit is heard"

# ---- Without the stream the same pages stay empty: no speeds, no news; the receiver page cannot
# tune a unit never heard ("설정" off, no black text).

fresh
"$config" --root "$dir/dev" --set 32=1 --set 31=0 > "$dir/config.txt" 2>&1 || fail "velko-config --set 32=1"
sheet_story "wait 100" > "$dir/quiet.script"
run quiet
[ "$(colours sections 12 60 192 252 "$speed_colours")" = 0 ] || fail "speeds without a stream"
[ "$(colours news 12 60 230 230 255,0,0)" = 0 ] || fail "news without a stream"
[ "$(colours receiver-first 180 200 225 220 0,0,0)" = 0 ] || fail "설정 on for a unit never heard"

# ---- The system page ("환경설정" (65, 201) > "시스템" (179, 161)): the port (118, 152, 96 x 23)
# and speed (118, 178, 96 x 23) drop-downs show the stored COM4: and 9600 (settings 29 = 3, 30 = 2);
# with the unit alone they are switched off and show no text; leaving with "이전" (175, 18) and no
# save keeps both settings.
fresh
"$config" --root "$dir/dev" --set 32=0 --set 31=0 --set 29=3 --set 30=2 > "$dir/config.txt" 2>&1 ||
  fail "velko-config --set 29=3"
cat > "$dir/system.script" << SCRIPT
$open_advanced
tap 65 201
wait 200
tap 179 161
wait 300
snapshot port-on
tap 44 239
wait 200
snapshot port-off
answer no
tap 175 18
wait 300
quit
SCRIPT
run system
for f in port-on port-off; do has_frame "$f"; done
# Both drop-downs are the same frame, 96 x 23, 26 rows apart: showing their choices (COM4:, 9600) they
# differ; switched off each shows its frame alone, no text, so every pixel of the one is the other's.
[ "$(alike port-on)" -lt 100 ] || fail "the drop-downs show no choices while on"
[ "$(alike port-off)" = 100 ] || fail "a switched-off drop-down still shows text ($(alike port-off)% alike)"
settings="$store/config.bin"
[ "$(int32 "$settings" $((4 + 4 * 29)) 2)" = "3 2" ] || fail "port and speed: $(int32 "$settings" $((4 + 4 * 29)) 2)"
echo "velko traffic sheet checks passed"
