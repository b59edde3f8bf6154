#!/bin/sh
# The sample map reads at every level in use (2, 3, 4 and 6 to 11), flat and bird's-eye:
# velko-mapshot draws it with the device's skin and the draw log on over the city's centre
# (가람시청), the towns 나래, 다솜 and 바람, the junction 누리JC, the countryside of 나래군 and the
# woods north of 나래, by day, and over the centre, 나래, the countryside and the woods by night
# too; the centre in the bird's-eye view at the street levels turned to five headings from 285°
# to 75°; and each facility layer at street levels over the centre. velko-drawcheck finds nothing
# in any frame: no two texts over one another, every text at least 4.5:1 from what lies behind
# it. And from level 3 on, the part of each frame of the centre, 나래, the countryside and the
# woods that shows the region is at most 80% one colour: roads, land cover and water, not a
# plain field.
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
# 가람시청 12.1, 11.2; 나래 4.5, 20.5; 다솜 24.5, 3.5; 바람 24.5, 22.5; 누리JC 21.0, 8.0; the
# countryside 8.0, 24.0; the woods, on the country road north of 나래, 5.8, 22.7. The region, 30 x
# 28 km from its corner, in map units.
region=192000,520000,220928,550225
# One line a frame: its name and velko-mapshot's options; frames whose name ends in "-bar" are
# held to the one-colour bar.
for place in hall:203668,532090:night narae:196339,542129:night country:199713,545907:night \
             woods:197579,544390:night dasom:215625,523778: baram:215625,544288: jc:212250,528636:; do
  name=${place%%:*} rest=${place#*:}
  at=${rest%%:*} night=${rest#*:}
  for level in 2 3 4 6 7 8 9 10 11; do
    for view in flat bird; do
      for time in day $night; do
        opts="--center $at --level $level"
        [ "$view" = bird ] && opts="$opts --bird"
        [ "$time" = night ] && opts="$opts --night"
        bar=""
        [ -n "$night" ] && [ "$level" -ge 3 ] && bar=-bar
        echo "$name-$view-$time-$level$bar $opts"
      done
    done
  done
done > "$dir/frames.txt"
# The centre at the street levels in the bird's-eye view, turned from west-north-west through north
# to east-north-east, by day and by night.
for heading in 285 320 0 40 75; do
  for level in 9 10 11; do
    for time in day night; do
      opts="--center 203668,532090 --level $level --bird --heading $heading"
      [ "$time" = night ] && opts="$opts --night"
      echo "hall-turned$heading-$time-$level-bar $opts"
    done
  done
done >> "$dir/frames.txt"
for layer in nearby:0 nearby:1 nearby:2 nearby:3 nearby:4 nearby:5 nearby:6 nearby:7 nearby:8 nearby:9 \
             poi:0 poi:1 poi:2 poi:3 poi:4 poi:5 poi:6; do
  for view in flat:9 flat:10 flat:11 bird:10; do
    opts="--${layer%%:*} ${layer#*:} --center 203668,532090 --level ${view#*:}"
    [ "${view%%:*}" = bird ] && opts="$opts --bird"
    echo "${layer%%:*}${layer#*:}-${view%%:*}-${view#*:} $opts"
  done
done >> "$dir/frames.txt"
# Drawn four at a time; each writes FRAME.png, its draw log and FRAME.out (or FRAME.err).
# shellcheck disable=SC2016
xargs -P 4 -L 1 sh -c 'f=$1; shift; "$0" --root "'"$dev"'" --skin --region '"$region"' "$@" --out "'"$dir"'/$f.png" \
  > "'"$dir"'/$f.out" 2> "'"$dir"'/$f.err" || echo "$f" >> "'"$dir"'/failed.txt"' "$mapshot" < "$dir/frames.txt"
[ ! -s "$dir/failed.txt" ] || fail "mapshot: $(head -1 "$dir/failed.txt"): $(cat "$dir/$(head -1 "$dir/failed.txt").err")"
frames=$(wc -l < "$dir/frames.txt")
for out in "$dir"/*-bar.out; do
  frame=$(basename "$out" .out)
  share=$(sed -n 's/^one_colour=//p' "$out")
  pixels=$(sed -n 's/^region_pixels=//p' "$out")
  [ "${pixels:-0}" -gt 1000 ] || fail "$frame shows none of the region"
  awk -v s="$share" 'BEGIN { exit !(s <= 80.0) }' || fail "$frame is $share% one colour"
done
# shellcheck disable=SC2046
"$check" --min-contrast 4.5 $(ls "$dir"/*.png) > "$dir/findings.txt"
rc=$?
grep -q "^frames=$frames " "$dir/findings.txt" || fail "not every frame checked: $(tail -1 "$dir/findings.txt")"
if [ "$rc" != 0 ]; then grep '^finding ' "$dir/findings.txt"; fail "drawcheck findings on the map"; fi
echo "map reads at every level: $frames frames, $(ls "$dir"/*-bar.out | wc -l) held to the one-colour bar"
