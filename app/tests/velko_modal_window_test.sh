#!/bin/sh
# A box or modal dialog stays over every window of the program while it runs, whatever is tapped,
# and keeps answering: velko in its real window on a fresh copy of the sample device, under Xvfb
# (tapped and typed at with xdotool, read back with xwd, its boxes from its --out log). A table of
# the kinds of modal window the program opens, each with taps on every window of the screen
# outside it, then answered:
# - a notice over a search screen ("명칭검색", nothing chosen, "위치보기"): taps on the screen's
#   point bar below the box, its "확장" and result count, the taskbar and the input-panel button
#   that come with the box; answered with Return, then with its "확인", then with Escape;
# - a question over a list ("최근목적지관리", a row, "삭제"): taps on the list's "이전" and
#   "현위치", its title and its point bar; answered with Escape, then with its "아니요": the list
#   file stays as it was;
# - the exit's question over the main screen and its menu ("종료"): taps on the menu's "작업표시줄"
#   and "메뉴닫기", the launcher and the information bar; answered with Escape, then with "아니요";
# - nothing under a box changes while it waits, though the map is redrawn under it: the exit's
#   question over the menu the command closed, the refused "자주가는곳" over the menu it gives back;
# - a modal dialog's drop-down over the dialog (the system page's first my-menu drop-down): taps on
#   the page's "이전", "현위치", its "나만의" choice, another drop-down and its tab strip; answered
#   with its "닫기": the page is as it was, and its "이전" then leaves it;
# - the volume window over the menu: taps on the menu's "시스템", "종료" and "메뉴닫기"; answered
#   with its "닫기".
# After each answer the screen under it takes taps again. (A skinned dialog never takes Enter or
# Escape: its drop-down is answered by its button alone.) Standard error holds no line but the one
# without a sound device. KEEP=1 keeps the captures.
set -u
dev=$1
velko=$2
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
. "$here/window_common.sh"

# The screens, by what they draw (screen pixels): the menus' buttons (94, 142, 204); the name
# search's white list (11, 64)-(229, 243); the input panel's face (150, 156, 168) at the bottom;
# the recent destinations' white list from y 70; the drop-down's red "닫기" (200, 16, 46) at
# (30, 285)-(120, 300); the volume window's background (160, 180, 204).
advanced_menu() { [ "$(count "$1" 19 47 111 218 94 142 204)" -ge 2000 ]; }
basic_menu() { [ "$(count "$1" 21 150 117 230 94 142 204)" -ge 5000 ]; }
# A menu entry's list of screens, beside the menu on the right.
entries() { [ "$(count "$1" 130 5 235 215 94 142 204)" -ge 5000 ]; }
name_list() { [ "$(count "$1" 14 90 226 240 255 255 255)" -ge 20000 ]; }
panel_up() { [ "$(count "$1" 0 240 240 320 150 156 168)" -ge 1000 ]; }
recent_list() { [ "$(count "$1" 14 70 226 110 255 255 255)" -ge 2000 ]; }
popup() { [ "$(count "$1" 30 285 120 300 200 16 46)" -ge 1000 ]; }
volume() { [ "$(count "$1" 40 30 130 220 160 180 204)" -ge 1000 ]; }
# taps X,Y...: taps at each point, in order.
taps() { for p in "$@"; do tap "${p%,*}" "${p#*,}"; done; }
# held NAME TEXT TYPE: the box asking TEXT (TYPE) is on the screen and waits.
held() {
  await "$1" "the box \"$2\" is not on the screen waiting" "boxed $1 && asks run1 \"$2\" $3"
}
# gone NAME TEXT TYPE ANSWER: the box was answered with ANSWER and is off the screen.
gone() {
  await "$1" "the box \"$2\" was not answered with $4 (its log: $(lastbox run1))" \
    "! boxed $1 && answered run1 \"$2\" $3 $4"
}

