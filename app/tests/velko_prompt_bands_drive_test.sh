#!/bin/sh
# Two guided drives on copies of the sample device, headless, fed fix by fix into COM1 with every
# sound kept, read for the prompts a driver hears before each manoeuvre:
#   at 100 km/h westwards on 누리고속도로 from 27 km east, past 누리JC, out at 가람IC and into
#   가람시, where the last left turn lies some 40 m before the goal and a camera a few hundred
#   metres before that turn;
#   at 80 km/h southwards on 한울고속도로 from 10.5 km north, through 누리JC onto 누리고속도로,
#   out at 가람IC and into 가람시, where a camera stands a few hundred metres before a right turn.
# The checks, on each drive: every manoeuvre first announced 700 m or more ahead is announced
# again at 500 m or 300 m and then gets its "잠시 후" (clip 34); at each manoeuvre prompt the turn
# arrow (bird's-eye) shows the manoeuvre its words name, so no prompt comes after its junction
# is passed; a camera is announced between a turn's first prompt and its
# "잠시 후" (the case where the two fall due together). On the first drive: the last turn is
# guided with the goal after it ("좌회전 이어서 목적지 부근"), and "목적지가 전방에 있습니다" is said
# last, once the car is past that turn.
#   velko_prompt_bands_drive_test.sh DEVICE VELKO GPSSYNTH ROUTE GPSMATCH SKINSHOT
set -u
dev=$1
velko=$2
synth=$3
route=$4
match=$5
shot=$6
here=$(cd "$(dirname "$0")" && pwd)
. "$here/drive_common.sh"
# Each drive has a folder of its own in the scratch folder.
top=$dir
[ -n "${KEEP:-}" ] || trap 'rm -rf "$top"' EXIT

cp -r "$dev" "$top/plan" || fail "copy the sample device"
saved="$top/plan/Storage Card/VelkoData"

# One drive: NAME FROM TO SPEED SEED. The route is planned into the device the drive starts with
# (RouteTbl.bin), the receiver log synthesised along it, ending with eight fixes standing at the
# goal; the run's sounds end up in $dir/said.txt, its frames after every other fix.
run_drive() {
  name=$1
  dir=$top/$name
  mkdir "$dir"
  "$route" --root "$top/plan" --net --from "$2" --to "$3" --save "$name" > "$dir/planned.txt" 2> /dev/null ||
    fail "velko-route $name"
  "$synth" --route "$saved/${name}R.vkp" --speed "$4" --seed "$5" --stop 8 --out "$dir/drive.nmea" 2> /dev/null ||
    fail "velko-gpssynth $name"
  split_fixes "$dir/drive.nmea"
  cp -r "$dev" "$dir/dev" || fail "copy the sample device"
  cp "$saved/${name}R.vkp" "$dir/dev/My Documents/Velko/RouteTbl.bin" || fail "the route table"
  drive_script 11:58 2
  VELKO_SOUNDS=1 "$velko" --root "$dir/dev" --headless "$dir/drive.script" --out "$dir/out" \
    --builtin-font 2> "$dir/err.txt" || fail "velko ended with $? on the $name drive"
  what_was_said
  # Bird's-eye, as the device starts.
  arrows_at_prompts 3D
  # The manoeuvres announced: the times of their first and last prompt, words, the distances
  # said (0: "잠시 후").
  drive turns "$dir/said.txt" > "$dir/turns.txt" || fail "drive_check.py turns"
  # The goal's prompts name no manoeuvre of the road.
  grep -v -E ' ([0-9]+,)*84(,[0-9]+)* ' "$dir/turns.txt" > "$dir/manoeuvres.txt"
  [ "$(awk '$4 >= 700' "$dir/manoeuvres.txt" | wc -l)" -ge 4 ] ||
    fail "$name: few manoeuvres announced from afar: $(tr '\n' ';' < "$dir/turns.txt")"
  awk '{ first = $4; closed = 0; near = 0
         for (i = 4; i <= NF; i++) { if ($i == 0) closed = 1; else if (!closed && ($i == 500 || $i == 300)) near = 1 }
         if (first >= 700 && (!closed || $NF != 0 || !near)) { print; bad = 1 } }
       END { exit bad }' "$dir/manoeuvres.txt" > "$dir/badbands.txt" ||
    fail "$name: manoeuvres without a 500 m or 300 m prompt, or without their last: $(tr '\n' ';' < "$dir/badbands.txt")"
  # A camera (82) announced between the first prompt of a manoeuvre (300 m or more ahead) and
  # its "잠시 후".
  awk 'NR == FNR { if ($4 >= 300) { from[++n] = $1; to[n] = $2 } next }
       $2 ~ /^[0-9]+,(37,)?82(,|$)/ { for (i = 1; i <= n; i++) if ($1 > from[i] && $1 < to[i]) found = 1 }
       END { exit !found }' "$dir/manoeuvres.txt" "$dir/said.txt" ||
    fail "$name: no camera announced while a manoeuvre's prompts were due"
}

