#!/bin/sh
# The user's files move between the storage folders under the names the disk holds, byte for byte,
# whatever their encoding: routes named in code page 949 (copied from another system) switch with
# velko-config and with velko's saved-data screen, both ways, and the start's move of an older
# layout's saved routes takes them too. A name the device's names may not hold is refused naming
# that file (a switch moves nothing), or left where it is and said (the start's move). A switch a
# start finishes from its record takes the next free NAME(n) beside the names the folder holds,
# and velko-config says how a switch cut short ended in one storage_change line, the true one.
#   storage_names_test.sh DEVICE VELKO-CONFIG VELKO
set -u
shared=$(cd "$1" && pwd)
config=$2
velko=$3
dir=$(mktemp -d)
immutable=
cleanup() {
  [ -n "$immutable" ] && chattr -i "$immutable" 2> /dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  cat "$dir/out.txt" "$dir/err.txt" "$dir/out/msgbox.log" 2> /dev/null | tail -20
  exit 1
}
. "$(dirname "$0")/storage_device.sh"
. "$(dirname "$0")/../folder_snapshot.sh"
inforce() { "$config" --root "$dev" 2> /dev/null | sed -n 's/^setting.current_storage=//p'; }
# 가R.vkp and 나R.vkp in code page 949 (가 B0 A1, 나 B3 AA): no UTF-8.
ga=$(printf '\260\241R.vkp')
na=$(printf '\263\252R.vkp')
na2=$(printf '\263\252R(2).vkp')
# has FILE BYTES WHAT: the file holds the bytes.
has() { [ -f "$1" ] && [ "$(cat "$1")" = "$2" ] || fail "$3: $1 does not hold '$2'"; }

# ---- Code page 949 names, switched by velko-config to the memory and back: 가 alone, 나 meeting
# one of its name in the memory's folder (the card's, in use, keeps the name; the other is kept
# beside it as 나R(2).vkp, its bytes too).
fresh
printf 'card ga' > "$card/$ga"
printf 'card na' > "$card/$na"
mkdir -p "$memory"
printf 'memory na' > "$memory/$na"
"$config" --root "$dev" --set current_storage=0 > "$dir/out.txt" 2> "$dir/err.txt" || fail "--set current_storage=0: exit $?"
grep -qx saved=1 "$dir/out.txt" || fail "to the memory: not saved"
has "$memory/$ga" 'card ga' "velko-config to the memory"
has "$memory/$na" 'card na' "velko-config to the memory"
has "$memory/$na2" 'memory na' "velko-config to the memory"
grep -qxF "displaced=$memory/$na2" "$dir/out.txt" || fail "the name kept beside is not said as its bytes"
[ ! -e "$card" ] || fail "the card's folder stays: $(ls "$card")"
"$config" --root "$dev" --set current_storage=1 > "$dir/out.txt" 2> "$dir/err.txt" || fail "--set current_storage=1: exit $?"
has "$card/$ga" 'card ga' "velko-config back to the card"
has "$card/$na2" 'memory na' "velko-config back to the card"
[ "$(inforce)" = 1 ] || fail "back to the card: not in force"
echo "names in code page 949: switched by velko-config both ways"

# ---- The same by velko's saved-data screen, to the memory.
. "$(dirname "$0")/saved_data_switch.sh"
fresh
printf 'card ga' > "$card/$ga"
saved_data_switch_script 88 > "$dir/switch.script"
"$velko" --root "$dev" --headless "$dir/switch.script" --out "$dir/out" --builtin-font > "$dir/out.txt" 2> "$dir/err.txt" ||
  fail "velko's switch: exit $?"
has "$memory/$ga" 'card ga' "velko's switch"
[ "$(inforce)" = 0 ] || fail "velko's switch: the memory not in force"
grep -q "변경할 수 없습니다" "$dir/out/msgbox.log" && fail "velko's switch: blamed the card"
echo "a name in code page 949: switched by velko"

# ---- The older layout's saved routes, moved into a storage folder that is missing at velko's start:
# 가R.vkp as its bytes; a name with a wildcard stays, and the start says so.
fresh
rm -rf "$card"
mkdir -p "$dev/Storage Card/MapData/SaveRoute"
printf 'old ga' > "$dev/Storage Card/MapData/SaveRoute/$ga"
printf 'old trip' > "$dev/Storage Card/MapData/SaveRoute/trip.rt"
printf 'odd' > "$dev/Storage Card/MapData/SaveRoute/what?.rt"
printf 'answer ok\nwait 500\ntap 144 249\nwait 200\nquit\n' > "$dir/start.script"
rm -rf "$dir/out"
"$velko" --root "$dev" --headless "$dir/start.script" --out "$dir/out" --builtin-font > "$dir/out.txt" 2> "$dir/err.txt" ||
  fail "velko's start on the older layout: exit $?"
