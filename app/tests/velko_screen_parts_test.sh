#!/bin/sh
# velko headless on fresh copies of the sample device, its frames read through their draw logs
# (VELKO_DRAWLOG=1: each image drawn, its box and its skin name): the screens show what they stand
# for.
# - Off the car, in each view (north up, heading up, bird's-eye), the map's centre mark: the
#   fallback symbol drawn with its top-left corner 19 pixels left of and above the map's centre, a
#   mark 39 pixels square: north up and heading up (the map away from the car) the centre is the
#   middle (120, 160) of the 240 x 320 map, in the bird's-eye view half of the half height lower,
#   (120, 240), up to a pixel of the view's projection.
# - The registration dialog ("지점등록") lights the symbol chosen: its pressed image, at its button,
#   and no other, for each of its 17 choices (15 symbols, "집으로", "자주가는곳") and at the start.
# - A voice picked from the dialog's drop-down leaves the input panel down.
# - The volume window draws its background and caption where it stands: (111, 12) over the basic
#   menu, (35, 17) over the advanced one, 98 x 260.
# - The detail of an information bar's row, left with "<< 이전", gives the map back with its bar,
#   no menu, in the basic and the advanced mode.
# - "저장정보관리" draws its title at (4, 0).
set -u
dev=$1
velko=$2
config=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
. "$here/velko_menu_common.sh"
export VELKO_DRAWLOG=1
# The boxes of the images of that skin name in a frame's draw log (which doubles each
# backslash), one a line: drawn FRAME NAME.
drawn() {
  grep '^image ' "$dir/out/frames/$1.draw.txt" | grep -F "text=\"$(printf '%s' "$2" | sed 's/\\/\\\\/g')\"" |
    cut -d' ' -f2
}
# The skin names of the images drawn in a frame that end in SUFFIX: named FRAME SUFFIX.
named() {
  grep '^image ' "$dir/out/frames/$1.draw.txt" | sed -n "s/.*text=\"\(.*$2\)\"$/\1/p" | sed 's/\\\\/\\/g'
}
differ() { python3 "$here/window_check.py" differ "$dir/out/frames/$1.png" "$dir/out/frames/$2.png" "$3" "$4" "$5" "$6"; }

