#!/bin/sh
# velko in its real window on a fresh copy of the sample device, under Xvfb (tapped with xdotool,
# read back with xwd): what the screens show where they are drawn.
# - The basic menu with the taskbar shown ("윈도버튼"): the frame lies below the taskbar, the menu
#   keeps its place on the glass and its close button "메뉴닫기" shows below it; a tap on that
#   button closes the menu (and opens no volume window).
# - The volume window (the menu's volume slider) is drawn with its background and caption "볼륨".
# - Off the car, the map's centre mark is a crosshair on the map's centre: in the bird's-eye view
#   (the sample's setting 0 = 2) half of the half height (160) below the map's middle, (120, 240).
# - The registration dialog ("지점등록") lights the symbol chosen, the first one at the start;
#   a voice picked from its drop-down leaves the input panel down.
# - The detail of an information bar's row, left with "<< 이전", gives the map back, no menu.
# - "저장정보관리" shows its title.
# - A switched-off drop-down (the system page's port and speed) shows its frame and no text.
# - The system page's hardware buttons show their icons without the key colour.
# Standard error holds no line but the one without a sound device. KEEP=1 keeps the captures.
set -u
dev=$1
velko=$2
config=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
. "$here/window_common.sh"

# The colours velko draws, from the sample skin: the menus' buttons (94, 142, 204); the menu's
# close button "VelkoMenu_Close" (200, 16, 46), at (6, 298)-(124, 319) and under the menu's
# bottom edge down to row 302; the volume window's background "Volume\배경" (160, 180, 204) with
# its caption "볼륨" in its top 16 rows, at (111, 12) in the basic menu; a symbol chosen in
# the registration dialog (240, 160, 48); the information bar's row background (255, 255, 255).
basic_menu() { [ "$(count "$1" 21 150 117 230 94 142 204)" -ge 5000 ]; }
advanced_menu() { [ "$(count "$1" 19 47 111 218 94 142 204)" -ge 2000 ]; }
close_button() { [ "$(count "$1" 6 303 124 320 200 16 46)" -ge 1000 ]; }
volume_body() { [ "$(count "$1" 111 30 209 250 160 180 204)" -ge 1000 ]; }
# The caption band (115, 13)-(205, 27): the background's colour, and the caption's letters on it.
volume_caption() {
  fill=$(count "$1" 115 13 205 27 160 180 204)
  [ "$fill" -ge 500 ] && [ $((90 * 14 - fill)) -ge 20 ]
}
# lit NAME X Y: the symbol button at (X, Y), 30 x 30, lit; unlit: none of its pixels are.
lit() { [ "$(count "$1" "$2" "$3" $(($2 + 30)) $(($3 + 30)) 240 160 48)" -ge 500 ]; }
unlit() { [ "$(count "$1" "$2" "$3" $(($2 + 30)) $(($3 + 30)) 240 160 48)" -eq 0 ]; }
bar_rows() { [ "$(count "$1" 150 38 207 58 255 255 255)" -ge 500 ]; }
# A menu entry's list of screens, beside the menu on the right.
entries() { [ "$(count "$1" 130 5 235 215 94 142 204)" -ge 5000 ]; }

cp -r "$dev" "$dir/dev" || fail "copy the sample device"
start run1 "$dir/dev"
tap 144 249
await map "the warning stays" '! warning map'

# ---- the basic menu with the taskbar shown ----
tap 21 299
await menu "the launcher did not open the basic menu" 'basic_menu menu && close_button menu'
# "윈도버튼" (163, 6)-(234, 47): the taskbar comes over the top rows; the menu stays open where it
# was on the glass, its close button below it.
tap 190 25
# (Waited for together: a screen may show the taskbar before the menu is drawn again.)
await taskbar "the taskbar did not come with the menu where it was and its close button below it" \
  '[ "$(check differ "$dir/menu.png" "$dir/taskbar.png" 0 0 240 26)" -ge 1000 ] && basic_menu taskbar && close_button taskbar'
