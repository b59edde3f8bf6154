#!/bin/sh
# velko in its real window (the SDL host under Xvfb), driven by pen taps alone as a person with the
# handheld would: the start-up warning closed, "메뉴", "명칭검색", then the name typed on the input
# panel's keyboard: ㄱ ㅏ ㄹ ㅏ ㅁ (가람), then ㅅ ㅣ ㅊ ㅓ ㅇ (시청, the ㅊ first ending 싳 and then
# moving on to 처). What the window shows is read from the X screen (xwd) and compared, pixel for
# pixel, with a headless run of the same steps on another copy of the device in which the text is
# typed as characters ("text"): the keyboard up at the bottom of the screen on the search, the
# same 60 hits for 가람 and the one hit 가람시청, and, once the row is tapped (which puts the
# panel down and ends the composition), the same screen with "가람시청" in the field. "위치보기"
# and "경로탐색" then route there: 가람시청 becomes the newest recent destination in the device's
# file (order value -1; the sample's lowest is 0).
# Then, on another copy, the syllable being composed is entered once whatever ends the composition
# (a table of the ways out, each from an empty field): 곰 (ㄱ ㅗ ㅁ) and "확장", which finds nothing
# and says so in a notice, answered with Return; 가람 and "확장", which finds it; 곰 and the
# panel's Enter; 곰 and a tap on the list (the field loses the focus and the panel goes down); then
# "위치보기" with nothing chosen, whose notice is answered. Each time the field shows what the
# headless run shows with the text typed as characters: the syllable once.
# Places: "확인" (144, 249), "메뉴" (21, 299), "명칭검색" (69, 64), the list's first row (60, 89),
# "위치보기" (120, 269), "경로탐색" (120, 299), "확장" (121, 45), the field (15, 35)-(99, 56), the
# list's empty middle (120, 150); the panel at the bottom of the screen, rows of 20
# pixels from y 240, the letters on the two-set layout where a QWERTY keyboard has them, 24 pixels
# a key, the third row's after a 36-pixel Shift, backspace (228, 270), Enter (222, 290). The window
# shows each pixel as a 2 x 2 block.
# Exit 77 when Xvfb cannot start. KEEP=1 keeps the captures (shots/*.png) and the reference frames.
set -u
dev=$1
velko=$2
here=$(dirname "$0")
dir=$(mktemp -d)
xvfb=
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2> /dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null
  wait
  if [ -n "${KEEP:-}" ]; then echo "kept in $dir"; else rm -rf "$dir"; fi
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  tail -20 "$dir/velko.txt" 2> /dev/null
  exit 1
}
user="My Documents/Velko/DestPosition"
int32() { od -An -t d4 -j "$2" -N 4 "$1" | tr -d ' '; }

# The reference: the same steps headless, the text typed as characters.
cp -r "$dev" "$dir/ref-dev" || fail "copy the sample device"
cat > "$dir/ref.script" << 'SCRIPT'
wait 500
snapshot warning
tap 144 249
wait 300
tap 21 299
wait 300
snapshot menu
tap 69 64
wait 300
snapshot search
text "가람"
wait 200
snapshot typed
text "시청"
wait 200
snapshot typed-more
tap 60 89
wait 200
snapshot chosen
tap 120 269
wait 300
snapshot shown
quit
SCRIPT
"$velko" --root "$dir/ref-dev" --headless "$dir/ref.script" --out "$dir/ref" > "$dir/velko.txt" 2>&1 ||
  fail "the headless reference run"
ref=$dir/ref/frames
# The ways out: the field as typed, focused and not.
cp -r "$dev" "$dir/ref-dev2" || fail "copy the sample device"
cat > "$dir/ref2.script" << 'SCRIPT'
wait 500
tap 144 249
wait 300
tap 21 299
wait 300
tap 69 64
wait 300
text "곰"
wait 200
snapshot gom-focused
key BACK
text "가람"
wait 200
snapshot garam-focused
key BACK
key BACK
text "곰"
wait 200
tap 120 150
wait 200
snapshot gom-unfocused
quit
SCRIPT
"$velko" --root "$dir/ref-dev2" --headless "$dir/ref2.script" --out "$dir/ref2" > "$dir/velko.txt" 2>&1 ||
  fail "the headless reference run of the ways out"

# A display of its own: Xvfb picks a free one and names it when it is ready.
command -v Xvfb > /dev/null || { echo "SKIP: no Xvfb"; exit 77; }
Xvfb -displayfd 3 -screen 0 520x680x24 -nolisten tcp 3> "$dir/display" 2> "$dir/xvfb.txt" &
xvfb=$!
i=0
while [ ! -s "$dir/display" ] && [ $i -lt 100 ] && kill -0 $xvfb 2> /dev/null; do sleep 0.1; i=$((i + 1)); done
[ -s "$dir/display" ] || { echo "SKIP: Xvfb does not start: $(tail -3 "$dir/xvfb.txt")"; exit 77; }
DISPLAY=:$(cat "$dir/display")
export DISPLAY

