#!/bin/sh
# velko headless on a copy of the sample device, its GPS receiver a real pseudo-terminal that
# velko-gpsreplay plays a drive into at its own pace (twenty fixes a second), as a receiver on a
# serial line would: the route between two of the device's recent destinations (velko-route) is
# the current route; the drive is synthesised along it. The replay starts when the script's frame
# "go" is written (--start-when). The car shows on the map and the map moves with it, guidance
# speaks, and "종료" in the middle of the drive, prompts still coming, ends the program with exit
# code 0 within a few seconds.
# Exit code 77 (skipped) where no pseudo-terminal can be opened.
set -u
dev=$1
velko=$2
synth=$3
route=$4
replay=$5
config=$6
shot=$7
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
player=
cleanup() {
  if [ -n "$player" ]; then kill "$player" 2> /dev/null || true; fi
  [ -n "${KEEP:-}" ] || rm -rf "$dir"
}
trap cleanup EXIT
. "$here/velko_menu_common.sh"

python3 -c 'import os; os.openpty()' 2> /dev/null || { echo "SKIP: no pseudo-terminal"; exit 77; }

fresh
# From the third recent destination to the second (map coordinates, as velko-config lists them).
"$config" --root "$dir/dev" > "$dir/config.txt" 2>&1 || fail "velko-config"
from=$(sed -n 's/^recent\.2=.* \([0-9]*\) \([0-9]*\) [0-9]*$/\1,\2/p' "$dir/config.txt")
to=$(sed -n 's/^recent\.1=.* \([0-9]*\) \([0-9]*\) [0-9]*$/\1,\2/p' "$dir/config.txt")
[ -n "$from" ] && [ -n "$to" ] || fail "no recent destinations: $(grep '^recent' "$dir/config.txt")"
"$route" --root "$dir/dev" --from "$from" --to "$to" --save pty > "$dir/planned.txt" 2>&1 || fail "velko-route"
saved="$dir/dev/Storage Card/VelkoData/ptyR.vkp"
[ -s "$saved" ] || fail "no saved route: $(cat "$dir/planned.txt")"
cp "$saved" "$dir/dev/My Documents/Velko/RouteTbl.bin" || fail "the route table"
"$config" --root "$dir/dev" --set 0=0 > /dev/null 2>&1 || fail "velko-config --set 0=0"
"$synth" --route "$saved" --speed 60 --seed 2 --out "$dir/drive.nmea" 2> /dev/null || fail "velko-gpssynth"

# The receiver: the program finds "COM1:" at DIR/dev/COM1, the replay's link to its terminal.
mkdir -p "$dir/dev/dev" "$dir/out/frames"
"$replay" --rate 20 --start-when "$dir/out/frames/go.png" --pty --link "$dir/dev/dev/COM1" "$dir/drive.nmea" \
  > "$dir/replay.txt" 2>&1 &
player=$!
i=0
while [ ! -L "$dir/dev/dev/COM1" ]; do
  if ! kill -0 "$player" 2> /dev/null; then
    grep -q 'cannot make a pseudo-terminal' "$dir/replay.txt" && { echo "SKIP: no pseudo-terminal"; exit 77; }
    fail "velko-gpsreplay: $(cat "$dir/replay.txt")"
  fi
  i=$((i + 1)); [ $i -lt 200 ] || fail "velko-gpsreplay made no link"; sleep 0.05
done

# A frame every second of the program's time while the drive comes in, then "종료" (the launcher,
# the menu switch, the advanced menu's exit), answered yes.
{
  echo "wait 500"
  echo "tap 144 249"
  echo "wait 200"
  echo "snapshot go"
  for n in $(seq 101 125); do
    echo "wait 1000"
    echo "snapshot p$n"
  done
  echo "tap 21 299"; echo "wait 200"; echo "tap 172 221"; echo "wait 200"; echo "tap 60 308"; echo "wait 200"
  echo "tap 21 299"; echo "wait 200"; echo "answer yes"; echo "tap 101 274"; echo "wait 500"; echo "snapshot never"
} > "$dir/live.script"
"$velko" --root "$dir/dev" --headless "$dir/live.script" --out "$dir/out" --builtin-font 2> "$dir/err.txt" ||
  fail "exit 0 expected"
grep -qF "$(printf '벨코를 종료 하시겠습니까?\t3000\t4001')" "$dir/out/msgbox.log" || fail "no exit question answered"
[ -f "$dir/out/frames/never.png" ] && fail "the program ran on after the exit"
asked=$(grep -F 'snapshot' "$dir/out/host.log" | grep -F 'msgbox-1.png' | cut -f1)
last=$(tail -1 "$dir/out/host.log" | cut -f1)
[ -n "$asked" ] && [ $((last - asked)) -le 3000 ] || fail "the exit took from $asked to $last ms"

# The car at the map's middle (north up) in the frames of the drive, the map moving under it as
# the fixes come, and the top bar's distance to the goal (read with the skin's digits) falling.
cars=""
for h in $(seq 0 35); do
  "$shot" --root "$dev" --image "Car\\car$((h * 10))" --out "$dir/car$h.png" > /dev/null 2>&1 || fail "the car image"
  cars="$cars $dir/car$h.png"
done
digits=""
for d in 0 1 2 3 4 5 6 7 8 9; do
  "$shot" --root "$dev" --image "Digit\\큰숫자\\$d" --out "$dir/d$d.png" > /dev/null 2>&1 || fail "the digit images"
  digits="$digits $d=$dir/d$d.png"
done
"$shot" --root "$dev" --image 'Digit\기호\점' --out "$dir/point.png" > /dev/null 2>&1 || fail "the point image"
digits="$digits .=$dir/point.png"
frames=$(seq 101 125 | sed "s|.*|$dir/out/frames/p&.png|")
python3 "$here/guidance_check.py" find 96 136 152 200 $cars -- $frames > "$dir/car.txt"
[ "$(grep -cvx -- -1 "$dir/car.txt")" -ge 10 ] || fail "the car is missing from the drive's frames: $(tr '\n' ' ' < "$dir/car.txt")"
[ "$(md5sum $frames | cut -c1-32 | sort -u | wc -l)" -ge 3 ] || fail "the map stood still"
python3 "$here/guidance_check.py" read 49 2 240 32 $digits -- $frames > "$dir/bar.txt"
awk 'prev != "" && prev != "-" && $1 != "-" && $1 + 0 < prev + 0 { n++ } { prev = $1 } END { exit !(n >= 1) }' \
  "$dir/bar.txt" || fail "the distance to the goal never fell: $(tr '\n' ' ' < "$dir/bar.txt")"
# Guidance spoke (prompts are played synchronously from memory by the voice worker).
grep -q '	00000016	' "$dir/out/sounds.log" || fail "no prompt: $(cut -f2- "$dir/out/sounds.log" | head)"
echo "velko live drive over a pseudo-terminal checks passed"
