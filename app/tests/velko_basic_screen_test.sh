#!/bin/sh
# velko headless on fresh copies of the sample device: every tap target of the basic main screen
# (the basic menu chosen, the menu closed), tapped in turn, does what its command gives, and a tap
# where the advanced screen's "지점등록" sits ("등록", 189, 300) reaches the status line, which
# the basic screen shows there instead (the button is hidden in the basic menu).
# Places: the receiver state "Gps" (17, 17), the compass (20, 50), the distance bar (20, 269: no
# taps of its own), the
# launcher "메뉴" (21, 299) and the basic menu's "메뉴닫기" (60, 308), the status line (189, 300),
# the nearby-facility bar's toggle (98, 17) once the map is off the car; the GPS information
# screen's "확인" (195, 290).
set -u
dev=$1
velko=$2
config=$6
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
. "$here/velko_menu_common.sh"
settings="$store/config.bin"
setting() { int32 "$settings" $((4 + 4 * $1)); }
# above FRAME: the frame's pixels between the receiver state and the status line (40 <= y < 260),
# as one line (the receiver state's icon follows the receiver, the status line the map).
above() {
  python3 - "$here" "$dir/out/frames/$1.png" << 'PY'
import sys
sys.path.insert(0, sys.argv[1])
from story_check import pixels
print(" ".join("%d,%d,%d" % p for row in pixels(sys.argv[2])[40:260] for p in row))
PY
}
same() { [ "$(above "$1")" = "$(above "$2")" ]; }
# bubble FRAME: the status line's pixels on the advanced screen (above its tool bar), as one line.
bubble() {
  python3 - "$here" "$dir/out/frames/$1.png" << 'PY'
import sys
sys.path.insert(0, sys.argv[1])
from story_check import pixels
print(" ".join("%d,%d,%d" % p for row in pixels(sys.argv[2])[250:285] for p in row[60:]))
PY
}

# The sample's settings: the status line in mode 1 (setting 42), the bird's-eye view (setting 0 =
# 2); three registered points in "기본".
fresh
[ "$(setting 42) $(setting 0)" = "1 2" ] || fail "the sample's settings 42 and 0: $(setting 42) $(setting 0)"
cat > "$dir/sweep.script" << SCRIPT
wait 300
snapshot start
tap 17 17
wait 300
snapshot gps
tap 195 290
wait 300
snapshot gps-closed
tap 20 269
wait 300
snapshot distance
tap 21 299
wait 300
snapshot menu
tap 60 308
wait 300
snapshot menu-closed
key RETURN
wait 300
snapshot return
tap 189 300
wait 200
tap 189 300
wait 200
tap 189 300
wait 300
tap 20 50
wait 300
quit
SCRIPT
run sweep
no_messages "the basic screen's taps"
# "Gps" while the map follows the car opens the GPS information screen, "확인" closes it.
same gps start && fail "Gps: no GPS information screen"
same gps-closed start || fail "Gps: the screen did not close"
# The distance bar takes no taps (a disabled control): the tap reaches the map, which moves there
# off the car.
same distance gps-closed && fail "the tap on the distance bar did not reach the map"
# The launcher opens the basic menu, "메뉴닫기" closes it.
same menu distance && fail "메뉴: no menu"
same menu-closed distance || fail "메뉴닫기: the menu stayed"
# RETURN is none of the map's keys (the arrows scroll, the application buttons run their key
# functions): the map stays as it was.
same return menu-closed || fail "RETURN changed the map"
# Three taps on the status line: mode 1 to 4, saved; no point registered. The compass: the next
# view mode, 2 to 0, saved.
[ "$(setting 42)" = 4 ] || fail "status line taps: mode $(setting 42), 4 expected"
[ "$(int32 "$store/position" 0)" = 3 ] || fail "a tap on the status line registered a point"
[ "$(setting 0)" = 0 ] || fail "compass: view mode $(setting 0), 0 expected"

# The map tapped off the car; "Gps" (now "현") brings it back to the car, where a run that only
# starts leaves it. The nearby-facility bar's toggle closes the bar and opens it again (in the
# north-up view, without the bird's-eye sky).
fresh
"$config" --root "$dir/dev" --set 0=0 > "$dir/config.txt" 2>&1 || fail "velko-config --set 0=0"
printf 'quit\n' > "$dir/plain.script"
run plain
car=$(pilot)
cat > "$dir/moved.script" << SCRIPT
tap 150 170
wait 300
snapshot moved
tap 98 17
wait 300
snapshot bar-closed
tap 98 17
wait 300
snapshot bar-open
quit
SCRIPT
run moved
[ "$(pilot)" != "$car" ] || fail "a tap on the map did not move it off the car"
same bar-closed moved && fail "the bar's toggle did not close it"
same bar-open moved || fail "the bar's toggle did not open it again"
printf 'tap 150 170\nwait 300\ntap 17 17\nwait 300\nquit\n' > "$dir/back.script"
run back
[ "$(pilot)" = "$car" ] || fail "현: the map at $(pilot), the car at $car"
# The advanced screen's "목적" (123, 299) asks for the destination: the status line first shows the
# command's own text, and from the next refresh (the bar's toggle tapped twice) the pick prompt,
# which is neither that text nor the district shown before.
printf '%s\ntap 60 308\nwait 200\ntap 150 170\nwait 300\n' "$open_advanced" > "$dir/pick.script"
cat >> "$dir/pick.script" << SCRIPT
tap 98 17
wait 300
tap 98 17
wait 300
snapshot district
tap 123 299
wait 300
snapshot chosen
tap 98 17
wait 300
tap 98 17
wait 300
snapshot prompt
quit
SCRIPT
run pick
[ "$(bubble chosen)" = "$(bubble district)" ] && fail "목적: the status line kept the district"
[ "$(bubble prompt)" = "$(bubble chosen)" ] && fail "no pick prompt after the command's text"
[ "$(bubble prompt)" = "$(bubble district)" ] && fail "the status line went back to the district while picking"
echo "velko basic screen checks passed"
