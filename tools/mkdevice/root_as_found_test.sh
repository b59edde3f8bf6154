#!/bin/sh
# velko-mkdevice over a device as a user's can be:
# - a root the build cannot be written into as it stands (something at DIR.user-files that is no
#   folder of a run's user files, a file, pipe or dead link where a folder of the device must be,
#   a link out of the device on the way to a folder the build empties, anything but a file at
#   device.ini) is refused with exit 1, naming what stands where, before anything changes: every
#   file's bytes are as before, no mark is left, a folder made goes again;
# - a folder the build empties that is itself a link out of the device is replaced by the device's
#   own folder: nothing where it led is deleted or changed;
# - the older layout's files that velko moves into the storage folder at its start, and a card
#   folder inside the user's documents (card=My Documents), are the user's: kept byte for byte;
# - a whole build whose standard output fails (a reader gone, a full disk) exits 1 and leaves no
#   mark: the device is whole, and every tool takes it;
# - whatever stands at the mark's name (damaged, planted, a pipe, a link, a folder, oversized) makes
#   every tool refuse the root at once, naming only the build's own options; a build over it
#   replaces it or, where it cannot (a pipe, a folder), refuses before it changes anything.
#   root_as_found_test.sh MKDEVICE BIN
set -u
mkdevice=$1
bin=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
. "$(dirname "$0")/../folder_snapshot.sh"
build() { "$mkdevice" --network fixture:tiny "$@"; }

build --out "$dir/base" --quiet > "$dir/out" 2> "$dir/err" || { echo "FAIL: the first build: $(cat "$dir/err")"; exit 1; }

# ---- Refused as it stands: each case planted in a copy of the device (in a folder of its own, so
# that what lies beside the root is compared too).
while IFS='|' read -r name plant words; do
  rm -rf "$dir/t"
  mkdir "$dir/t"
  cp -a "$dir/base" "$dir/t/dev"
  (cd "$dir/t" && sh -c "$plant") || { fail "$name: cannot plant"; continue; }
  snapshot "$dir/t" > "$dir/before"
  build --out "$dir/t/dev" --quiet > "$dir/out" 2> "$dir/err"
  code=$?
  [ $code = 1 ] || fail "$name: exit $code, 1 expected: $(cat "$dir/err")"
  grep -qF "velko-mkdevice: $dir/t/dev$words" "$dir/err" || fail "$name: the cause is not named: $(cat "$dir/err")"
  grep -qF "nothing was written" "$dir/err" || fail "$name: not said that nothing was written: $(cat "$dir/err")"
  [ -s "$dir/out" ] && fail "$name: printed $(cat "$dir/out")"
  snapshot "$dir/t" | cmp -s "$dir/before" - ||
    fail "$name: the root was changed: $(snapshot "$dir/t" | diff "$dir/before" - | head -5)"
done << 'EOT'
a file at DIR.user-files|echo "the user's notes" > dev.user-files|.user-files is a file, not the folder of a device's user files
a pipe at DIR.user-files|mkfifo dev.user-files|.user-files is a pipe, not the folder of a device's user files
a link at DIR.user-files|ln -s "dev/My Documents" dev.user-files|.user-files is a link, not the folder of a device's user files
a folder of other files at DIR.user-files|mkdir -p dev.user-files/registry.reg && echo notes > dev.user-files/notes.txt|.user-files holds notes.txt, which is none of a device's user files
a file where the card is|rm -rf "dev/Storage Card" && echo card > "dev/Storage Card"|/Storage Card is a file, not a folder, where the device's folder Storage Card must be
a file where the map data is|rm -rf "dev/Storage Card/MapData" && echo map > "dev/Storage Card/MapData"|/Storage Card/MapData is a file, not a folder, where the device's folder Storage Card/MapData must be
a pipe where the documents are|rm -rf "dev/My Documents" && mkfifo "dev/My Documents"|/My Documents is a pipe, not a folder, where the device's folder My Documents must be
a dead link where the program is|rm -rf "dev/Program Files/Velko" && ln -s ../gone "dev/Program Files/Velko"|/Program Files/Velko is a link that leads nowhere, where the device's folder Program Files/Velko must be
a link out of the device on the way to the program|mkdir -p outside/Velko && echo notes > outside/Velko/notes.txt && rm -rf "dev/Program Files" && ln -s "$PWD/outside" "dev/Program Files"|/Program Files is a link to
a folder at device.ini|rm dev/device.ini && mkdir dev/device.ini|/device.ini is a folder, not a file, where the device's settings file must be
a pipe at device.ini|rm dev/device.ini && mkfifo dev/device.ini|/device.ini is a pipe, not a file, where the device's settings file must be
EOT
# A new root refused: the folder made for it goes again.
mkdir "$dir/new"
echo "the user's notes" > "$dir/new/dev.user-files"
build --out "$dir/new/dev" --quiet > "$dir/out" 2> "$dir/err"
code=$?
[ $code = 1 ] || fail "a new root beside a stray file: exit $code, 1 expected"
[ -e "$dir/new/dev" ] && fail "the folder made for a refused new root was left"
[ "$(cat "$dir/new/dev.user-files")" = "the user's notes" ] || fail "the stray file beside a new root was changed"