cp -r "$dev" "$dir/dev" || fail "copy the sample device"
recent="$dir/dev/My Documents/Velko/DestPosition"
start run1 "$dir/dev"
tap 144 249
await map "the warning stays" '! warning map'

# ---- a notice over the name search ----
notice="선택한 시설물이 없습니다. 시설물을 선택하십시오"
tap 21 299
await menu "the launcher did not open the basic menu" basic_menu menu
tap 69 64
await search "명칭검색 did not open with the input panel up" 'name_list search && panel_up search'
# The list's empty middle takes the focus from the field: the panel goes down, "위치보기" shows.
tap 120 150
await search-down "the input panel stays up" '! panel_up search-down'
# Outside the box: the point bar (45, 300), (20, 300), "확장" (121, 45), the result count (200, 46),
# the taskbar (100, 10), the input-panel button (225, 305), "이전" (175, 18).
outside="45,300 20,300 121,45 200,46 100,10 225,305 175,18"
tap 114 269
held notice1 "$notice" 3001
taps $outside
held notice1-tapped "$notice" 3001
key Return
gone notice1-answered "$notice" 3001 4001
tap 114 269
held notice2 "$notice" 3001
taps $outside
tap 120 270
gone notice2-answered "$notice" 3001 4001
tap 114 269
held notice3 "$notice" 3001
taps $outside
key Escape
gone notice3-answered "$notice" 3001 4001
name_list notice3-answered || fail "the search screen is not back after the notice ($dir/notice3-answered.png)"
# The search screen takes its own taps again: "이전" closes it, giving the menu back.
tap 175 18
await search-closed "이전 did not close the search screen for the menu" \
  '! name_list search-closed && basic_menu search-closed'

# ---- a question over the recent destinations ----
# "메뉴전환" (172, 221), "사용자정보" (65, 132), "최근목적지관리" (179, 21); row 0 (100, 56),
# "삭제" (47, 270); the box's "아니요" (178, 270).
cp "$recent" "$dir/recent-before"
question="'가람시청'를 삭제 하시겠습니까?"
tap 172 221
await advanced "메뉴전환 did not switch to the advanced menu" advanced_menu advanced
tap 65 132
await entries "사용자정보 did not list its screens" entries entries
tap 179 21
await list "the recent destinations are not listed" 'recent_list list && ! boxed list'
tap 100 56
# Outside the box: "이전" (175, 18), "현위치" (217, 18), the list's title (60, 42), the point bar
# (45, 305).
outside="175,18 217,18 60,42 45,305"
tap 47 270
held question1 "$question" 3000
taps $outside
key Escape
gone question1-answered "$question" 3000 4002
tap 47 270
held question2 "$question" 3000
taps $outside
tap 178 270
gone question2-answered "$question" 3000 4002
cmp -s "$recent" "$dir/recent-before" || fail "the recent destinations changed"
recent_list question2-answered || fail "the list is not back after the question ($dir/question2-answered.png)"
tap 175 18
await menu3 "이전 did not leave the list for the menu" advanced_menu menu3

# ---- the exit's question over the menu ----
# The advanced menu's "종료" (101, 274). Outside the box: "작업표시줄" (100, 22), "메뉴닫기"
# (60, 310), the launcher's place (21, 299), the information bar (180, 305).
exit_question="벨코를 종료 하시겠습니까?"
outside="100,22 60,310 21,299 180,305"
tap 101 274
held exit1 "$exit_question" 3000
taps $outside
key Escape
gone exit1-answered "$exit_question" 3000 4002
tap 21 299
await menu4 "the launcher did not open the menu" advanced_menu menu4
tap 101 274
held exit2 "$exit_question" 3000
taps $outside
tap 178 270
gone exit2-answered "$exit_question" 3000 4002
kill -0 "$vpid" 2> /dev/null || fail "the program ended on 아니요"

