#!/bin/sh
# velko-route --save on copies of the sample device, as a user of the tool and the navigator meets
# it:
# - the route goes where the program saves and lists its routes, the storage folder its settings
#   choose (current_storage: 1 the card's "Storage Card\VelkoData", the sample's; 0 the memory's
#   "My Documents\VelkoData"), and the program, headless, shows it in its saved-route list
#   ("사용자정보" > "저장정보관리") and opens it: taken onto the map ("보기", "안내시작") and saved
#   again from the menu ("경로관리" > "경로저장"), the program's file holds the tool's route item by
#   item, in the same folder;
# - twelve saves of one name at once: exactly one saves (saved=, exit 0), the eleven others are
#   refused as a name saved before is (exit 2), and one whole route file remains, nothing beside it.
# Places (velko-skinshot --main --dump): the launcher "메뉴" (21, 299), "메뉴전환" (172, 221); the
# advanced menu's pages "경로관리" (65, 97) and "사용자정보" (65, 132), a page's entries at x 179
# ("저장정보관리" and "경로저장" at y 126); the saved-route list's rows from (60, 54) every 13
# pixels, sorted by name, and "보기" (45, 268); the route information's "안내시작" (45, 238); the
# save screen's name field (100, 100) and "저장" (118, 136).
# - the route's points are named as the program names a point set on the map, and its route screen
#   shows those names: the nearest place label, else the name of the road under the point.
#   saved_routes_test.sh DEVICE VELKO-ROUTE VELKO VELKO-CONFIG VELKO-MDCDUMP
set -u
dev=$1
route=$2
velko=$3
config=$4
mdcdump=$5
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
fail() {
  echo "FAIL: $*"
  cat "$dir/out/msgbox.log" "$dir/out/host.log" "$dir/err.txt" 2> /dev/null | tail -20
  exit 1
}
# From 가람시청 (network 45763393,13506433) to 나래 (45735368,13536388).
plan() { "$route" --root "$dir/dev" --net --from 45763393,13506433 --to 45735368,13536388 "$@"; }
# The item, guide and facility lines of a route file, as velko-route --dump prints them.
items() { "$route" --dump "$1" 2> /dev/null | grep -E '^(item|guide|facility) '; }

# The place label nearest map point X,Y as the program proposes a point's name, worked out from the
# label layers velko-mdcdump lists (every layer of the drawing configuration that holds labels): in
# the 1000 x 1000 square around the point, a label with a symbol whose text does not start with a
# digit 1 to 8, the nearest (the first met of two as near), its text cut to 20 bytes of code page
# 949 (the labels here are shorter).
nearest_label() {
  for layer in $(tr -c '[:print:]' '\n' < "$dev/Storage Card/MapData/Color/para.bin" | grep -i '\.MDC$'); do
    file=$(printf '%s' "$layer" | tr '\\' /)
    "$mdcdump" --root "$dev" "$file" --max 1 2> /dev/null | grep -q '^version [0-9]* kind 1 tiled ' &&
      "$mdcdump" --root "$dev" "$file" --max 100000000 2> /dev/null
  done | awk -v px="$1" -v py="$2" '
    /^  label: symbol / {
      if ($3 == 0) next
      match($0, /at \(-?[0-9]+, -?[0-9]+\)/); split(substr($0, RSTART + 4, RLENGTH - 5), at, ", ")
      x = at[1] + 0; y = at[2] + 0
      if (x < px - 500 || x > px + 500 || y < py - 500 || y > py + 500) next
      match($0, /"[^"]*"$/); text = substr($0, RSTART + 1, RLENGTH - 2)
      if (text ~ /^[1-8]/) next
      d = (x - px) * (x - px) + (y - py) * (y - py)
      if (!found || d < best) { best = d; name = text; found = 1 }
    }
    END { if (found) print name }'
}

# check STORAGE FOLDER ROW: the tool's route "도구" saved on a fresh copy whose storage setting is
# STORAGE, in FOLDER; row ROW of the program's list (by name among the routes there).
check() {
  storage=$1 folder=$2 row=$3
  rm -rf "$dir/dev" "$dir/out"
  cp -R "$dev" "$dir/dev" || fail "copy the sample device"
  "$config" --root "$dir/dev" --set "current_storage=$storage" > /dev/null || fail "velko-config current_storage=$storage"
  plan --save 도구 > "$dir/plan.txt" 2> "$dir/err.txt" || fail "storage $storage: velko-route --save: exit $?"
  [ "$(grep '^saved=' "$dir/plan.txt")" = "saved=\"$dir/dev/$folder/도구R.vkp\"" ] ||
    fail "storage $storage: $(grep '^saved=' "$dir/plan.txt"), $dir/dev/$folder/도구R.vkp expected"
  items "$dir/dev/$folder/도구R.vkp" > "$dir/tool.txt"
  [ -s "$dir/tool.txt" ] || fail "storage $storage: the saved route reads back empty"
  cat > "$dir/open.script" << SCRIPT
wait 500
tap 144 249
wait 200
tap 21 299
wait 200
tap 172 221
wait 200
tap 65 132
wait 200
tap 179 126
wait 500
snapshot saved-routes
tap 60 $((54 + 13 * row))
wait 100
tap 45 268
wait 500
snapshot opened
tap 45 238
wait 500
tap 21 299
wait 200
tap 65 97
wait 200
tap 179 126
wait 500
tap 100 100
wait 100
text "다시"
answer ok
tap 118 136
wait 300
quit
SCRIPT
  "$velko" --root "$dir/dev" --headless "$dir/open.script" --out "$dir/out" --builtin-font 2> "$dir/err.txt" ||
    fail "storage $storage: velko exit $?"
  [ -s "$dir/out/frames/saved-routes.png" ] || fail "storage $storage: no frame of the list"
  # KEEP=1 keeps the frames for looking at.
  [ -z "${KEEP:-}" ] || cp -R "$dir/out" "$dir/kept-$storage"
  # The program's one message: its save of the opened route, in the folder the tool saved in.
  printf '%sR.vkp에 저장 하였습니다.\n' "$(printf '%s' "$folder" | tr / '\\')\\다시" > "$dir/expected.log"
  cut -f3 "$dir/out/msgbox.log" | cmp -s - "$dir/expected.log" ||
    fail "storage $storage: the program said $(cat "$dir/out/msgbox.log"), $(cat "$dir/expected.log") expected"
  items "$dir/dev/$folder/다시R.vkp" | cmp -s - "$dir/tool.txt" ||
    fail "storage $storage: the route the program opened from row $row is not the tool's"
}

