#!/bin/sh
# velko-config --set current_storage switches the storage location as the program's storage page
# does: the user's files move from one storage folder to the other and the settings follow, so
# that the value read back is the one saved and velko, started on either side, finds the user's
# files whole. Then the program's own switch (its "정보저장위치" page, headless) moves them again,
# and back: the safe-driving files keep every byte.
#   storage_test.sh DEVICE VELKO-CONFIG VELKO
set -u
shared=$1
config=$2
velko=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; cat "$dir/err.txt" "$dir/out/msgbox.log" "$dir/out/host.log" 2> /dev/null | tail -20; exit 1; }
dev=$dir/dev
mkdir -p "$dev" && cp -R "$shared/." "$dev/" || fail "copy the sample device"
card="$dev/Storage Card/VelkoData"
memory="$dev/My Documents/VelkoData"
# The user's files of a storage folder: name, size and checksum of each, the settings file aside
# (it is written anew by each switch).
files() { (cd "$1" && find . -type f ! -iname config.bin -exec cksum {} + | awk '{ print $3, $2, $1 }' | sort); }
value() { "$config" --root "$dev" | sed -n "s/^$1=//p"; }
files "$card" > "$dir/card.txt"
[ -s "$dir/card.txt" ] || fail "the sample's card folder holds no user file"
safe=$(value 'path.안전운행지점' | sed 's/.*\\//')
[ -n "$safe" ] && grep -q "^./$safe [1-9]" "$dir/card.txt" || fail "the sample has no safe-driving file ($safe)"
[ ! -e "$memory" ] || [ -z "$(files "$memory")" ] || fail "the sample's memory folder is not empty"

# start: velko runs headless on the device and quits (its start-up makes what it finds missing).
start() {
  rm -rf "$dir/out"
  printf 'wait 500\ntap 144 249\nwait 200\nquit\n' > "$dir/start.script"
  "$velko" --root "$dev" --headless "$dir/start.script" --out "$dir/out" --builtin-font 2> "$dir/err.txt" ||
    fail "velko on the device: exit $?"
}

# To the memory: every user file moves, byte for byte; the card's folder holds none of them.
"$config" --root "$dev" --set current_storage=0 > "$dir/set.txt" 2> "$dir/err.txt" || fail "--set current_storage=0: exit $?"
grep -qx saved=1 "$dir/set.txt" || fail "--set current_storage=0 not saved"
[ "$(value setting.current_storage)" = 0 ] || fail "current_storage reads $(value setting.current_storage), 0 saved"
files "$memory" | cmp -s - "$dir/card.txt" || fail "the files in the memory differ: $(files "$memory" | diff "$dir/card.txt" - | head -5)"
[ -z "$(ls "$card" 2> /dev/null)" ] || fail "files left on the card: $(ls "$card")"
start
files "$memory" | cmp -s - "$dir/card.txt" || fail "velko on the memory changed the user's files"

# And back to the card: the value read back is 1, the files are the card's again, whole.
"$config" --root "$dev" --set current_storage=1 > "$dir/set.txt" 2> "$dir/err.txt" || fail "--set current_storage=1: exit $?"
grep -qx saved=1 "$dir/set.txt" || fail "--set current_storage=1 not saved"
[ "$(value setting.current_storage)" = 1 ] || fail "current_storage reads $(value setting.current_storage), 1 saved"
files "$card" | cmp -s - "$dir/card.txt" || fail "the files back on the card differ: $(files "$card" | diff "$dir/card.txt" - | head -5)"
[ -z "$(ls "$memory" 2> /dev/null)" ] || fail "files left in the memory: $(ls "$memory")"
start
files "$card" | cmp -s - "$dir/card.txt" || fail "velko on the card changed the user's files"

# A settings file left in the memory is read before the card's: a save that the device would not
# read back is not called saved.
mkdir -p "$memory"
cp "$card/config.bin" "$memory/config.bin"
"$config" --root "$dev" --set night_start_hour=21 > "$dir/set.txt" 2> "$dir/err.txt"
code=$?
[ $code = 1 ] || fail "a save the device does not read back: exit $code, 1 expected"
grep -qx saved=0 "$dir/set.txt" || fail "a save the device does not read back said $(grep saved= "$dir/set.txt")"
grep -qF "but the device reads $memory/config.bin first" "$dir/err.txt" || fail "the copy read first is not named: $(cat "$dir/err.txt")"
rm -rf "$memory"

# The program's own switch, on its saved-data screen.
. "$(dirname "$0")/saved_data_switch.sh"
switch() { # Y of the place's button
  rm -rf "$dir/out"
  saved_data_switch_script "$1" > "$dir/switch.script"
  "$velko" --root "$dev" --headless "$dir/switch.script" --out "$dir/out" --builtin-font 2> "$dir/err.txt" ||
    fail "velko switching the storage: exit $?"
}
switch 88
[ "$(value setting.current_storage)" = 0 ] || fail "the program's switch to the memory: current_storage $(value setting.current_storage)"
files "$memory" | cmp -s - "$dir/card.txt" || fail "the program's switch: the files in the memory differ: $(files "$memory" | diff "$dir/card.txt" - | head -5)"
switch 114
[ "$(value setting.current_storage)" = 1 ] || fail "the program's switch to the card: current_storage $(value setting.current_storage)"
files "$card" | cmp -s - "$dir/card.txt" || fail "the program's switch back: the files on the card differ: $(files "$card" | diff "$dir/card.txt" - | head -5)"
echo "current_storage: the user's files moved whole by velko-config and by the program, both ways"