# ---- A folder the build empties that is a link to a folder out of the device (the map data kept
# elsewhere, with another's file beside it): the link is replaced by the device's own folder, and
# nothing where it led changes.
rm -rf "$dir/t"
mkdir -p "$dir/t/maps"
cp -a "$dir/base" "$dir/t/dev"
cp -a "$dir/t/dev/Storage Card/MapData/." "$dir/t/maps/"
mkdir -p "$dir/t/maps/SaveRoute"
echo "someone's notes" > "$dir/t/maps/notes.txt"
echo "someone's route" > "$dir/t/maps/SaveRoute/route.vkp"
rm -rf "$dir/t/dev/Storage Card/MapData"
ln -s "$dir/t/maps" "$dir/t/dev/Storage Card/MapData"
snapshot "$dir/t/maps" > "$dir/before"
build --out "$dir/t/dev" --quiet > "$dir/out" 2> "$dir/err"
code=$?
[ $code = 0 ] || fail "over a map data folder linked out of the device: exit $code: $(cat "$dir/err")"
snapshot "$dir/t/maps" | cmp -s "$dir/before" - ||
  fail "the folder out of the device changed: $(snapshot "$dir/t/maps" | diff "$dir/before" - | head -5)"
[ -d "$dir/t/dev/Storage Card/MapData" ] && [ ! -L "$dir/t/dev/Storage Card/MapData" ] ||
  fail "the map data folder is not the device's own"
[ -n "$(ls "$dir/t/dev/Storage Card/MapData")" ] || fail "no map data was written in the device's folder"
grep -qF "velko-mkdevice: $dir/t/dev/Storage Card/MapData was a link to $dir/t/maps: the build writes the device's own folder in its place" "$dir/err" ||
  fail "the replaced link is not said: $(cat "$dir/err")"

# ---- Kept: the older layout's files and a card folder in the user's documents.
rm -rf "$dir/t"
cp -a "$dir/base" "$dir/t"
printf 'card=My Documents\n' >> "$dir/t/device.ini"
mkdir -p "$dir/t/Storage Card/MapData/SaveRoute" "$dir/t/My Documents/VelkoData"
while IFS='|' read -r path text; do printf '%s' "$text" > "$dir/t/$path"; done << 'EOT'
Storage Card/MapData/SaveRoute/옛길R.vkp|an older layout's route
Storage Card/MapData/config.bin|an older layout's settings
Storage Card/MapData/Position|an older layout's points
Program Files/Velko/stock.bin|an older layout's stocks
Program Files/Velko/ITraffic.bin|an older layout's roads
My Documents/VelkoData/config.bin|settings on the card named My Documents
My Documents/VelkoData/출근R.vkp|a route on the card named My Documents
EOT
snapshot "$dir/t" | grep -e 'SaveRoute' -e 'MapData/config.bin' -e 'MapData/Position' -e 'stock.bin' -e 'ITraffic.bin' \
  -e 'My Documents/VelkoData' > "$dir/before"
build --out "$dir/t" > "$dir/out" 2> "$dir/err"
code=$?
[ $code = 0 ] || fail "over the older layout's files and card=My Documents: exit $code: $(cat "$dir/err")"
snapshot "$dir/t" | grep -e 'SaveRoute' -e 'MapData/config.bin' -e 'MapData/Position' -e 'stock.bin' -e 'ITraffic.bin' \
  -e 'My Documents/VelkoData' | cmp -s "$dir/before" - ||
  fail "the user's files were not kept byte for byte: $(snapshot "$dir/t" | grep -e SaveRoute -e VelkoData | head -5)"
for path in "Storage Card/MapData/SaveRoute" "Storage Card/MapData/config.bin" "Storage Card/MapData/Position" \
  "Program Files/Velko/stock.bin" "Program Files/Velko/ITraffic.bin"; do
  grep -qxF "kept=\"$dir/t/$path\"" "$dir/out" || fail "kept=$path not said: $(grep kept= "$dir/out")"