has "$card/$ga" 'old ga' "the older layout"
has "$card/trip.rt" 'old trip' "the older layout"
has "$dev/Storage Card/MapData/SaveRoute/what?.rt" 'odd' "the older layout's odd name"
grep -qF "Storage Card\\MapData\\SaveRoute\\what?.rt'의 이름에 쓸 수 없는 문자가 있어 옮기지 않고 그 자리에 두었습니다." \
  "$dir/out/msgbox.log" || fail "the file left in the older layout is not said"
echo "the older layout's routes: moved as their bytes, an odd name left and said"

# ---- A name the device's names may not hold refuses the switch, naming that file; nothing moves.
fresh
printf 'odd' > "$card/what?R.vkp"
snapshot "$dev" > "$dir/before.txt"
"$config" --root "$dev" --set current_storage=0 > "$dir/out.txt" 2> "$dir/err.txt"
code=$?
[ $code = 1 ] || fail "a name the device cannot hold: exit $code, 1 expected"
grep -qx saved=0 "$dir/out.txt" || fail "a name the device cannot hold: not saved=0"
grep -qF "nothing moved: the name of $card/what?R.vkp holds what the device's names may not" "$dir/err.txt" ||
  fail "a name the device cannot hold: the file not named"
snapshot "$dev" | grep -v -e '\./My Documents/Velko\(/\| \|$\)' -e '\./objectstore' -e '\./registry\.reg' > "$dir/after.txt"
grep -v -e '\./My Documents/Velko\(/\| \|$\)' -e '\./objectstore' -e '\./registry\.reg' "$dir/before.txt" | cmp -s - "$dir/after.txt" ||
  fail "a name the device cannot hold: the device changed"
[ "$(inforce)" = 1 ] || fail "a name the device cannot hold: the storage in use changed"
echo "a name the device cannot hold: refused, naming it"

# ---- A switch to the memory, cut short after it was in force (its record left in the card's
# folder), where the card's points were written again since: the start puts them beside the
# memory's under the first free name, position(4) (position(2) and Position(3) are taken).
fresh
"$config" --root "$dev" --set current_storage=0 > "$dir/out.txt" 2> "$dir/err.txt" || fail "to the memory: exit $?"
mkdir -p "$card"
printf 'written since' > "$card/position"
printf 'older aside' > "$memory/position(2)"
printf 'another aside' > "$memory/Position(3)"
printf 'velko storage change from 1 to 0\nmoved\tposition\t\nend 1\n' > "$card/StorageChange.txt"
"$config" --root "$dev" --set 199=0 > "$dir/out.txt" 2> "$dir/err.txt" || fail "the recorded switch: exit $?"
[ "$(grep '^storage_change=' "$dir/out.txt")" = storage_change=finished ] ||
  fail "the recorded switch: $(grep '^storage_change=' "$dir/out.txt" | tr '\n' ' ')"
grep -qxF "displaced=$memory/position(4)" "$dir/out.txt" || fail "the recorded switch: position(4) not said"
has "$memory/position(4)" 'written since' "the recorded switch"
has "$memory/position(2)" 'older aside' "the recorded switch"
[ ! -e "$card" ] || fail "the recorded switch: the card's folder stays: $(ls "$card")"
echo "a recorded switch: finished beside the names the folder holds"

# ---- The same switch where the card's copy cannot be removed yet (an immutable file, as a card
# that has gone read-only): finished, and what stays said, in one storage_change line.
fresh
"$config" --root "$dev" --set current_storage=0 > "$dir/out.txt" 2> "$dir/err.txt" || fail "to the memory: exit $?"
mkdir -p "$card"
cp "$memory/position" "$card/position"
printf 'velko storage change from 1 to 0\nmoved\tposition\t\nend 1\n' > "$card/StorageChange.txt"
if chattr +i "$card/position" 2> /dev/null; then
  immutable="$card/position"
  "$config" --root "$dev" --set 199=0 > "$dir/out.txt" 2> "$dir/err.txt"
  code=$?
  [ $code = 1 ] || fail "a copy left behind: exit $code, 1 expected"
  [ "$(grep '^storage_change=' "$dir/out.txt")" = storage_change=finished ] ||
    fail "a copy left behind: $(grep '^storage_change=' "$dir/out.txt" | tr '\n' ' ')"
  grep -qF "$card/position (Operation not permitted) could not be moved yet; it stays in the old storage folder" "$dir/err.txt" ||
    fail "a copy left behind: not said"
  chattr -i "$card/position"
  immutable=
  "$config" --root "$dev" --set 199=0 > "$dir/out.txt" 2> "$dir/err.txt" || fail "the copy's next try: exit $?"
  [ "$(grep '^storage_change=' "$dir/out.txt")" = storage_change=finished ] || fail "the copy's next try: not finished"
  [ ! -e "$card" ] || fail "the copy's next try: the card's folder stays"
  echo "a copy left behind: finished, said in one line"
else
  echo "a copy left behind: not tried (no immutable files here)"
fi
