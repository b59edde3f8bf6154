#!/bin/sh
# velko in its real window on fresh copies of the sample device, under Xvfb: tapped and typed at
# with xdotool (the window at the screen's top left, two X pixels a screen pixel), its screen read
# back with xwd, the boxes it shows from its --out log (msgbox.log, written as they come and go).
# Run 1, no receiver, flat north up: a single press of an arrow key moves the map one step; the
# mute key (F2, APP2: the sample's third button, key function 17) shows the muted icon and takes
# it away again; a nearby search picked as the destination and routed shows the route result,
# where "메뉴" opens the basic menu; a recent destination's "삭제" asks, drawn over the list and
# waiting: "아니요" keeps the list file as it was, Return (the first button) deletes; "종료" asks,
# Escape (the second button) keeps the program, "예" ends it with exit 0.
# Run 2, a drive replayed into COM1 along a route that starts on 누리고속도로, the my menu holding
# "버전정보보기" (settings 39 = 2, 54 = 26), re-searching by hand (setting 17 = 0): the highway panel
# covers the map; a tap on its lower part gives the map back with the "고속모드" button, which brings
# the panel again, where Escape changes nothing; the menu opens, and its "버전정보보기", a name the
# program has no command for, shows no box (the menu closes on the tap as on any item's);
# the re-search mark beside the status bubble takes its tap (the bubble's own tap would change the
# status line's mode, setting 42).
# Run 3, a second start on a covered window: velko on its device with its map shown, a velko on a
# device of its own over it with the keyboard focus; "velko --root" on the first device again makes
# no window, brings the first forward and says so with exit 0: the first is on top and focused,
# and its keys work (F2 mutes it).
# Standard error holds no line but the one without a sound device.
# Exit 77 only when Xvfb cannot start. KEEP=1 keeps the captures (PNG) and logs.
set -u
dev=$1
velko=$2
config=$3
route=$4
synth=$5
replay=$6
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
rpid=
cpid=
. "$here/window_common.sh"
# The replayer and the second velko of run 3 go too when the test ends.
cleanup() {
  for p in $cpid $rpid; do kill "$p" 2> /dev/null; done
  window_cleanup
}
trap cleanup EXIT

# ---- the screen ----
# The places velko draws (screen pixels), besides the start-up warning and the message box
# (window_common.sh): the menus' buttons (94, 142, 204); the highway panel's list background
# (30, 58, 92) below its rows.
basic_menu() { [ "$(count "$1" 21 150 117 230 94 142 204)" -ge 5000 ]; }
advanced_menu() { [ "$(count "$1" 19 47 111 218 94 142 204)" -ge 2000 ]; }
# A menu entry's list of screens, beside the menu on the right.
entries() { [ "$(count "$1" 130 5 235 215 94 142 204)" -ge 5000 ]; }
panel() { [ "$(count "$1" 40 200 240 270 30 58 92)" -ge 13000 ]; }

int32() { od -An -t d4 -j "$2" -N 4 "$1" | tr -d ' '; }

# ================= run 1 =================
cp -r "$dev" "$dir/dev1" || fail "copy the sample device"
"$config" --root "$dir/dev1" --set 0=0 > /dev/null || fail "velko-config --set 0=0"
recent="$dir/dev1/My Documents/Velko/DestPosition"
# The recent destinations file: a 4-byte count, then 44-byte records whose first 20 bytes are
# the name in code page 949.
first_name() { dd if="$recent" bs=1 skip=4 count=20 2> /dev/null | tr -d '\000' | iconv -f CP949 -t UTF-8; }
start run1 "$dir/dev1"
tap 144 249
await map1 "run 1: the warning stays" '! warning map1'