done
grep -qx 'card=My Documents' "$dir/t/device.ini" || fail "device.ini lost card=My Documents"
[ -e "$dir/t/device.unfinished" ] && fail "the build over the older layout left the mark"
[ -e "$dir/t.user-files" ] && fail "the user's files were left aside"

# ---- Standard output that fails: a reader gone (| head -1), a full disk; on a new root and over
# a device with the user's files. The device is whole: no mark, and a tool takes it.
for case in "new|pipe" "used|full"; do
  root=$dir/out-${case%|*}-${case#*|}
  if [ "${case%|*}" = used ]; then
    cp -a "$dir/base" "$root"
    printf 'user registry' > "$root/registry.reg"
  fi
  if [ "${case#*|}" = pipe ]; then
    { build --out "$root"; echo $? > "$dir/code"; } | head -1 > /dev/null
  else
    build --out "$root" > /dev/full 2> "$dir/err"
    echo $? > "$dir/code"
  fi
  [ "$(cat "$dir/code")" = 1 ] || fail "$case: exit $(cat "$dir/code"), 1 expected"
  [ -e "$root/device.unfinished" ] && fail "$case: a whole device is marked unfinished"
  "$bin/velko-mrdump" --root "$root" > /dev/null 2> "$dir/err" || fail "$case: velko-mrdump refuses: $(cat "$dir/err")"
  [ "${case%|*}" = used ] && [ "$(cat "$root/registry.reg")" != "user registry" ] && fail "$case: the registry was lost"
  [ -e "$root.user-files" ] && fail "$case: the user's files were left aside"
done

# ---- Whatever stands at the mark's name.
long=$(head -c 70000 /dev/zero | tr '\0' x)
while IFS='|' read -r name plant named built; do
  rm -rf "$dir/m"
  cp -a "$dir/base" "$dir/m"
  (cd "$dir/m" && sh -c "$plant") || { fail "$name: cannot plant"; continue; }
  timeout 30 "$bin/velko-mrdump" --root "$dir/m" > /dev/null 2> "$dir/err"
  code=$?
  [ $code = 2 ] || fail "mark $name: velko-mrdump exit $code, 2 expected: $(cat "$dir/err")"
  grep -qxF "velko-mrdump: the device in $dir/m is not whole: its build did not finish (velko-mkdevice failed or was stopped before its end); $bin/velko-mkdevice --out $dir/m$named finishes it" "$dir/err" ||
    fail "mark $name: not the command expected: $(cat "$dir/err")"
  # A build over it where the case asks (yes: it replaces the mark and finishes; no: it refuses).
  [ "$built" = - ] && continue
  snapshot "$dir/m" > "$dir/before"
  timeout 120 "$mkdevice" --out "$dir/m" --network fixture:tiny --quiet > /dev/null 2> "$dir/err"
  code=$?
  if [ "$built" = yes ]; then
    [ $code = 0 ] || fail "mark $name: velko-mkdevice exit $code: $(cat "$dir/err")"
    [ -e "$dir/m/device.unfinished" ] || [ -L "$dir/m/device.unfinished" ] && fail "mark $name: left after the build"
  else
    [ $code = 1 ] || fail "mark $name: velko-mkdevice exit $code, 1 expected: $(cat "$dir/err")"
    grep -qF "device.unfinished" "$dir/err" || fail "mark $name: the mark is not named: $(cat "$dir/err")"
    snapshot "$dir/m" | cmp -s "$dir/before" - || fail "mark $name: the refused build changed the root"
  fi
done << EOT
damaged|head -c 300 /dev/urandom > device.unfinished||yes
planted words|printf 'options=--network tiny; rm -rf ~\nprocess=1\nvoice-cache=cache\n' > device.unfinished||-
planted options|printf 'options=--out /tmp --network fixture:tiny\nvoice-cache=/tmp/x\n' > device.unfinished| --voice-cache /tmp/x|-
the build's own options|printf 'options=--network fixture:tiny\nvoice-cache=/tmp/the voices\n' > device.unfinished| --network fixture:tiny --voice-cache '/tmp/the voices'|-
oversized|printf 'options=--network fixture:tiny\n$long\n' > device.unfinished||-
a pipe|mkfifo device.unfinished||no
a link to a device|ln -s /dev/zero device.unfinished||yes
a link to nowhere|ln -s gone device.unfinished||-
a folder|mkdir device.unfinished||no
EOT

[ $failures = 0 ] || exit 1
echo "refused roots left as found; older layout's files kept; a whole device is unmarked; any mark refused at once"
