#!/bin/sh
# No screen shows the skin's key colour (magenta, 255 0 255): it is what an image drawn with its
# key colour leaves out, so a pixel of it on the screen is an image drawn without it.
# - velko headless on a fresh copy of the sample device, through its menu: every settings page
#   ("환경설정": 디스플레이, 안내-탐색, 안전운행구간, 사운드, 시스템) on each of its tabs, and the
#   saved-data page ("사용자정보" > "저장정보관리") on both of its tabs. Each frame is a page of its
#   own (it differs from the one before it), and on the system page's "버튼" tab the hardware
#   buttons' icons stand on the rows' background: their corners show the colour beside them.
# - velko-skinshot on the same device: every catalogued screen, every page of each of their page
#   lists, the system page's button rows for every device type, the main screen in each of its
#   states and the control galleries.
# KEEP=1 keeps the frames.
set -u
dev=$1
velko=$2
shot=$3
here=$(cd "$(dirname "$0")" && pwd)
skinshot=$here/../../tools/skinshot
dir=$(mktemp -d)
cleanup() { if [ -n "${KEEP:-}" ]; then echo "kept in $dir"; else rm -rf "$dir"; fi; }
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  tail -5 "$dir/out/host.log" "$dir/err.txt" 2> /dev/null
  exit 1
}
check() { python3 "$here/window_check.py" "$@"; }
# keyless PNG...: no picture holds a pixel of the key colour.
keyless() {
  check keyed "$@" > "$dir/keyed.txt" || fail "the pictures cannot be read"
  [ -s "$dir/keyed.txt" ] && fail "pixels of the key colour (picture, pixels): $(cat "$dir/keyed.txt")"
  return 0
}

# ---- velko: the settings pages, every tab ----
# The launcher (21, 299), "메뉴전환" (172, 221), "환경설정" (65, 201); its entries at x 179 from
# y 21, 35 apart; "이전" (175, 18) leaves a page for the menu as it was. A page's tab strip (4, 284)
# to (236, 320) splits its 232 pixels evenly among its tabs: four tabs centred at x 33, 91, 149,
# 207; three at 42, 119, 196; two at 62, 178.
cp -r "$dev" "$dir/dev" || fail "copy the sample device"
{
  printf 'wait 500\ntap 144 249\nwait 300\ntap 21 299\nwait 300\ntap 172 221\nwait 300\ntap 65 201\nwait 300\n'
  for page in "21:33 91 149 207" "56:42 119 196" "91:62 178" "126:62 178" "161:33 91 149 207"; do
    y=${page%%:*}
    printf 'tap 179 %s\nwait 500\n' "$y"
    for x in ${page#*:}; do printf 'tap %s 302\nwait 300\nsnapshot settings-%s-%s\n' "$x" "$y" "$x"; done
    printf 'tap 175 18\nwait 500\n'
  done
  # "사용자정보" (65, 132), its fourth entry "저장정보관리" (179, 126).
  printf 'tap 65 132\nwait 300\ntap 179 126\nwait 500\n'
  for x in 62 178; do printf 'tap %s 302\nwait 300\nsnapshot saved-%s\n' "$x" "$x"; done
  printf 'quit\n'
} > "$dir/pages.script"
"$velko" --root "$dir/dev" --headless "$dir/pages.script" --out "$dir/out" --builtin-font 2> "$dir/err.txt" ||
  fail "the settings pages' run: exit 0 expected"
[ -s "$dir/out/msgbox.log" ] && fail "a box came: $(cat "$dir/out/msgbox.log")"
frames="settings-21-33 settings-21-91 settings-21-149 settings-21-207 settings-56-42 settings-56-119
  settings-56-196 settings-91-62 settings-91-178 settings-126-62 settings-126-178 settings-161-33
  settings-161-91 settings-161-149 settings-161-207 saved-62 saved-178"
before=
for f in $frames; do
  png=$dir/out/frames/$f.png
  [ -s "$png" ] || fail "no frame $f"
  if [ -n "$before" ]; then
    [ "$(check differ "$before" "$png" 0 35 240 284)" -gt 0 ] || fail "$f shows the page of the frame before it"
  fi
  before=$png
done
keyless "$dir"/out/frames/*.png
# The "버튼" tab: four rows, each icon 16 x 16 at (35, 71 + 32 i); a corner of each shows what
# the row's background shows two pixels left of the icon.
buttons=$dir/out/frames/settings-161-149.png
for i in 0 1 2 3; do
  y=$((71 + 32 * i))
  for corner in "35 $y" "50 $y" "35 $((y + 15))" "50 $((y + 15))"; do
    set -- $corner
    beside=$(check count "$buttons" 33 "$2" 34 $(($2 + 1)) 217 217 217)
    same=$(check count "$buttons" "$1" "$2" $(($1 + 1)) $(($2 + 1)) 217 217 217)
    [ "$beside" = 1 ] || fail "the background beside button $i is not (217, 217, 217)"
    [ "$same" = 1 ] || fail "button $i's corner ($1, $2) is not the background ($buttons)"
  done
  # The icon itself is there: most of its pixels are not the background.
  [ "$(check count "$buttons" 35 "$y" 51 $((y + 16)) 217 217 217)" -le 64 ] || fail "no icon on button $i"
done

# ---- velko-skinshot: the catalogue ----
mkdir "$dir/all"
"$shot" --root "$dir/dev" --all --out "$dir/all" --device 3 --buttons 4 > "$dir/all.txt" || fail "velko-skinshot --all"
mkdir "$dir/shots"
# Every page of each page list ("control path=/LIST class=NaviItemList" in NN_SCREEN.txt; its
# pages are the panels right under it), sent to the list before the screen is drawn.
pages=0
for txt in "$dir"/all/*.txt; do
  case $txt in *_bare.txt) continue ;; esac
  screen=$(basename "$txt" .txt)
  screen=${screen#[0-9][0-9]_}
  for list in $(sed -n 's|^control path=/\([^/ ]*\) class=NaviItemList .*|\1|p' "$txt"); do
    n=$(grep -c "^control path=/$list/[^/ ]* class=NaviPanel " "$txt")
    i=0
    while [ $i -lt "$n" ]; do
      pages=$((pages + 1))
      "$shot" --root "$dir/dev" --screen "$screen" --device 3 --buttons 4 --send "DIALOG,$list,2014,$i" \
        --out "$dir/shots/page-$pages.png" > /dev/null || fail "$screen: page $i of $list"
      i=$((i + 1))
    done
  done
done
[ "$pages" -ge 40 ] || fail "only $pages pages of page lists drawn"
# The system page's "버튼" tab (page 2) for every device type, four buttons each.
type=0
while [ $type -le 24 ]; do
  "$shot" --root "$dir/dev" --screen 환경설정-시스템 --device $type --buttons 4 --send "DIALOG,환경설정패널들,2014,2" \
    --out "$dir/shots/buttons-$type.png" > /dev/null || fail "button rows of device type $type"
  type=$((type + 1))
done
for state in "$skinshot"/main_states/*.txt; do
  name=$(basename "$state" .txt)
  "$shot" --root "$dir/dev" --main --state "$state" --out "$dir/shots/main-$name.png" > /dev/null ||
    fail "the main screen in state $name"
done
for gallery in "$skinshot"/gallery_*.txt; do
  name=$(basename "$gallery" .txt)
  "$shot" --root "$dir/dev" --gallery "$gallery" --out "$dir/shots/$name.png" > /dev/null || fail "$name"
done
rm -f "$dir"/all/*_bare.png
keyless "$dir"/shots/*.png "$dir"/all/*.png
echo "no key colour on the screens"
