#!/bin/sh
# velko-mdcdump on the sample device: a layer named inside the device's map data folder, or by the
# host's absolute path whatever the root.
set -u
dev=$1
mdcdump=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; head -20 "$dir/out.txt" "$dir/err.txt" 2> /dev/null; exit 1; }
"$mdcdump" --root "$dev" MAP/TOWN.MDC > "$dir/out.txt" 2> "$dir/err.txt" || fail "TOWN.MDC on the sample device"
grep -q '^file TOWN.MDC$' "$dir/out.txt" || fail "file line"
grep -q '"가람시"' "$dir/out.txt" || fail "town names"
"$mdcdump" --root "$dev" POINT/newGuidePoint.MDC --max 3 > "$dir/out.txt" 2> "$dir/err.txt" || fail "guide points"
[ "$(grep -c 'guide point: direction' "$dir/out.txt")" = 3 ] || fail "--max 3 guide points"
# The same file named by its host path prints the same.
"$mdcdump" "$dev/Storage Card/MapData/MAP/TOWN.MDC" > "$dir/a.txt" 2> /dev/null || fail "host path"
"$mdcdump" --root "$dev" map/town.mdc > "$dir/b.txt" 2> /dev/null || fail "names ignoring case"
cmp -s "$dir/a.txt" "$dir/b.txt" || fail "--root and the host path differ"
# An absolute FILE is the host's file whatever root is given (--root or VELKO_ROOT, on a device or on
# a folder without map data); a relative one lies in the map data. /MAP/TOWN.MDC, which the map data
# holds as MAP/TOWN.MDC, is no file of the host.
cp "$dev/Storage Card/MapData/NEIGH/LPG.MDC" "$dir/x.MDC"
"$mdcdump" "$dir/x.MDC" > "$dir/host.txt" 2> /dev/null || fail "a host file"
grep -q '^file x.MDC$' "$dir/host.txt" || fail "a host file: no file line"
mkdir -p "$dir/empty"
while IFS='|' read -r how root file want; do
  case $how in
    --root) "$mdcdump" --root "$root" "$file" > "$dir/out.txt" 2> "$dir/err.txt" ;;
    env) VELKO_ROOT=$root "$mdcdump" "$file" > "$dir/out.txt" 2> "$dir/err.txt" ;;
  esac
  code=$?
  case $want in
    host) [ $code = 0 ] && cmp -s "$dir/host.txt" "$dir/out.txt" || fail "$how $root $file: not the host's file (exit $code)" ;;
    town) [ $code = 0 ] && grep -q '^file TOWN.MDC$' "$dir/out.txt" || fail "$how $root $file: not the map data's (exit $code)" ;;
    none) [ $code = 2 ] && grep -qF "$file: cannot open" "$dir/err.txt" || fail "$how $root $file: not refused as the host's (exit $code)" ;;
  esac
done << CASES
--root|$dev|$dir/x.MDC|host
env|$dev|$dir/x.MDC|host
env|$dir/empty|$dir/x.MDC|host
env|$dev|MAP/TOWN.MDC|town
--root|$dev|/MAP/TOWN.MDC|none
env|$dev|/MAP/TOWN.MDC|none
CASES
"$mdcdump" --root "$dev" MAP/NOSUCH.MDC > /dev/null 2> "$dir/err.txt"
[ $? = 2 ] || fail "a missing layer: exit 2 expected"
"$mdcdump" --root "$dir/empty" MAP/TOWN.MDC > /dev/null 2> "$dir/err.txt"
[ $? = 2 ] || fail "no map data: exit 2 expected"
grep -q "$dir/empty/Storage Card/MapData" "$dir/err.txt" || fail "the folders are not named"
# A file that holds no layer (a device's settings, an empty file) is said to hold none, as every
# program says a file not of its kind (exit 1).
: > "$dir/empty.MDC"
for file in "$dev/device.ini" "$dir/empty.MDC"; do
  "$mdcdump" "$file" > "$dir/out.txt" 2> "$dir/err.txt"
  code=$?
  [ $code = 1 ] || fail "$file: exit $code, 1 expected"
  grep -qxF "velko-mdcdump: $file holds no map layer: not a layer file (the map data's .MDC files are layer files)" "$dir/err.txt" ||
    fail "$file: not said: $(cat "$dir/err.txt")"
  [ -s "$dir/out.txt" ] && fail "$file: printed $(head -1 "$dir/out.txt")"
done
echo "velko-mdcdump sample-device checks passed"
