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
#   saved_routes_test.sh DEVICE VELKO-ROUTE VELKO VELKO-CONFIG
set -u
dev=$1
route=$2
velko=$3
config=$4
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