# steady NAME: snapshots NAME once the map keeps still (two pictures 0.2 s apart alike inside it),
# for at most 5 s: a scroll that a late key release let run on must end before the next press.
steady() {
  snap "$1"
  tries=25
  while :; do
    sleep 0.2
    snap steady
    [ "$(check differ "$dir/$1.png" "$dir/steady.png" 50 80 190 250)" -eq 0 ] && return
    mv "$dir/steady.png" "$dir/$1.png"
    tries=$((tries - 1))
    [ $tries -gt 0 ] || fail "the map does not keep still (the last screen: $dir/$1.png)"
  done
}
# A single press of an arrow key: Left shows the map 10 pixels further west, so what was drawn
# at x stands at x + 10 (the first step of the scroll comes with the press); Up likewise moves
# the picture 10 pixels down. The moved picture must match far better than the unmoved one (the
# map's plain ground matches either way). Read inside the map, clear of the overlay controls; the
# information bar's place marks on the map follow the map's centre, so a step that changes the
# places it names leaves a part unmatched (an unmoved or wrongly moved map matches below 75 %).
arrow() {
  steady before
  key "$1"
  # Read until the map is drawn at its new place (at most 5 s). The press takes one step at
  # once; should the key be let go after the scroll's timer has ticked, there are more.
  tries=25
  while :; do
    snap after
    moved=0
    for k in 1 2 3; do
      m=$(check shifted "$dir/before.png" "$dir/after.png" 50 80 190 250 $(($2 * k)) $(($3 * k)))
      [ "$m" -gt "$moved" ] && moved=$m
    done
    still=$(check shifted "$dir/before.png" "$dir/after.png" 50 80 190 250 0 0)
    [ "$moved" -ge 80 ] && [ $((still + 10)) -le "$moved" ] && break
    tries=$((tries - 1))
    [ $tries -gt 0 ] ||
      fail "$1: the picture is not moved by steps of $2, $3 (at best $moved % of it is; $still % as it was)"
    sleep 0.1
  done
}
# settled NAME: snapshots NAME until two screens in a row are alike (at most 5 s).
settled() {
  tries=25
  until snap steady && cmp -s "$dir/$1.png" "$dir/steady.png"; do
    mv "$dir/steady.png" "$dir/$1.png"
    tries=$((tries - 1))
    [ $tries -gt 0 ] || fail "the screen does not keep still (the last screen: $dir/$1.png)"
  done
}
# drawn NAME: snapshots NAME until the screen differs from NAME's last one (the next fix drawn).
drawn() {
  cp "$dir/$1.png" "$dir/$1-before.png"
  await "$1" "no fix drawn after $dir/$1-before.png" \
    '[ "$(check differ "$dir/$name-before.png" "$dir/$name.png" 0 0 240 320)" -gt 0 ]'
}
arrow Left 10 0
arrow Up 0 10

# The mute key: the muted icon (4, 237)-(38, 258) comes, and goes with the second press.
snap sound
key F2
await muted "F2 did not mute" '[ "$(check differ "$dir/sound.png" "$dir/muted.png" 4 237 38 258)" -gt 100 ]'
key F2
await unmuted "the second F2 did not give the sound back" \
  '[ "$(check differ "$dir/sound.png" "$dir/unmuted.png" 4 237 38 258)" -lt 10 ]'

# The route result in the basic menu's mode: the nearby search ("주변검색"), its fourth category,
# "검색", the first station listed shown on the map ("위치보기"), "경로탐색" (120, 299). The bar's
# "추가경로" is not there in this mode: "메뉴" (21, 299) shows at its place and opens the menu.
tap 21 299
await menu1 "the launcher did not open the basic menu" basic_menu menu1
# Each tap once the one before it has shown its answer: a new screen, the category's radio button
# (30, 78, 140) filled, the row marked.
tap 69 162
await around "주변검색 did not open" '[ "$(check differ "$dir/menu1.png" "$dir/around.png" 0 0 240 320)" -ge 20000 ]'
tap 40 180
await category "the category was not chosen" '[ "$(count category 18 174 34 186 30 78 140)" -ge 50 ]'
tap 119 265
await stations "검색 listed no stations" '[ "$(check differ "$dir/category.png" "$dir/stations.png" 0 0 240 320)" -ge 20000 ]'
tap 60 250
await station "the row was not marked" '[ "$(check differ "$dir/stations.png" "$dir/station.png" 0 200 240 320)" -ge 1000 ]'
tap 197 252
await shown "the nearby station is not shown on the map" '! basic_menu shown && [ "$(count shown 0 281 240 320 94 142 204)" -lt 100 ]'
snap before-route
tap 120 299
await routed "no route result" '[ "$(check differ "$dir/before-route.png" "$dir/routed.png" 0 60 240 280)" -gt 2000 ]'
# The result as it stays: two screens in a row alike.
settled routed
tap 21 299
await result-menu "메뉴 on the route result did not open the menu" basic_menu result-menu
# Closed again (the launcher's close place), the route result is as it was; "안내시작" takes it.
tap 21 310
await result-again "the menu did not close over the route result" '! basic_menu result-again'
[ "$(check differ "$dir/routed.png" "$dir/result-again.png" 0 0 240 320)" -lt 200 ] ||
  fail "the map moved under the menu's tap: $dir/routed.png, $dir/result-again.png"