# ---- the centre mark in the three views ----
for view in 0 1 2; do
  fresh
  "$config" --root "$dir/dev" --set 0=$view > /dev/null || fail "velko-config --set 0=$view"
  printf 'tap 150 170\nwait 300\nsnapshot off\nquit\n' > "$dir/centre.script"
  run centre
  middle=160
  [ "$view" != 2 ] || middle=240
  set -- $(drawn off 'Symbol\S15' | sort -u | tr ',' ' ')
  [ $# = 4 ] && [ "$1 $3" = "101 140" ] && near $(($2 + 19)) $middle 1 && [ $(($4 - $2)) = 39 ] ||
    fail "view $view: the centre mark is drawn at $(drawn off 'Symbol\S15' | tr '\n' ' ')"
done

# ---- the registration dialog: the symbol chosen, the drop-down ----
# The advanced screen, the map off the car, "지점등록" (189, 299). Symbol i at
# (30 + 37 (i mod 5), 108 + 34 (i div 5)), 30 x 30; "집으로" (30, 209), 67 x 30; "자주가는곳"
# (105, 209), 104 x 30.
choices="지점 30 108 30
핀 67 108 30
약속 104 108 30
회사 141 108 30
집 178 108 30
LPG 30 142 30
주유소 67 142 30
주차장 104 142 30
정비소 141 142 30
위험 178 142 30
방지턱 30 176 30
은행 67 176 30
병원 104 176 30
음식점 141 176 30
호텔 178 176 30
집으로 30 209 67
자주가는곳 105 209 104"
fresh
{
  printf '%s\n' "$open_advanced" 'tap 60 308' 'wait 200' 'tap 150 170' 'wait 300' 'tap 189 299' 'wait 300'
  echo 'snapshot symbol-start'
  k=0
  echo "$choices" | while read -r name x y w; do
    printf 'tap %d %d\nwait 100\nsnapshot symbol-%d\n' $((x + w / 2)) $((y + 15)) "$k"
    k=$((k + 1))
  done
  # The voice drop-down (23, 248): its list, and its third row ("LPG충전소").
  printf 'tap 60 258\nwait 300\nsnapshot voice-list\ntap 60 90\nwait 300\nsnapshot voice-picked\nquit\n'
} > "$dir/register.script"
run register
lit() { named "$1" '_Press' | grep -F 'Interest\icon\'; }
[ "$(lit symbol-start)" = 'Interest\icon\지점_Press' ] || fail "at the start the lit symbols are: $(lit symbol-start)"
[ "$(drawn symbol-start 'Interest\icon\지점_Press')" = "30,108,60,138" ] || fail "지점 is not lit at its place"
k=0
echo "$choices" | while read -r name x y w; do
  [ "$(lit symbol-$k)" = "Interest\\icon\\${name}_Press" ] || fail "$name chosen: the lit symbols are: $(lit symbol-$k)"
  [ "$(drawn symbol-$k "Interest\\icon\\${name}_Press")" = "$x,$y,$((x + w)),$((y + 30))" ] ||
    fail "$name is lit at $(drawn symbol-$k "Interest\\icon\\${name}_Press"), not its place"
  k=$((k + 1))
done || exit 1
[ "$(differ symbol-16 voice-list 0 0 148 240)" -ge 5000 ] || fail "the drop-down did not open its list"
[ "$(differ symbol-16 voice-picked 0 0 148 240)" -lt 50 ] || fail "the drop-down's list did not close on its row"
# Below the drop-down (to row 272) the dialog is as it was: no input panel over it.
[ "$(differ symbol-16 voice-picked 0 272 240 320)" -lt 50 ] || fail "the input panel came over the dialog after the pick"

# ---- the volume window over the basic and the advanced menu ----
# The basic menu's volume slider (12, 248)-(165, 291), the window's "닫기" (118, 220)-(202, 251);
# "메뉴전환" (172, 221); the advanced menu's slider (8, 254)-(80, 292).
fresh
cat > "$dir/volume.script" << SCRIPT
$open_basic
tap 100 265
wait 300
snapshot volume-basic
tap 160 235
wait 300
tap 172 221
wait 300
tap 40 270
wait 300
snapshot volume-advanced
quit
SCRIPT
run volume
[ "$(drawn volume-basic 'Volume\배경')" = "111,12,209,272" ] ||
  fail "over the basic menu the volume window's background is drawn at: $(drawn volume-basic 'Volume\배경')"
[ "$(drawn volume-advanced 'Volume\배경')" = "35,17,133,277" ] ||
  fail "over the advanced menu the volume window's background is drawn at: $(drawn volume-advanced 'Volume\배경')"

# ---- the information bar's detail, and back to the map ----
# The map off the car shows the bar; its first row (41, 37)-(207, 60) opens the detail, whose
# "<< 이전" (45, 268) closes it.
fresh
cat > "$dir/detail.script" << SCRIPT
tap 150 170
wait 300
snapshot basic-off
tap 150 49
wait 300
snapshot basic-detail
tap 45 268
wait 300
snapshot basic-back
$open_advanced
tap 60 308
wait 200
tap 150 49
wait 300
snapshot advanced-detail
tap 45 268
wait 300
snapshot advanced-back
quit
SCRIPT
run detail
for mode in basic advanced; do
  [ "$(differ basic-off $mode-detail 0 0 240 320)" -ge 20000 ] || fail "$mode: the bar's row opened no detail"
  grep -q '^control .*owner="[^"]*/NaviMenu' "$dir/out/frames/$mode-back.draw.txt" &&
    fail "$mode: << 이전 from the detail opened the menu"
  [ -n "$(drawn $mode-back 'POIBAR\텍스트배경')" ] || fail "$mode: << 이전 from the detail did not give the map and its bar back"
done

# ---- "저장정보관리" ("사용자정보" (65, 132), its fourth entry (179, 126)) ----
fresh
printf '%s\ntap 65 132\nwait 200\ntap 179 126\nwait 500\nsnapshot saved\nquit\n' "$open_advanced" > "$dir/saved.script"
run saved
[ "$(drawn saved 'RouteResult\저장정보관리')" = "4,0,153,27" ] || fail "저장정보관리 has no title"

echo "velko screen checks passed"
