#!/bin/sh
# velko-dialog's route dialogs on the sample device, on its saved car route "가람-나루R.vkp"
# (11,134 m, 581 s, one waypoint "가람IC앞"): the route information at a given clock and its
# summary page, the waypoint list, the simulation player stepped as the drive steps it (speeds,
# ending), the highway panel, and a route file that is missing or not given.
# The route's length and time, from its links as velko-mrdump lists them: 1 m to 시청사거리,
# 중앙로 south over one link of its wide part (600 m) and six links of 101 m (606 m), 국도43호선
# on to 가람IC남 (740 m on map 4, 1,766 m on map 3: 2,506 m), the ramp 722 m, 누리고속도로
# 3,701 + 2,000 m and 998 m of the next link to the goal: 11,134 m. Its time at the default speeds
# (중앙로 a named urban road, 50 km/h; 국도43호선 a divided two-lane national road, four lanes in
# all, 50 km/h; the expressway and its ramp 85; the first metre under a second at any speed):
# 1,206 m / 50 + 2,506 m / 50 + 7,421 m / 85 = 86.8 + 180.4 + 314.3 = 581.5 s, whole seconds 581.
set -u
dev=$(cd "$1" && pwd)
tool=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; [ -f "$dir/out.txt" ] && cat "$dir/out.txt" "$dir/err.txt"; exit 1; }
has() { grep -qxF -- "$1" "$dir/out.txt" || fail "$2: no line '$1'"; }
route='\Storage Card\VelkoData\가람-나루R.vkp'
cp -rs "$dev" "$dir/dev"
# run NAME SCRIPT-TEXT [ARGS]...
run() {
  name=$1 text=$2
  shift 2
  rm -rf "$dir/frames"
  printf '%b' "$text" > "$dir/run.script"
  "$tool" --root "$dir/dev" --dialog "$name" "$@" --script "$dir/run.script" --out "$dir/frames" \
    > "$dir/out.txt" 2> "$dir/err.txt"
  code=$?
}

# ---- Route information: the clock at 14:05:30 plus the route's 581 s; "경로요약" (205, 238)
# opens the summary and stays open, "안내시작" (45, 238) then closes with 6.
run routeinfo "wait 300\nsnapshot info\ntap 205 238\nwait 100\nsnapshot summary\n" --route "$route" --clock 14:05:30
[ $code = 3 ] || fail "summary stays open: exit $code"
has route.length=11134 "length"
has route.waypoints=1 "one waypoint"
has "info.전체거리값=11.13 Km" "distance"
has "info.현재시각값=14시 5분 30초" "clock"
has "info.잔여시간값=9분 41초" "remaining"
has "info.도착예정시각값=14시 15분 11초" "arrival"
has "info.경유지=경유지 : 가람IC앞" "waypoint"
has result=11 "summary open"
has summary.pages=2 "two pages"
has summary.0=가람시청 "start first"
has summary.3=가람IC앞 "the waypoint"
grep -qx "summary\.[0-9]*========>가람IC 진입" "$dir/out.txt" || fail "highway entry"
run routeinfo "wait 300\ntap 45 238\nwait 100\n" --route "$route"
[ $code = 0 ] || fail "guidance start: exit $code"
has result=6 "안내시작"

# ---- The route by its host path, as velko-route --save prints it; a host file outside the
# device is refused by name.
run waypoints "wait 300\n" --route "$route"
grep '^route\.' "$dir/out.txt" > "$dir/by-device-path.txt"
run waypoints "wait 300\n" --route "$dir/dev/Storage Card/VelkoData/가람-나루R.vkp"
grep '^route\.' "$dir/out.txt" > "$dir/by-host-path.txt"
grep -q '^route.length=[1-9]' "$dir/by-host-path.txt" || fail "the route by its host path was not read"
cmp -s "$dir/by-device-path.txt" "$dir/by-host-path.txt" || fail "the route by its host path differs"
cp "$dir/dev/Storage Card/VelkoData/가람-나루R.vkp" "$dir/outside.vkp"
run waypoints "wait 300\n" --route "$dir/outside.vkp"
[ $code = 2 ] || fail "a route outside the device: exit $code, 2 expected"
grep -qF "$dir/outside.vkp is not inside the device" "$dir/err.txt" || fail "a route outside the device: not said"
# An absolute path is the host's, even where the host has no such file and the device has one at
# that path under its root: refused, the host's path named.
run waypoints "wait 300\n" --route "/Storage Card/VelkoData/가람-나루R.vkp"
[ $code = 2 ] || fail "an absolute path the host does not have: exit $code, 2 expected"
grep -qF -- "--route /Storage Card/VelkoData/가람-나루R.vkp: cannot open (No such file" "$dir/err.txt" ||
  fail "an absolute path the host does not have: not said as the host's"

# ---- Waypoints: row 1 marked, "위치보기" closes with 11 and that row.
run waypoints "wait 300\ntap 90 72\nwait 100\ntap 40 238\nwait 100\n" --route "$route"
[ $code = 0 ] || fail "waypoints: exit $code"
has result=11 "위치보기"
has selection=0 "first row"
has "selection.text=(1) 가람IC앞" "row text"

# ---- Player: a step every 700 ms (the first at 20 ms) moves the slider by the speed's step:
# 80 m at speed 0, 180 m after "속도업" (14, 170); "종료" (12, 303) ends the drive.
run player "wait 4000\n" --route "$route" --steps 5
[ $code = 0 ] || fail "player: exit $code"
has steps=5 "five steps"
has slider=400 "5 x 80 m"
has speed.index=0 "slowest"
run player "wait 100\ntap 14 170\nwait 5000\n" --route "$route" --steps 3
has speed.index=1 "speed up"
has slider=440 "80 + 180 + 180 m"
run player "wait 800\ntap 12 303\nwait 3000\n" --route "$route" --steps 30
[ $code = 0 ] || fail "player end: exit $code"
has ended=1 "종료"
has slider=160 "two steps before the end"

# ---- Highway panel: the route's length and time, the speed given.
run highway "wait 2500\n" --route "$route" --steps 2 --set speed=87
[ $code = 0 ] || fail "highway: exit $code"
has remaining=11.1k "remaining km"
has time=00:09 "581 s"
has count=87 "speed"

# ---- A route file that is not there (a path that cannot be used as given, exit 2), one that holds
# no route (exit 1), each said before the dialog runs; and none given.
run player "wait 100\n" --route '\Storage Card\VelkoData\없음R.vkp'
[ $code = 2 ] || fail "missing route: exit $code"
grep -q "^velko-dialog: --route \\\\Storage Card\\\\VelkoData\\\\없음R.vkp: .*/Storage Card/VelkoData/없음R.vkp: cannot open (No such file or directory)\$" "$dir/err.txt" ||
  fail "missing route: not said: $(cat "$dir/err.txt")"
[ -s "$dir/out.txt" ] && fail "missing route: the dialog ran"
run player "wait 100\n" --route '\device.ini'
[ $code = 1 ] || fail "a file that is no route: exit $code"
grep -qx 'velko-dialog: \\device.ini holds no route: not a route file (velko-route --save writes one)' "$dir/err.txt" ||
  fail "a file that is no route: not said: $(cat "$dir/err.txt")"
run player "wait 100\n"
[ $code = 2 ] || fail "no --route: exit $code"
echo "route dialogs ok"