tap 200 299

# A recent destination deleted from the advanced menu: "메뉴전환" (172, 221), "사용자정보" (65, 132),
# "최근목적지관리" (179, 21); row 0 (100, 56), the route's goal just added before the sample's four,
# "삭제" (47, 270). The box's buttons: "예" (60, 270), "아니요" (178, 270).
cnt() { [ "$(int32 "$recent" 0)" = "$1" ]; }
poll 50 cnt 5 || fail "the route's goal is not among the recent destinations: $(int32 "$recent" 0) of them"
cp "$recent" "$dir/recent-before"
goal=$(first_name)
[ -n "$goal" ] || fail "no name for the route's goal"
question="'$goal'를 삭제 하시겠습니까?"
tap 21 299
await menu-basic "the launcher did not open the basic menu" basic_menu menu-basic
tap 172 221
await menu-advanced "메뉴전환 did not switch to the advanced menu" advanced_menu menu-advanced
tap 65 132
await entries "사용자정보 did not list its screens" entries entries
tap 179 21
await list "the recent destinations are not listed" '[ "$(count list 14 70 226 110 255 255 255)" -ge 2000 ] && ! boxed list'
tap 100 56
await row "row 0 is not marked" '[ "$(count row 14 48 226 64 0 0 128)" -ge 2000 ]'
tap 47 270
await asked "the deletion was not asked" 'boxed asked && asks run1 "$question" 3000'
cmp -s "$recent" "$dir/recent-before" || fail "the list changed while the question waits"
tap 178 270
await kept "아니요 did not end the question" '! boxed kept && answered run1 "$question" 3000 4002'
cmp -s "$recent" "$dir/recent-before" || fail "아니요: the list file changed"
tap 47 270
await asked2 "the deletion was not asked again" 'boxed asked2 && asks run1 "$question" 3000'
key Return
await deleted "Return did not answer 예" '! boxed deleted && answered run1 "$question" 3000 4001'
poll 50 cnt 4 || fail "예: $(int32 "$recent" 0) recent destinations, not 4"
[ "$(first_name)" = 가람시청 ] || fail "예: the first recent destination is $(first_name), not the sample's 가람시청"

# "종료": the list closed ("이전" (175, 18)), the advanced menu's "종료" (101, 274).
exit_question="벨코를 종료 하시겠습니까?"
tap 175 18
await menu-again "이전 did not go back to the menu" \
  '[ "$(count menu-again 19 47 111 218 94 142 204)" -ge 2000 ]'
tap 101 274
await exit-asked "종료 did not ask" 'boxed exit-asked && asks run1 "$exit_question" 3000'
key Escape
await exit-kept "Escape did not answer 아니요" '! boxed exit-kept && answered run1 "$exit_question" 3000 4002'
kill -0 "$vpid" 2> /dev/null || fail "the program ended on 아니요"
# The entry closed the menu: the launcher opens it again.
tap 21 299
await menu-third "the launcher did not open the advanced menu" \
  '[ "$(count menu-third 19 47 111 218 94 142 204)" -ge 2000 ]'
tap 101 274
await exit-asked2 "종료 did not ask again" 'boxed exit-asked2 && asks run1 "$exit_question" 3000'
tap 60 270
poll 100 eval '! kill -0 "$vpid" 2> /dev/null' || fail "예: the program runs on"
wait "$vpid"
code=$?
vpid=
[ "$code" = 0 ] || fail "run 1: exit $code"
answered run1 "$exit_question" 3000 4001 || fail "the exit's answer: $(lastbox run1)"
quiet run1