# ---- 100 km/h westwards ----
run_drive west 45817632,13496036 45764117,13502514 100 4
# The last turn is a left 30..70 m before the goal; its prompt names the goal after it.
last=$(grep '^guide ' "$dir/planned.txt" | tail -2 | head -1 | sed 's/.* pos=\([0-9]*\) code=\([0-9]*\)$/\1 \2/')
[ "${last#* }" = 12 ] || fail "the west drive's last turn is not a left one: $last"
to_goal=$(grep "^item i=$((${last% *} + 1)) " "$dir/planned.txt" | sed 's/.* remain=\([0-9]*\) .*/\1/')
[ "$to_goal" -gt 0 ] && [ "$to_goal" -lt 71 ] || fail "the goal is $to_goal m after the last turn"
turn_close=$(grep -n -E ' [0-9]+,(37,)?74,38,84,85$' "$dir/said.txt" | tail -1 | cut -d: -f1)
[ -n "$turn_close" ] || fail "the last turn was not said with the goal after it"
goal_line=$(grep -n -E ' 84,87,86$' "$dir/said.txt" | cut -d: -f1)
[ "$goal_line" = "$(wc -l < "$dir/said.txt")" ] && [ "$goal_line" -gt "$turn_close" ] ||
  fail "목적지가 전방에 있습니다 is not the last prompt after the last turn's"
# Said once the car is past the turn: the way the drive still goes (from the fixes) at the last fix
# fed before the prompt is less than the turn's distance to the goal (a few metres' allowance for
# the fixes' noise).
goal_ms=$(sed -n "${goal_line}p" "$dir/said.txt" | cut -d' ' -f1)
drive remaining "$dir/drive.nmea" > "$dir/remaining.txt"
grep -F 'into COM1' "$dir/out/host.log" | cut -f1 > "$dir/fed.txt"
[ "$(wc -l < "$dir/fed.txt")" = "$(wc -l < "$dir/remaining.txt")" ] || fail "not every fix was fed"
paste -d' ' "$dir/fed.txt" "$dir/remaining.txt" |
  awk -v t="$goal_ms" -v d="$to_goal" '$1 < t { left = $2 } END { if (left > d + 5) { print left; exit 1 } }' \
    > "$dir/left.txt" ||
  fail "the goal ahead was said $(cat "$dir/left.txt") m before the goal, before the last turn ($to_goal m before it)"

# ---- 80 km/h southwards ----
run_drive south 45795936,13504003 45766170,13505300 80 5
grep -q '^item .* name=누리JC$' "$dir/planned.txt" || fail "the south drive misses 누리JC"
grep -q '^item .* name=가람IC$' "$dir/planned.txt" || fail "the south drive misses 가람IC"
echo "velko prompt bands drive checks passed"