cp -r "$dev" "$dir/dev" || fail "copy the sample device"
order=$(int32 "$dir/dev/$user" 36)
[ "$order" != -1 ] || fail "the sample's 가람시청 is the newest already"
"$velko" --root "$dir/dev" --no-audio > "$dir/velko.txt" 2>&1 &
app=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Velko$' 2> /dev/null | head -1)
[ -n "$wid" ] || fail "no velko window"
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = 480 ] && [ "$HEIGHT" = 640 ] || fail "the window is ${WIDTH}x$HEIGHT, not 240 x 320 at scale 2"
mkdir "$dir/shots"
# tap X Y: the pen at (X, Y) of the program's screen.
tap() {
  kill -0 "$app" 2> /dev/null || fail "velko ended"
  xdotool mousemove --window "$wid" $(($1 * 2 + 1)) $(($2 * 2 + 1)) click 1
}
# see MODE NAME BOX SECONDS: the window's box as in the reference frame NAME ("wait") or no
# longer so ("gone") within SECONDS; the capture kept as shots/NAME.png.
see() {
  python3 "$here/window_screen.py" "$1" "$ref/$2.png" "$3" "$4" --window "$X,$Y" --scale 2 \
    --save "$dir/shots/$2-$1.png" || fail "the window's $2 ($1, box $3)"
}
# keys LETTERS: taps the panel's keys for those letters of a QWERTY keyboard.
keys() {
  word=$1
  while [ -n "$word" ]; do
    rest=${word#?}
    letter=${word%"$rest"}
    word=$rest
    r=0
    for row in qwertyuiop asdfghjkl zxcvbnm; do
      before=${row%%"$letter"*}
      if [ "$before" != "$row" ]; then
        left=0
        [ $r = 2 ] && left=36
        tap $((left + ${#before} * 24 + 12)) $((240 + r * 20 + 10))
        break
      fi
      r=$((r + 1))
    done
  done
}

see wait warning 20,140,220,275 40
tap 144 249
see gone warning 20,140,220,275 15
tap 21 299
see wait menu 10,40,230,235 15
tap 69 64
# The whole search screen, the keyboard up at the bottom.
see wait search 0,0,240,320 15
keys rkfka
# The list and its count (the field itself shows 람 still being composed, underlined).
see wait typed 0,60,240,320 15
see wait typed 100,30,240,60 5
keys tlcjd
see wait typed-more 0,60,240,320 15
see wait typed-more 100,30,240,60 5
tap 60 89
see wait chosen 0,0,240,320 15
tap 120 269
# The place on the map, with "경로탐색" in the bar below it (the map itself is drawn by day or by
# night as the clock has it).
see wait shown 50,288,160,312 15
tap 120 299
# The route to 가람시청 makes it the newest recent destination.
i=0
while [ "$(int32 "$dir/dev/$user" 36)" != -1 ] && [ $i -lt 100 ]; do sleep 0.2; i=$((i + 1)); done
[ "$(int32 "$dir/dev/$user" 36)" = -1 ] || fail "가람시청 is not the newest recent destination"
[ "$(int32 "$dir/dev/$user" 0)" = 4 ] || fail "a second copy of 가람시청 in the recent destinations"
[ "$(od -An -tx1 -j 4 -N 8 "$dir/dev/$user" | tr -d ' \n')" = "$(printf 가람시청 | iconv -f UTF-8 -t CP949 | od -An -tx1 | tr -d ' \n')" ] ||
  fail "the newest recent destination is not 가람시청"
kill "$app"
wait "$app" 2> /dev/null

# ---- the ways out of a composition ----
cp -r "$dev" "$dir/dev2" || fail "copy the sample device"
mkdir "$dir/run2"
"$velko" --root "$dir/dev2" --out "$dir/run2" --no-audio > "$dir/velko.txt" 2>&1 &
app=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Velko$' 2> /dev/null | head -1)
[ -n "$wid" ] || fail "no velko window for the ways out"
eval "$(xdotool getwindowgeometry --shell "$wid")"
ref=$dir/ref2/frames
cp "$dir/ref/frames/warning.png" "$dir/ref/frames/menu.png" "$dir/ref/frames/search.png" "$ref/"
field=15,35,99,56
# key NAME: a key pressed with the pen over the window.
key() { xdotool mousemove --window "$wid" 240 320 key "$1"; }
# box TEXT ANSWER: the run's last box was TEXT (a notice), answered with ANSWER (empty: waiting),
# within 15 s.
box() {
  i=0
  while [ $i -lt 150 ]; do
    [ "$(tail -1 "$dir/run2/msgbox.log" 2> /dev/null | cut -f3-)" = "$(printf '%s\t3001\t%s' "$1" "$2")" ] && return 0
    sleep 0.1
    i=$((i + 1))
  done
  fail "no notice \"$1\" answered with \"$2\": $(tail -1 "$dir/run2/msgbox.log" 2> /dev/null)"
}
see wait warning 20,140,220,275 40
tap 144 249
see gone warning 20,140,220,275 15
tap 21 299
see wait menu 10,40,230,235 15
tap 69 64
see wait search 0,0,240,320 15
# 확장, nothing found.
keys rha
tap 121 45
box "검색 조건을 만족하는 결과가 없습니다." ""
key Return
box "검색 조건을 만족하는 결과가 없습니다." 4001
see wait gom-focused $field 15
# 확장, found.
tap 228 270
see wait search $field 15
keys rkfka
tap 121 45
see wait garam-focused $field 15
# Enter on the panel.
tap 228 270
tap 228 270
see wait search $field 15
keys rha
tap 222 290
see wait gom-focused $field 15
# A tap on the list: the field loses the focus, the panel goes down.
tap 228 270
see wait search $field 15
keys rha
tap 120 150
see wait gom-unfocused $field 15
# "위치보기" with nothing chosen: its notice answered, the field as it was.
tap 114 269
box "선택한 시설물이 없습니다. 시설물을 선택하십시오" ""
key Return
box "선택한 시설물이 없습니다. 시설물을 선택하십시오" 4001
see wait gom-unfocused $field 15
echo "keyboard window checks passed"