tap 60 310
await closed "the close button's tap did not close the menu" '! basic_menu closed'
volume_body closed && fail "the close button's tap opened the volume window ($dir/closed.png)"
basic_menu closed && fail "the menu came back ($dir/closed.png)"

# ---- the volume window ----
tap 21 299
await menu2 "the launcher did not open the basic menu again" basic_menu menu2
tap 100 265
await volume "the volume slider did not open the volume window" volume_body volume
volume_caption volume || fail "the volume window has no caption: $(count volume 115 13 205 27 160 180 204) of its band's pixels in its colour ($dir/volume.png)"
tap 160 235
await volume-closed "닫기 did not close the volume window" '! volume_body volume-closed && basic_menu volume-closed'

# ---- off the car: the centre mark, the registration dialog ----
# The advanced screen (the menu still open: "메뉴전환" (172, 221), then the menu closed), the map
# moved off the car by a tap.
tap 172 221
await advanced "메뉴전환 did not switch to the advanced menu" advanced_menu advanced
tap 60 308
await advanced-closed "the advanced menu did not close" '! advanced_menu advanced-closed'
tap 150 170
await offcar "the map did not leave the car" 'bar_rows offcar'
# The crosshair's middle pixel and the ends of two of its arms, black (the car, drawn over the
# map's marks, may cover the left arm; the status bubble, from y 253, the lower one), its middle
# on row 240 up to a pixel of the bird's-eye view's projection.
black() { [ "$(count offcar "$1" "$2" $(($1 + 1)) $(($2 + 1)) 0 0 0)" = 1 ]; }
crossed=
for y in 239 240 241; do
  black 120 $y && black 120 $((y - 18)) && black 138 $y && crossed=$y
done
[ -n "$crossed" ] || fail "the centre mark does not cross the map's centre at (120, 240) ($dir/offcar.png)"
# "지점등록" (174, 281)-(205, 318): the dialog, its first symbol "지점" (30, 108) lit, "핀" (67, 108)
# not; a tap on "핀" lights it alone.
tap 189 299
await register "지점등록 did not open the registration dialog" 'lit register 30 108'
unlit register 67 108 || fail "핀 is lit before it is chosen ($dir/register.png)"
tap 82 123
await pin "핀 is not lit when chosen" 'lit pin 67 108 && unlit pin 30 108'
# The voice drop-down (23, 248): its list, then its third row ("LPG충전소"); the rows below the
# drop-down are the dialog's as before, no input panel over them.
tap 60 258
await list "the drop-down did not open its list" '[ "$(check differ "$dir/pin.png" "$dir/list.png" 0 0 148 240)" -ge 5000 ]'
tap 60 90
await picked "the list did not close on its row" '[ "$(check differ "$dir/pin.png" "$dir/picked.png" 0 0 148 240)" -lt 50 ]'
[ "$(check differ "$dir/pin.png" "$dir/picked.png" 0 272 240 320)" -lt 50 ] ||
  fail "the input panel came over the dialog after the pick ($dir/picked.png)"
# "이전" (175, 18) gives the main screen back as it was before the dialog, the menu open; its
# "메뉴닫기" (60, 308) gives the map.
tap 175 18
await back-menu "이전 did not close the registration dialog" 'advanced_menu back-menu'
tap 60 308
await back "the menu did not close over the map" '! advanced_menu back && bar_rows back'

# ---- the information bar's detail, and back ----
tap 150 49
await detail "the bar's row did not open its detail" '[ "$(check differ "$dir/back.png" "$dir/detail.png" 0 0 240 320)" -ge 20000 ]'
tap 45 268
await detail-back "<< 이전 did not give the map back with its bar" \
  '[ "$(check differ "$dir/detail.png" "$dir/detail-back.png" 0 0 240 320)" -ge 20000 ] && bar_rows detail-back'
advanced_menu detail-back && fail "<< 이전 opened the menu, not the map ($dir/detail-back.png)"
bar_rows detail-back || fail "<< 이전 did not give the map back with its bar ($dir/detail-back.png)"

