#!/bin/sh
# cmake/device-copy.sh, the working copy that "make run" opens in a window: made from the sample
# device at first; after the sample is built again it takes the new map data but keeps the
# user's own files (recent destinations, points, settings, stored positions, registry).
set -u
copy=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
same() { [ "$(cat "$dir/work/$1")" = "$2" ] || fail "$1 holds '$(cat "$dir/work/$1" 2> /dev/null)', expected '$2'"; }
# sample VERSION: a small device as velko-mkdevice lays it out.
sample() {
  rm -rf "$dir/sample"
  mkdir -p "$dir/sample/Storage Card/MapData" "$dir/sample/Storage Card/VelkoData" "$dir/sample/My Documents/Velko" \
    "$dir/sample/objectstore"
  printf 'card=Storage Card\n' > "$dir/sample/device.ini"
  echo "map $1" > "$dir/sample/Storage Card/MapData/level.bin"
  echo "sample points $1" > "$dir/sample/Storage Card/VelkoData/guidepoint"
  echo "sample recent $1" > "$dir/sample/My Documents/Velko/DestPosition"
  echo "sample position $1" > "$dir/sample/objectstore/pilot1"
  echo "sample registry $1" > "$dir/sample/registry.reg"
}
sample 1
bash "$copy" "$dir/sample" "$dir/work" > "$dir/out.txt" || fail "first copy"
grep -q "kept" "$dir/out.txt" && fail "the first copy says the user's files were kept: $(cat "$dir/out.txt")"
same "Storage Card/MapData/level.bin" "map 1"
same "My Documents/Velko/DestPosition" "sample recent 1"
# The user saves in the working copy.
echo "user recent" > "$dir/work/My Documents/Velko/DestPosition"
echo "user points" > "$dir/work/Storage Card/VelkoData/guidepoint"
echo "user settings" > "$dir/work/Storage Card/VelkoData/config.bin"
echo "user position" > "$dir/work/objectstore/pilot1"
echo "user registry" > "$dir/work/registry.reg"
# Run again with the same sample: nothing changes.
bash "$copy" "$dir/sample" "$dir/work" > /dev/null || fail "second run"
same "My Documents/Velko/DestPosition" "user recent"
# The sample is built again (newer): the map data is the new one, the user's files stay.
sleep 1
sample 2
bash "$copy" "$dir/sample" "$dir/work" > /dev/null || fail "copy after the rebuild"
same "Storage Card/MapData/level.bin" "map 2"
same "My Documents/Velko/DestPosition" "user recent"
same "Storage Card/VelkoData/guidepoint" "user points"
same "Storage Card/VelkoData/config.bin" "user settings"
same "objectstore/pilot1" "user position"
same "registry.reg" "user registry"
[ -e "$dir/work.new" ] || [ -e "$dir/work.old" ] && fail "a temporary copy was left"
# A run cut short between its two moves left the user's copy as WORK.old beside a whole new copy
# WORK.new, and no WORK: the next run takes the user's copy back, and the user's files are kept.
mv "$dir/work" "$dir/work.old"
cp -r "$dir/sample" "$dir/work.new"
sleep 1
sample 3
bash "$copy" "$dir/sample" "$dir/work" > "$dir/out.txt" || fail "the run after the cut one"
grep -q "the user's files kept" "$dir/out.txt" || fail "the run after the cut one says: $(cat "$dir/out.txt")"
same "Storage Card/MapData/level.bin" "map 3"
same "My Documents/Velko/DestPosition" "user recent"
same "Storage Card/VelkoData/config.bin" "user settings"
same "registry.reg" "user registry"
[ -e "$dir/work.new" ] || [ -e "$dir/work.old" ] && fail "a temporary copy was left after the cut run"
# No sample: refused.
bash "$copy" "$dir/none" "$dir/work" > /dev/null 2>&1 && fail "a missing sample accepted"
same "My Documents/Velko/DestPosition" "user recent"
# A sample whose build did not finish (newer, marked by velko-mkdevice): refused, naming the command
# that finishes it, and the working copy stays as it was.
sleep 1
sample 4
: > "$dir/sample/device.unfinished"
bash "$copy" "$dir/sample" "$dir/work" > /dev/null 2> "$dir/err.txt" && fail "an unfinished sample accepted"
grep -qF "velko-mkdevice --out $dir/sample finishes it" "$dir/err.txt" || fail "the refusal says: $(cat "$dir/err.txt")"
same "Storage Card/MapData/level.bin" "map 3"
same "My Documents/Velko/DestPosition" "user recent"
echo "device copy ok"