# ================= run 2 =================
# The drive: velko-route's route from the expressway (2.5 km east, 8 km north of the region's
# corner) east to 가람IC and up into the town, the device's current route; its fixes synthesised at
# 60 km/h and replayed into COM1 at twice their pace once the program is up.
cp -r "$dev" "$dir/dev2" || fail "copy the sample device"
"$config" --root "$dir/dev2" --set 39=2 --set 54=26 --set 55=13 --set 17=0 > /dev/null || fail "velko-config run 2"
saved="$dir/dev2/Storage Card/VelkoData/hwR.vkp"
table="$dir/dev2/My Documents/Velko/RouteTbl.bin"
settings="$dir/dev2/Storage Card/VelkoData/config.bin"
"$route" --root "$dir/dev2" --net --from 45729040,13495908 --to 45763755,13506271 --save hw > "$dir/route.txt" 2>&1 ||
  fail "velko-route: $(cat "$dir/route.txt")"
cp "$saved" "$table" || fail "the current route"
"$synth" --route "$saved" --speed 60 --seed 1 --out "$dir/drive.nmea" 2> /dev/null || fail "velko-gpssynth"
mkdir -p "$dir/dev2/dev"
"$replay" --pty --link "$dir/dev2/dev/COM1" --rate 2 --start-when "$dir/go" "$dir/drive.nmea" > "$dir/replay.txt" 2>&1 &
rpid=$!
poll 50 test -e "$dir/dev2/dev/COM1" || fail "no COM1 from velko-gpsreplay"
# The "고속모드" button (0, 87, 184) at (171, 36)-(238, 69); the my menu's slots (94, 142, 204).
highway_button() { [ "$(count "$1" 171 36 238 69 0 87 184)" -ge 1500 ]; }
my_menu() { [ "$(count "$1" 21 91 116 122 94 142 204)" -ge 1500 ]; }
start run2 "$dir/dev2"
touch "$dir/go"
tap 144 249
await panel1 "no highway panel on the expressway" panel panel1
# Its lower part (0, 189)-(240, 277) gives the map back, and the button to come back with.
tap 120 230
await left1 "the panel's lower part did not give the map back" '! panel left1 && highway_button left1'
# It stays away while the fixes on the expressway come in: two of them drawn.
cp "$dir/left1.png" "$dir/away.png"
for n in 1 2; do
  drawn away
  panel away && fail "the panel came back by itself"
done
# The menu (the my menu) is there: its "버전정보보기" (slot 1, (171, 69)) names no command: no box
# comes.
tap 21 299
await mine "the launcher did not open the my menu" my_menu mine
boxes=$(wc -l < "$dir/run2/msgbox.log" 2> /dev/null || echo 0)
tap 171 69
await version "버전정보보기 did not close the menu" '! my_menu version || boxed version'
boxed version && fail "버전정보보기 showed a box: $(lastbox run2)"
[ "$(wc -l < "$dir/run2/msgbox.log" 2> /dev/null || echo 0)" = "$boxes" ] || fail "버전정보보기 showed a box: $(lastbox run2)"
# The menu closes on a tap of an item as it does for any item; still open, the launcher closes it.
if my_menu version; then
  tap 21 310
  await closed "the menu did not close" '! my_menu closed'
fi
# "고속모드" brings the panel back; Escape leaves it up (the panel keeps Enter and Escape); its
# lower part gives the map back again.
tap 204 52
await panel2 "고속모드 did not bring the panel back" panel panel2
# Two fixes drawn after the key: the screen showing the second was drawn after the key was taken.
key Escape
cp "$dir/panel2.png" "$dir/escaped.png"
drawn escaped
drawn escaped
panel escaped || fail "Escape took the panel away (the last screen: $dir/escaped.png)"
tap 120 230
await left2 "the panel's lower part did not give the map back" '! panel left2 && highway_button left2'

