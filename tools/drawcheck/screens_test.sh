#!/bin/sh
# Every screen legible, checked from where the drawing layer put text and images: every catalogued
# screen (velko-skinshot --screen), the program's dialogs and settings pages (velko-dialog), the
# search screens with what they find (velko-search --ui) and the
# program's main screen in its states (velko --headless: map, basic and advanced menus and their
# pages, route result, route information, guidance, by day and by night) are drawn with the draw
# log on, then velko-drawcheck checks each frame against its log and the allow-list beside this
# script. The frames, their logs, the findings and a contact sheet of all of them stay in OUT.
#   screens_test.sh DEVICE OUT velko velko-skinshot velko-dialog velko-config velko-drawcheck velko-mkdevice
#                   velko-search
set -u
dev=$(cd "$1" && pwd)
art=$2
velko=$3
shot=$4
dialog=$5
config=$6
check=$7
mkdevice=$8
search=$9
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*"; cat "$art/err.txt" 2> /dev/null | tail -20; exit 1; }
rm -rf "$art"
mkdir -p "$art/frames" || fail "make $art"
export VELKO_DRAWLOG=1

# ---- The catalogued screens, named as their reviewed pictures are.
for png in "$here"/../skinshot/screens_golden/*.png; do
  name=$(basename "$png" .png)
  screen=${name#*_}
  file=$(printf '%s' "$screen" | tr ' /' '__')
  "$shot" --root "$dev" --screen "$screen" --out "$art/frames/cat-$file.png" > "$art/out.txt" 2> "$art/err.txt" ||
    fail "screen $screen"
done

# ---- The program's dialogs and settings pages on the sample's saved route.
route='\Storage Card\VelkoData\가람-나루R.vkp'
cp -rs "$dev" "$art/dialog-dev"
dlg() {
  kind=$1 name=$2
  shift 2
  rm -rf "$art/dlg"
  printf 'wait 400\nsnapshot shot\n' > "$art/dlg.script"
  "$dialog" --root "$art/dialog-dev" "$kind" "$name" "$@" --script "$art/dlg.script" --out "$art/dlg" \
    > "$art/out.txt" 2> "$art/err.txt"
  # The script ends with the dialog still open, which the tool reports; the frame is what counts.
  [ -f "$art/dlg/frames/shot.png" ] || fail "$kind $name drew no frame"
  cp "$art/dlg/frames/shot.png" "$art/frames/dlg-$name.png"
  cp "$art/dlg/frames/shot.draw.txt" "$art/frames/dlg-$name.draw.txt"
}
for d in recent safedrive pointreg pointtab dorva latlon routesave savedroutes volume info logpanel warning hotkey; do
  dlg --dialog $d
done
for d in routeinfo waypoints player highway; do
  dlg --dialog $d --route "$route" --clock 14:05:30
done
for p in display safedrive route system savelocation sound; do
  dlg --page $p
done

# ---- The search screens as the search library shows them, with what they find (places as
# velko-search's own test gives them): NAME SCRIPT KIND [ARGS]...; each snapshot is kept as
# search-NAME.
srch() {
  script=$1
  shift
  rm -rf "$art/search"
  printf '%b' "$script" > "$art/search.script"
  # A script that ends with the screen still open is reported as such; the frames are what count.
  "$search" --root "$dev" --ui "$@" --script "$art/search.script" --out "$art/search" \
    > "$art/out.txt" 2> "$art/err.txt"
  ls "$art"/search/frames/*.png > /dev/null 2>&1 || fail "search $* drew no frame"
  for f in "$art"/search/frames/*.png; do
    n=$(basename "$f" .png)
    case $n in step-*) continue ;; esac
    cp "$f" "$art/frames/search-$n.png"
    cp "${f%.png}.draw.txt" "$art/frames/search-$n.draw.txt" || fail "no draw log for search $n"
  done
}
# The name search typed syllable by syllable, the list of 가람시; a row's details.
srch 'wait 300\nsnapshot name-empty\ntext "가"\nwait 100\ntext "람"\nwait 100\ntext "시"\nwait 300\nsnapshot name\ntap 60 149\nwait 100\ntap 47 269\nwait 300\nsnapshot detail\n' name
# The address search down to 시청동 of 가람시, a parcel number and the adjacent parcels.
next_area='tap 160 236\nwait 100\n'
srch "wait 300\nsnapshot address-provinces\n${next_area}${next_area}tap 60 89\nwait 100\n${next_area}snapshot address\ntap 42 169\ntap 97 169\ntap 152 169\ntap 42 201\ntap 97 201\ntap 152 201\nwait 100\ntap 111 106\nwait 300\nsnapshot address-nearlot\n" address
# The category search: the classes, 교통시설's lines of 가람선 and its stations; the clinics.
next='tap 175 269\nwait 50\n'
srch "wait 300\nsnapshot category\ntap 60 168\nwait 50\n${next}tap 60 150\nwait 50\n${next}${next}snapshot category-lines\n${next}wait 100\nsnapshot category-stations\n" category
srch "wait 300\n${next}${next}${next}${next}tap 50 77\ntext \"가람\"\ntap 117 77\nwait 100\nsnapshot category-clinics\n" category
# The nearby search from 가람시청: the categories, the filling stations and the hospitals found.
srch 'wait 300\nsnapshot nearby\ntap 40 180\nwait 50\ntap 119 265\nwait 300\nsnapshot nearby-gas\n' nearby
srch 'wait 300\ntap 40 75\nwait 50\ntap 119 265\nwait 300\nsnapshot nearby-hospitals\n' nearby
# The theme search: the kinds, the themes, the places by distance.
srch 'wait 300\nsnapshot theme\ntap 119 87\nwait 100\nsnapshot theme-list\ntap 175 290\nwait 300\ntap 100 40\nwait 200\nsnapshot theme-places\n' theme
# A facility's details, from its number.
srch 'wait 300\nsnapshot poi\n' poi 1 --point-type 2

# ---- The program itself: the main screen in its states, by day and by night.
# Places as velko_menu_common.sh gives them: launcher (21, 299), "메뉴전환" (172, 221), the advanced
# pages (65, 62 + 35 i), a page's entries at x 179; the recent destination list's first row and
# "바로탐색" plan the route; the result's "경로정보" (120, 300) opens the route information, whose
# "경로요약" (205, 238) shows the summary, "<<이전" (60, 268) goes back and "안내시작" (45, 238) starts
# the guidance.
cat > "$art/main.script" << 'EOF'
wait 500
snapshot warning
tap 144 249
wait 300
snapshot map
tap 21 299
wait 300
snapshot menu-basic
tap 172 221
wait 300
snapshot menu-advanced
tap 65 62
wait 300
snapshot page-route
tap 65 97
wait 300
snapshot page-routes
tap 65 132
wait 300
snapshot page-user
tap 65 167
wait 300
snapshot page-extra
tap 65 202
wait 300
snapshot page-settings
tap 65 132
wait 300
tap 179 21
wait 300
snapshot recent
tap 45 300
wait 100
tap 100 69
wait 100
tap 193 270
wait 1500
snapshot route-result
tap 120 300
wait 500
snapshot route-info
tap 205 238
wait 300
snapshot route-summary
tap 60 268
wait 300
tap 45 238
wait 1500
snapshot guidance
wait 3000
snapshot guidance-later
quit
EOF
main() {
  when=$1
  shift
  rm -rf "$art/main-dev" "$art/run"
  cp -r "$dev" "$art/main-dev"
  "$config" --root "$art/main-dev" "$@" > "$art/out.txt" 2> "$art/err.txt" || fail "settings for $when"
  "$velko" --root "$art/main-dev" --headless "$art/main.script" --out "$art/run" > "$art/out.txt" 2> "$art/err.txt" ||
    fail "velko by $when"
  for f in "$art"/run/frames/*.png; do
    n=$(basename "$f" .png)
    cp "$f" "$art/frames/$when-$n.png"
    cp "${f%.png}.draw.txt" "$art/frames/$when-$n.draw.txt" || fail "no draw log for $when $n"
  done
}
# Setting 11: bit 0 switches to the night colours at night, bit 1 takes the night hours from
# settings 9 (from) and 10 (to); 0 to 24 is night all day.
main day --set 11=0
main night --set 11=3 --set 9=0 --set 10=24

# One route, one length: the summary's sections, as drawn, add up to the total the route
# information draws ("%.2f Km"); each is shown to 10 m (or in whole metres below 100 m), so they
# may differ by 5 m a number.
lengths=$(awk '
  /^text / && match($0, /text="[0-9.]+ Km"$/) { t = substr($0, RSTART + 6); sub(/ Km"$/, "", t); total = t * 1000 }
  /^text / && match($0, /\[[0-9.]+km\]"$/) { v = substr($0, RSTART + 1); sub(/km\]"$/, "", v); sum += v * 1000; n++ }
  /^text / && match($0, /\[[0-9]+m\]"$/) { v = substr($0, RSTART + 1); sub(/m\]"$/, "", v); sum += v; n++ }
  END { printf "%d %d %d\n", total, sum, n }' "$art/frames/day-route-info.draw.txt" "$art/frames/day-route-summary.draw.txt")
set -- $lengths
[ "$1" -gt 0 ] && [ "$3" -gt 0 ] || fail "no route length or summary sections drawn ($lengths)"
diff=$(($1 - $2))
[ "${diff#-}" -le $((5 * ($3 + 1))) ] || fail "the summary's sections add up to $2 m, the route is $1 m"

# ---- The check, and a contact sheet of every frame.
ls "$art"/frames/*.png > "$art/list.txt"
n=$(wc -l < "$art/list.txt")
[ "$n" -ge 60 ] || fail "only $n frames"
# shellcheck disable=SC2046
"$check" --sheet "$art/sheet.png" --columns 8 $(cat "$art/list.txt") > "$art/out.txt" 2> "$art/err.txt" ||
  fail "contact sheet"
# The captions the skin's images carry, where each image puts them.
"$mkdevice" --skin-captions "$art/captions.txt" 2> "$art/err.txt" || fail "skin captions"
[ -s "$art/captions.txt" ] || fail "no skin captions"
# shellcheck disable=SC2046
"$check" --captions "$art/captions.txt" --labels "$here/labels.txt" --allow "$here/allowed.txt" \
  $(cat "$art/list.txt") > "$art/findings.txt" 2> "$art/err.txt"
code=$?
grep -v '^expected ' "$art/findings.txt"
[ $code = 0 ] || fail "findings on the screens (all in $art/findings.txt)"
echo "frames=$n sheet=$art/sheet.png"
