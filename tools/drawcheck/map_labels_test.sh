#!/bin/sh
# The sample map's labels stand apart: velko-mapshot draws the map with the device's skin at every
# level in use (2, 3, 4 and 6 to 11), flat and bird's-eye, over the city's centre (가람시청), the
# towns 나래, 다솜 and 바람 and the junction 누리JC, with the draw log on; velko-drawcheck finds no
# two texts of a frame over one another.
#   map_labels_test.sh DEVICE velko-mapshot velko-drawcheck
set -u
dev=$1
mapshot=$2
check=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export VELKO_DRAWLOG=1
# Map units of the places (east, north km of the region's corner, through the network's units):
# 가람시청 12.1, 11.2; 나래 4.5, 20.5; 다솜 24.5, 3.5; 바람 24.5, 22.5; 누리JC 21.0, 8.0.
for place in hall:203668,532090 narae:196339,542129 dasom:215625,523778 baram:215625,544288 jc:212250,528636; do
  name=${place%%:*} at=${place#*:}
  for level in 2 3 4 6 7 8 9 10 11; do
    "$mapshot" --root "$dev" --skin --center "$at" --level "$level" --out "$dir/$name-flat-$level.png" \
      > /dev/null 2> "$dir/err.txt" || fail "mapshot $name level $level: $(cat "$dir/err.txt")"
    "$mapshot" --root "$dev" --skin --bird --center "$at" --level "$level" --out "$dir/$name-bird-$level.png" \
      > /dev/null 2> "$dir/err.txt" || fail "mapshot $name bird level $level: $(cat "$dir/err.txt")"
  done
done
# shellcheck disable=SC2046
"$check" $(ls "$dir"/*.png) > "$dir/findings.txt"
grep -q '^frames=90 ' "$dir/findings.txt" || fail "not every frame checked: $(tail -1 "$dir/findings.txt")"
if grep '^finding .* check=overlap ' "$dir/findings.txt"; then fail "map labels over one another"; fi
echo "map labels apart"