# Guidance started from the my menu's "전체경로보기" (slot 2, (68, 106)): the re-search mark shows at
# (186, 244)-(238, 291) and the status bubble ends left of it, so that the mark takes its tap: the
# route is searched again from the car (the route table written anew), and the bubble's mode
# (setting 42) stays as it was.
tap 21 299
await mine2 "the launcher did not open the my menu" my_menu mine2
tap 68 106
await guided "전체경로보기 was not taken" '! my_menu guided'
# The guidance starts afresh, and its highway stretch with it: the panel may come again with the
# next fixes, and is then left with a tap on its lower part. A tap on the map takes the map off
# the car, where the bubble rises to the mark's height (y 253-278); the mark ("수동",
# (106, 63, 160)) shows beside it.
# (Should the panel come just before the tap, the tap leaves it instead: the tap is made again.)
# The guidance's first fix drawn.
cp "$dir/guided.png" "$dir/on-car.png"
drawn on-car
off_car() {
  [ "$(count off-car 186 244 238 291 106 63 160)" -ge 1500 ] &&
    [ "$(check differ "$dir/on-car.png" "$dir/off-car.png" 40 250 180 280)" -gt 300 ]
}
attempt=0
while :; do
  snap on-car
  if panel on-car; then
    tap 120 230
    await on-car "the panel's lower part did not give the map back" '! panel on-car'
  fi
  tap 100 200
  poll 50 eval 'snap off-car && off_car' && break
  attempt=$((attempt + 1))
  [ $attempt -lt 3 ] || fail "the re-search mark is not shown off the car (the last screen: $dir/off-car.png)"
done
cp "$table" "$dir/table-before"
mode=$(int32 "$settings" $((4 + 4 * 42)))
tap 212 268
changed() { ! cmp -s "$table" "$dir/table-before"; }
poll 100 changed || fail "the re-search mark's tap searched no route"
[ "$(int32 "$settings" $((4 + 4 * 42)))" = "$mode" ] || fail "the tap on the mark went to the status bubble"
# (The exit's question was run 1's: this run ends here.)
kill "$vpid"
wait "$vpid" 2> /dev/null
vpid=
quiet run2

# ================= run 3 =================
cp -r "$dev" "$dir/dev3" || fail "copy the sample device"
cp -r "$dev" "$dir/dev4" || fail "copy the sample device"
start run3 "$dir/dev3"
first=$vpid
tap 144 249
await map3 "run 3: the warning stays" '! warning map3'
first_window=$(xdotool search --onlyvisible --pid "$first" | head -1)
[ -n "$first_window" ] || fail "run 3: no window of velko $first"
# The cover: another device's velko, its start-up warning over the first one's map, focused.
mkdir -p "$dir/run4"
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$velko" --root "$dir/dev4" --out "$dir/run4" --builtin-font \
  2> "$dir/run4/err.txt" &
cpid=$!
await covered "run 3: the second device's window does not cover the first" warning covered
cover_window=$(xdotool search --onlyvisible --pid "$cpid" | head -1)
[ -n "$cover_window" ] || fail "run 3: no window of the covering velko"
xdotool windowfocus --sync "$cover_window"
[ "$(xdotool getwindowfocus)" = "$cover_window" ] || fail "run 3: the cover did not take the focus"
# The second start on the first device.
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$velko" --root "$dir/dev3" --builtin-font > "$dir/second.txt" 2>&1
code=$?
[ "$code" = 0 ] || fail "the second start: exit $code, not 0: $(cat "$dir/second.txt")"
[ "$(cat "$dir/second.txt")" = "velko: another velko runs on $dir/dev3: its window was brought forward" ] ||
  fail "the second start said: $(cat "$dir/second.txt")"
await raised "the first window was not brought over the cover" '! warning raised'
[ "$(xdotool getwindowfocus)" = "$first_window" ] ||
  fail "the focus is on window $(xdotool getwindowfocus), not the first velko's $first_window"
kill -0 "$cpid" 2> /dev/null || fail "the covering velko ended"
# Its keys reach it: F2 shows the muted icon, and takes it away again.
snap sound3
key F2
await muted3 "F2 did not reach the first window" '[ "$(check differ "$dir/sound3.png" "$dir/muted3.png" 4 237 38 258)" -gt 100 ]'
key F2
await unmuted3 "the second F2 did not reach the first window" \
  '[ "$(check differ "$dir/sound3.png" "$dir/unmuted3.png" 4 237 38 258)" -lt 10 ]'
kill "$cpid" "$vpid"
wait "$cpid" "$vpid" 2> /dev/null
cpid=
vpid=
quiet run3
quiet run4
echo "velko window checks passed"