# The sample's own routes are on the card (가람-나루, 메모, 이전경로): 도구 is the second by name.
check 1 "Storage Card/VelkoData" 1
# The switch to the memory took the card's routes along: 도구 is the second by name there too.
check 0 "My Documents/VelkoData" 1

# The names of a saved route's points, as the route screen shows them when the program opens it:
# from 가람시청 (map 203570,532144) through a point on national road 43 (201333,538779, more than 500
# map units from every label, between its labels "국도43호선") to 나래군청 (196098,542129).
start=$(nearest_label 203570 532144)
goal=$(nearest_label 196098 542129)
[ "$start" = 가람시청 ] && [ "$goal" = 나래군청 ] || fail "the labels nearest the start and goal: $start, $goal"
[ -z "$(nearest_label 201333 538779)" ] || fail "a label lies near the waypoint: $(nearest_label 201333 538779)"
rm -rf "$dir/dev" "$dir/out"
cp -R "$dev" "$dir/dev" || fail "copy the sample device"
"$route" --root "$dir/dev" --from 203570,532144 --via 201333,538779 --to 196098,542129 --save 이름 > /dev/null 2> "$dir/err.txt" ||
  fail "velko-route --save 이름: exit $?"
# The saved routes 가람-나루, 메모, 이름, 이전경로: 이름 is the third by name.
cat > "$dir/names.script" << SCRIPT
wait 500
tap 144 249
wait 200
tap 21 299
wait 200
tap 172 221
wait 200
tap 65 132
wait 200
tap 179 126
wait 500
tap 60 $((54 + 13 * 2))
wait 100
tap 45 268
wait 500
snapshot opened
quit
SCRIPT
VELKO_DRAWLOG=1 "$velko" --root "$dir/dev" --headless "$dir/names.script" --out "$dir/out" --builtin-font 2> "$dir/err.txt" ||
  fail "velko on the route with names: exit $?"
for shown in "출발지 : $start" "경유지 : 국도43호선" "목적지 : $goal"; do
  grep -qF "text=\"$shown\"" "$dir/out/frames/opened.draw.txt" ||
    fail "the route screen does not show \"$shown\": $(grep -o 'text="[^"]* : [^"]*"' "$dir/out/frames/opened.draw.txt")"
done

# Twelve saves of one name at once.
rm -rf "$dir/dev"
cp -R "$dev" "$dir/dev" || fail "copy the sample device"
store="$dir/dev/Storage Card/VelkoData"
ls "$store" > "$dir/before.txt"
plan > "$dir/race-plan.txt" 2> /dev/null || fail "the route to save"
n=1
while [ $n -le 12 ]; do
  (plan --save Race > "$dir/race.$n.out" 2> "$dir/race.$n.err"; echo $? > "$dir/race.$n.rc") &
  n=$((n + 1))
done
wait
saved=0 refused=0
n=1
while [ $n -le 12 ]; do
  rc=$(cat "$dir/race.$n.rc")
  if grep -q '^saved=' "$dir/race.$n.out"; then
    [ "$rc" = 0 ] || fail "run $n printed saved= and exited $rc"
    [ -s "$dir/race.$n.err" ] && fail "run $n saved and said: $(cat "$dir/race.$n.err")"
    saved=$((saved + 1))
  else
    [ "$rc" = 2 ] || fail "run $n neither saved nor was refused: exit $rc, $(cat "$dir/race.$n.err")"
    grep -qxF "velko-route: --save Race: a route of that name is saved already ($store/RaceR.vkp); give another name or remove that file" \
      "$dir/race.$n.err" || fail "run $n said: $(cat "$dir/race.$n.err")"
    refused=$((refused + 1))
  fi
  n=$((n + 1))
done
[ $saved = 1 ] && [ $refused = 11 ] || fail "$saved runs saved and $refused were refused: 1 and 11 expected"
# One new file, the route whole.
ls "$store" | grep -v -x -F -f "$dir/before.txt" > "$dir/new.txt"
[ "$(cat "$dir/new.txt")" = RaceR.vkp ] || fail "new in the storage folder: $(cat "$dir/new.txt")"
grep -E '^(item|guide|facility) ' "$dir/race-plan.txt" > "$dir/race-items.txt"
items "$store/RaceR.vkp" | cmp -s - "$dir/race-items.txt" || fail "RaceR.vkp is not the route whole"
echo "velko-route saved-route checks passed"
