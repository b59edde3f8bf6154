#!/bin/sh
# velko headless on fresh copies of the sample device: the handheld's application buttons run the
# key functions of settings 35 to 38, and pedestrian mode chosen on the display page is entered
# as a whole (its button on the main screen, which leaves it again); a point picked on foot is the
# walking target that leaving offers as the car's destination.
# The sample is an "hp iPAQ h2200" (device type 14): its buttons, first to fourth, are APP3, APP4,
# APP2 and APP1 (virtual keys 195, 196, 194, 193). Its settings: 34 (buttons used) 1, 35 = 1
# (follow the vehicle), 36 = 2 (safe-driving point here), 37 = 17 (mute), 38 = 0 (none).
set -u
dev=$1
velko=$2
config=$6
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
. "$(dirname "$0")/velko_menu_common.sh"
settings="$store/config.bin"
# Setting N of the settings file (a 4-byte mark, then 32-bit settings).
setting() { int32 "$settings" $((4 + 4 * $1)); }

# The fourth button given key function 12 (the next view mode, saved at once). APP4 (setting 36,
# function 2) outside a drive or simulation answers with notice 181; APP1 turns the view mode
# from m to (m + 1) mod 3, and setting 0 is saved so.
fresh
"$config" --root "$dir/dev" --set 38=12 > "$dir/config.txt" 2>&1 || fail "velko-config --set 38=12"
[ "$(setting 38)" = 12 ] || fail "setting 38 not saved: $(setting 38)"
mode=$(setting 0)
cat > "$dir/buttons.script" << SCRIPT
wait 300
answer ok
key APP4
wait 300
key APP1
wait 300
snapshot buttons
quit
SCRIPT
run buttons
grep -qF "$(printf '주행중 또는 모의주행중에만 입력가능합니다.\t3001')" "$dir/out/msgbox.log" ||
  fail "APP4 did not run key function 2"
[ "$(grep -c . "$dir/out/msgbox.log")" = 1 ] || fail "one notice expected: $(cat "$dir/out/msgbox.log")"
[ "$(setting 0)" = $(((mode + 1) % 3)) ] || fail "APP1: view mode $(setting 0), from $mode"

# Without the buttons in use (setting 34 off) the same presses do nothing.
fresh
"$config" --root "$dir/dev" --set 38=12 --set 34=0 > "$dir/config.txt" 2>&1 || fail "velko-config --set 34=0"
mode=$(setting 0)
cat > "$dir/off.script" << SCRIPT
wait 300
key APP4
wait 300
key APP1
wait 300
quit
SCRIPT
run off
no_messages "buttons not in use"
[ "$(setting 0)" = "$mode" ] || fail "setting 34 off: view mode $(setting 0), from $mode"

# "환경설정" (65, 201) > "디스플레이" (180, 21); tab "일반": "보행" (105, 222), "Apply" (119, 269),
# whose question to go on is answered no. Pedestrian mode shows the "보행자" button (188, 242);
# tapped, it leaves the mode. A simulated drive ("경로관리" (65, 97) > "모의주행" (179, 301)) is
# refused for pedestrian mode while in it, and for the missing route once out of it; the menu left
# open by the refusal is closed with "메뉴닫기" (60, 308), and the launcher then opens the advanced
# menu at once.
walk="$open_advanced
tap 65 201
wait 300
tap 180 21
wait 300
tap 105 222
wait 100
answer no
tap 119 269
wait 600"
simulate="$open_advanced
tap 65 97
wait 200
answer ok
tap 179 301
wait 300"
fresh
cat > "$dir/walk.script" << SCRIPT
snapshot driving
$walk
snapshot walking
$simulate
tap 60 308
wait 200
tap 200 256
wait 300
snapshot left
tap 21 299
wait 200
tap 65 97
wait 200
answer ok
tap 179 301
wait 300
quit
SCRIPT
run walk
for f in driving walking left; do has_frame $f; done
[ "$(setting 2)" = 1 ] || fail "pedestrian mode not saved: setting 2 = $(setting 2)"
sed -n 2p "$dir/out/msgbox.log" | grep -qF "$(printf '보행자 모드에서는 모의주행을 할 수 없습니다.\t3001')" ||
  fail "in pedestrian mode: $(cat "$dir/out/msgbox.log")"
sed -n 3p "$dir/out/msgbox.log" | grep -qF '탐색된 경로가 없습니다.' ||
  fail "the pedestrian button did not leave the mode: $(cat "$dir/out/msgbox.log")"
cmp -s "$dir/out/frames/driving.png" "$dir/out/frames/walking.png" && fail "pedestrian mode changed nothing on screen"
cmp -s "$dir/out/frames/walking.png" "$dir/out/frames/left.png" && fail "leaving pedestrian mode changed nothing on screen"

# On foot without a destination, a point picked as the destination ("메뉴닫기", a tap on the map to
# leave the car, "목적" (123, 299), then a tap on the map) is the walking target: the walk to it
# is drawn, and leaving the mode ("보행자", (213, 226) above the status line the pick brought up)
# offers it as the car's destination (answered no).
fresh
cat > "$dir/target.script" << SCRIPT
$walk
$open_advanced
tap 60 308
wait 200
tap 150 170
wait 300
snapshot before
tap 123 299
wait 300
tap 150 170
wait 300
snapshot target
answer no
tap 213 226
wait 300
quit
SCRIPT
run target
for f in before target; do has_frame $f; done
[ "$(grep -c . "$dir/out/msgbox.log")" = 2 ] || fail "picked on foot: $(cat "$dir/out/msgbox.log")"
sed -n 2p "$dir/out/msgbox.log" |
  grep -qF "$(printf '보행자모드에서 설정하신 목적지를 차량용 모드의 목적지로 사용 하시겠습니까?\t3000\t4002')" ||
  fail "leaving did not offer the picked target: $(cat "$dir/out/msgbox.log")"
echo "velko keys and modes checks passed"
