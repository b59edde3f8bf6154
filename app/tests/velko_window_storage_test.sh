#!/bin/sh
# velko in its real window under Xvfb (tapped with xdotool, its boxes read from its --out log as
# they come and go): a switch of the storage between two names of one folder (the memory's folder
# a link to the card's) on the saved-data screen shows one box, the cause, and no other after it
# is answered (none that blames the card); nothing moves and the card stays in use. A switch that
# keeps four files aside shows its long notice page by page, turned with the arrows and the keys.
set -u
dev=$1
velko=$2
config=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
. "$here/window_common.sh"

# A message box, white down both its inner edges (x 9-11 and 228-230) from y 100 to 250.
boxed() { [ "$(count "$1" 9 100 12 250 255 255 255)" = 450 ] && [ "$(count "$1" 228 100 231 250 255 255 255)" = 450 ]; }
boxes() { wc -l < "$dir/run/msgbox.log" 2> /dev/null || echo 0; }
logged() { [ "$(boxes)" -ge 1 ]; }

cp -r "$dev" "$dir/dev" || fail "copy the sample device"
rm -rf "$dir/dev/My Documents/VelkoData"
mkdir -p "$dir/dev/My Documents"
ln -s "../Storage Card/VelkoData" "$dir/dev/My Documents/VelkoData"
start run "$dir/dev"
tap 144 249
await map "the warning stays" '! warning map'
# "메뉴" (21, 299), "메뉴전환" (172, 221), "사용자정보" (65, 132), "저장정보관리" (179, 126); its tab
# "저장위치" (175, 300), "PDA" (30, 88), "Apply" (120, 268). The menus' buttons are (94, 142, 204);
# the saved-data screen's list is white.
basic_menu() { [ "$(count "$1" 21 150 117 230 94 142 204)" -ge 5000 ]; }
advanced_menu() { [ "$(count "$1" 19 47 111 218 94 142 204)" -ge 2000 ]; }
# A menu entry's list of screens, beside the menu on the right.
entries() { [ "$(count "$1" 130 5 235 215 94 142 204)" -ge 5000 ]; }
tap 21 299
await menu "the launcher did not open the basic menu" basic_menu menu
tap 172 221
await menu2 "no advanced menu" advanced_menu menu2
tap 65 132
await entries "사용자정보 did not list its screens" entries entries
tap 179 126
await saved "저장정보관리 did not open" '! advanced_menu saved && [ "$(count saved 14 50 226 230 255 255 255)" -ge 5000 ]'
tap 175 300
await page "the tab 저장위치 did not open" '[ "$(count page 14 50 226 230 255 255 255)" -lt 5000 ]'
tap 30 88
await pda "PDA was not chosen" '[ "$(count pda 18 82 32 94 30 78 140)" -ge 50 ]'
tap 120 268
await box "no box after Apply" boxed box
poll 50 logged || fail "the box is not in the log"
cause="'Storage Card\\VelkoData'와(과) 'My Documents\\VelkoData'은(는) 같은 폴더이거나 한 폴더가 다른 폴더 안에 있어 아무 파일도 옮기지 않았습니다."
[ "$(cut -f3 "$dir/run/msgbox.log")" = "$cause" ] || fail "the box is not the cause: $(cut -f3 "$dir/run/msgbox.log")"
key Return
await gone "the box stays after Return" '! boxed gone'
# Nothing follows it: the menu it gives back takes the next tap ("메뉴닫기" (60, 308) closes it),
# which no box would let through.
await menu3 "the menu did not come back after the box" 'advanced_menu menu3 && ! boxed menu3'
tap 60 308
await after "the menu did not take a tap after the box (another box came?)" '! advanced_menu after && ! boxed after'
[ "$(boxes)" = 1 ] || fail "more boxes came: $(cut -f3 "$dir/run/msgbox.log")"
kill "$vpid"
wait "$vpid" 2> /dev/null
vpid=
[ "$("$config" --root "$dir/dev" | sed -n 's/^setting.current_storage=//p')" = 1 ] || fail "the card is no longer in use"
[ -L "$dir/dev/My Documents/VelkoData" ] || fail "the memory's link was changed"

# A switch to the memory whose folder holds four different files of the card's names: the one
# notice that names their new names is longer than the box holds at once. It shows its first page
# (up to "아래로" (172, 237)), turns to the next two and back with the arrows and the up key, each
# page a different text, and "확인" (120, 270) answers it; the question after it is answered with
# Escape. Every page's text is on the screen between the box's edges.
rm -rf "$dir/dev"
cp -r "$dev" "$dir/dev" || fail "copy the sample device"
card="$dir/dev/Storage Card/VelkoData"
memory="$dir/dev/My Documents/VelkoData"
mkdir -p "$memory"
cp "$card/position" "$memory/출장.pos"
cp "$card/메모R.vkp" "$memory/가람-나루R.vkp"
cp "$card/가람-나루R.vkp" "$memory/메모R.vkp"
cp "$card/가람-나루R.vkp" "$memory/이전경로R.vkp"
rm -rf "$dir/run"
start run "$dir/dev"
tap 144 249
await map2 "the warning stays" '! warning map2'
tap 21 299
await menu3 "the launcher did not open the basic menu" basic_menu menu3
tap 172 221
await menu4 "no advanced menu" advanced_menu menu4
tap 65 132
sleep 0.5
tap 179 126
await saved2 "저장정보관리 did not open" '! advanced_menu saved2 && [ "$(count saved2 14 50 226 230 255 255 255)" -ge 5000 ]'
tap 175 300
await page2 "the tab 저장위치 did not open" '[ "$(count page2 14 50 226 230 255 255 255)" -lt 5000 ]'
tap 30 88
sleep 0.5
tap 120 268
await long1 "no box after Apply" boxed long1
poll 50 logged || fail "the notice is not in the log"
case $(head -1 "$dir/run/msgbox.log" | cut -f3) in
*"이전경로R(2).vkp"*"출장(2).pos"*) ;;
*) fail "the notice does not name the files kept aside: $(head -1 "$dir/run/msgbox.log")" ;;
esac
# pages A B: the box's text area, (14, 36)-(226, 222), differs between the two screens.
pages() { [ "$(check differ "$dir/$1.png" "$dir/$2.png" 14 36 226 222)" -gt 0 ]; }
tap 172 237
await long2 "아래로 did not turn the page" 'boxed long2 && pages long1 long2'
tap 172 237
await long3 "아래로 did not turn to the last page" 'boxed long3 && pages long2 long3'
key Up
await long4 "the up key did not turn back" 'boxed long4 && pages long3 long4'
[ "$(check differ "$dir/long2.png" "$dir/long4.png" 0 0 240 320)" = 0 ] || fail "the page turned back is not the second ($dir/long2.png, $dir/long4.png)"
tap 120 270
two_boxes() { [ "$(boxes)" -ge 2 ]; }
poll 50 two_boxes || fail "no question after the notice"
key Escape
await answered "the question stays" '! boxed answered'
[ "$(head -1 "$dir/run/msgbox.log" | cut -f4-)" = "$(printf '3001\t4001')" ] || fail "the notice: $(head -1 "$dir/run/msgbox.log")"
kill "$vpid"
wait "$vpid" 2> /dev/null
vpid=
# The memory's own 출장.pos (a copy of the card's points) is kept as 출장(2).pos.
cmp -s "$memory/출장(2).pos" "$memory/position" || fail "the memory's 출장.pos was not kept as 출장(2).pos"
echo "one folder under two names, in the window: the cause alone; a long notice read page by page"