# ---- nothing under a box changes while it waits ----
# Without a fix the position worker redraws the map every few seconds. The menu that a command
# closed before its box came (the exit's question) or that comes back after it (the refused
# "자주가는곳": "경로찾기" (65, 62), its entry (179, 56)) stays as it was under the box: the screen
# outside the box is the same for 7 s, taps outside it included; the menu that comes back is there
# once the notice is answered.
# outside_same A B: the screen outside the box, (8, 60)-(232, 292), is the same in A and B.
outside_same() {
  for r in "0 0 240 60" "0 292 240 320" "0 60 8 292" "232 60 240 292"; do
    [ "$(check differ "$dir/$1.png" "$dir/$2.png" $r)" = 0 ] || return 1
  done
}
# stays NAME: snapshots for 7 s, tapping outside the box on the way; each the same outside it.
stays() {
  for i in 1 2 3 4 5 6 7; do
    sleep 1
    [ "$i" = 2 ] && taps 180,18 21,299 180,305
    snap "$1-$i"
    outside_same "$1" "$1-$i" || fail "the screen under the box changed ($dir/$1.png, $dir/$1-$i.png)"
  done
}
tap 21 299
await menu-hold "the launcher did not open the menu" advanced_menu menu-hold
tap 101 274
held exit3 "$exit_question" 3000
stays exit3
key Escape
gone exit3-answered "$exit_question" 3000 4002
frequent="등록지점 중 '자주가는곳' 항목이 없습니다. 새로 등록해 주십시오"
tap 21 299
await menu-hold2 "the launcher did not open the menu" advanced_menu menu-hold2
tap 65 62
tap 179 56
held frequent "$frequent" 3001
stays frequent
key Return
gone frequent-answered "$frequent" 3001 4001
advanced_menu frequent-answered || fail "the menu is not back after the notice ($dir/frequent-answered.png)"
tap 60 310
await menu-closed "메뉴닫기 did not close the menu" '! advanced_menu menu-closed'

# ---- a drop-down over a modal dialog ----
# "환경설정" (65, 201), "시스템" (179, 161), its tab "메뉴" (207, 302), the first my-menu
# drop-down (74, 143), whose list covers the left of the screen. Outside it: "이전" (175, 18),
# "현위치" (217, 18), "나만의" (180, 72), the fourth drop-down (190, 170), the tab strip
# (200, 302); its "닫기" (75, 293).
tap 21 299
await menu5 "the launcher did not open the menu" advanced_menu menu5
tap 65 201
await entries5 "환경설정 did not list its pages" entries entries5
tap 179 161
await system "시스템 did not open" '! advanced_menu system'
tap 207 302
await page "the tab 메뉴 did not open" '[ "$(check differ "$dir/system.png" "$dir/page.png" 0 35 240 284)" -gt 0 ]'
tap 74 143
await dropped "the drop-down did not open" popup dropped
taps 175,18 217,18 180,72 190,170 200,302
tap 75 293
await closed "the drop-down's 닫기 did not close it" '! popup closed'
[ "$(check differ "$dir/page.png" "$dir/closed.png" 0 0 240 320)" = 0 ] ||
  fail "the page changed under its drop-down ($dir/page.png, $dir/closed.png)"
tap 175 18
await menu6 "이전 did not leave the page" advanced_menu menu6

# ---- the volume window over the menu ----
# The menu's volume gauge (40, 272); outside the window: "시스템" (179, 161), "종료" (101, 274),
# "메뉴닫기" (60, 310); its "닫기" (85, 235).
tap 40 272
await volume "the volume window did not open" volume volume
taps 179,161 101,274 60,310
tap 85 235
await volume-closed "닫기 did not close the volume window" '! volume volume-closed && advanced_menu volume-closed'
[ "$(wc -l < "$dir/run1/msgbox.log")" = 9 ] || fail "a box came that was not asked for: $(tail -1 "$dir/run1/msgbox.log")"

kill "$vpid"
wait "$vpid" 2> /dev/null
vpid=
quiet run1
echo "modal window checks passed"