# ---- "저장정보관리": "사용자정보" (65, 132), its fourth entry (179, 126); the title's caption on
# the window's blue top (30, 78, 140), left of the buttons "이전" and "현위치": in (6, 2)-(150, 25)
# (144 x 23 pixels) not all of the top's blue ----
tap 21 299
await menu4 "no advanced menu" advanced_menu menu4
tap 65 132
await entries "사용자정보 did not list its screens" entries entries
tap 179 126
await saved "저장정보관리 did not open" '! advanced_menu saved && [ "$(count saved 14 50 226 230 255 255 255)" -ge 5000 ]'
[ "$(count saved 6 2 150 25 30 78 140)" -le $((144 * 23 - 100)) ] || fail "저장정보관리 has no title ($dir/saved.png)"

kill "$vpid"
wait "$vpid" 2> /dev/null
vpid=
quiet run1

# ---- a switched-off drop-down shows no text: the system page ("환경설정" (65, 201) > "시스템"
# (179, 161)) with a GPS receiver of its own (settings 31 = 0, 32 = 0) and the port COM4: and speed
# 9600 stored (29 = 3, 30 = 2). Its port drop-down (118, 152) and speed drop-down (118, 178), each
# 96 x 23 of the same frame, show their choices; "ZARN 수신기 사용" (44, 239) switches both off, and
# then each is its frame alone: left of the arrow buttons the port's pixels are the speed's, 26 rows
# down, every one of them.
cp -r "$dev" "$dir/dev2" || fail "copy the sample device"
"$config" --root "$dir/dev2" --set 32=0 --set 31=0 --set 29=3 --set 30=2 > /dev/null || fail "velko-config --set"
# same NAME: the per cent of the speed drop-down's pixels left of its arrow button (118 to 189,
# where its text is drawn) that are the port drop-down's.
same() { check shifted "$dir/$1.png" "$dir/$1.png" 118 178 190 201 0 26; }
start run2 "$dir/dev2"
tap 144 249
await map2 "the warning stays" '! warning map2'
tap 21 299
await menu5 "the launcher did not open the basic menu" basic_menu menu5
tap 172 221
await advanced5 "메뉴전환 did not switch to the advanced menu" advanced_menu advanced5
tap 65 201
await entries5 "환경설정 did not list its pages" entries entries5
tap 179 161
# On: the two frames alike but for their texts (a few per cent of their pixels).
await system-on "시스템 did not open with its drop-downs showing their choices" \
  '! advanced_menu system-on && [ "$(same system-on)" -ge 80 ] && [ "$(same system-on)" -lt 100 ]'
tap 44 239
await system-off "the drop-downs switched off still show text" '[ "$(same system-off)" = 100 ]'
# Only the texts went: the frames stand where they stood.
[ "$(check differ "$dir/system-on.png" "$dir/system-off.png" 0 0 240 150)" = 0 ] ||
  fail "more than the drop-downs changed above them ($dir/system-off.png)"
# The "버튼" tab (149, 302): the hardware buttons' icons, 16 x 16 at (35, 71 + 32 i) in the sample
# skin's ink (163, 87, 0), drawn without their key colour (255, 0, 255): the screen holds none of
# it, and each icon's corners show the rows' background (217, 217, 217).
tap 149 302
await buttons "the 버튼 tab did not show four icons" \
  '[ "$(count buttons 35 71 51 87 163 87 0)" -ge 100 ] && [ "$(count buttons 35 167 51 183 163 87 0)" -ge 100 ]'
[ "$(count buttons 0 0 240 320 255 0 255)" = 0 ] ||
  fail "$(count buttons 0 0 240 320 255 0 255) pixels of the key colour on the 버튼 tab ($dir/buttons.png)"
for y in 71 103 135 167; do
  for corner in "35 $y" "50 $y" "35 $((y + 15))" "50 $((y + 15))"; do
    set -- $corner
    [ "$(count buttons "$1" "$2" $(($1 + 1)) $(($2 + 1)) 217 217 217)" = 1 ] ||
      fail "the icon's corner ($1, $2) is not the background ($dir/buttons.png)"
  done
done
kill "$vpid"
wait "$vpid" 2> /dev/null
vpid=
quiet run2
echo "velko window screen checks passed"
