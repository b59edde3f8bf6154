#!/bin/sh
# velko headless on a fresh copy of the sample device with a bus and a subway route that
# velko-transit asked of velko-transitd and saved: each opens from the saved-route list
# ("사용자정보" > "저장정보관리", "보기") into its result dialog, the stop chosen there ("보기") becomes
# the map's place, and the route saved again from the menu ("경로관리" > "경로저장") under another
# name is the same answer and opens again.
# Places: the saved-route list's rows from (60, 54) every 13 pixels and its "보기" (45, 268); the
# result dialog's stop rows from (60, 121) every 10 pixels (built-in font) and its "보기" (60, 193); the save
# screen's name field (100, 100) and "저장" (118, 136).
set -u
dev=$1
velko=$2
transitd=$3
transit=$4
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
. "$(dirname "$0")/velko_menu_common.sh"

# The two answers, from 가람시청 to 다솜중앙, as velko-transit saves them.
rm -f "$dir/in"
mkfifo "$dir/in"
"$transitd" --bus-port 0 --subway-port 0 < "$dir/in" > "$dir/ports" &
server=$!
exec 9> "$dir/in"
# Up to 30 s for its first line: a machine loaded by other tests starts a sanitized program slowly.
i=0
while [ $i -lt 150 ] && ! grep -q bus_port "$dir/ports" 2> /dev/null; do sleep 0.2; i=$((i + 1)); done
bus=$(sed -n 's/^bus_port=\([0-9]*\) .*/\1/p' "$dir/ports")
subway=$(sed -n 's/.* subway_port=\([0-9]*\)$/\1/p' "$dir/ports")
"$transit" bus --port "$bus" --from 203378,532090 --to 215625,523778 --save "$dir/bus.vkp" > "$dir/bus.out"
"$transit" subway --port "$subway" --from 203378,532090 --to 215625,523778 --save "$dir/sub.vkp" > "$dir/sub.out"
exec 9>&-
wait "$server"
grep -qx 'saved=1' "$dir/bus.out" || fail "the bus answer was not saved: $(cat "$dir/bus.out")"
grep -qx 'saved=1' "$dir/sub.out" || fail "the subway answer was not saved: $(cat "$dir/sub.out")"
# "X Y" of stop I of route 0 in velko-transit's report: stop FILE I.
stop() { sed -n "s/^stop route=0 i=$2 name=[^ ]* x=\([0-9]*\) y=\([0-9]*\) .*/\1 \2/p" "$1"; }
# The answer a file holds, as velko-transit reads it back.
answer() { "$transit" open "$1" | grep -v '^kind='; }
folder="$store"

# open ROW STOP: the saved route in list row ROW opened, stop row STOP of its first route chosen.
open() {
  printf '%s\n' "$open_advanced"
  printf 'tap 65 132\nwait 200\ntap 179 126\nwait 500\ntap 60 %d\nwait 100\ntap 45 268\nwait 500\n' $((54 + 13 * $1))
  printf 'snapshot dialog\ntap 60 %d\nwait 100\ntap 60 193\nwait 500\n' $((121 + 10 * $2))
}
# save NAME: "경로저장" from the menu's "경로관리" page.
save() {
  printf 'tap 21 299\nwait 200\ntap 65 97\nwait 200\ntap 179 126\nwait 500\ntap 100 100\nwait 100\n'
  printf 'text "%s"\ntap 118 136\nwait 300\n' "$1"
}

fresh
cp "$dir/bus.vkp" "$folder/버스R.vkp"
cp "$dir/sub.vkp" "$folder/지하철R.vkp"
# The list, sorted by name: 가람-나루, 메모, 버스 (row 2), 이전경로, 지하철. The bus route's third
# stop (다솜중앙) shown, then the route saved as "다시버스".
{ open 2 2; save 다시버스; echo quit; } > "$dir/bus.script"
run bus
has_frame dialog
no_messages "bus route"
[ "$(pilot | cut -d' ' -f1,2)" = "$(stop "$dir/bus.out" 2)" ] ||
  fail "bus: the map at $(pilot), not at the third stop $(stop "$dir/bus.out" 2)"
[ "$(od -An -tx1 -N1 "$folder/다시버스R.vkp" | tr -d ' ')" = bb ] || fail "다시버스R.vkp is not a bus route file"
[ "$(answer "$folder/다시버스R.vkp")" = "$(answer "$dir/bus.vkp")" ] || fail "the bus route saved again differs"

# Reopened under its new name (row 1 now: 가람-나루, 다시버스, ...): its first stop (가람시청).
{ open 1 0; echo quit; } > "$dir/again.script"
run again
no_messages "bus route reopened"
[ "$(pilot | cut -d' ' -f1,2)" = "$(stop "$dir/bus.out" 0)" ] ||
  fail "reopened: the map at $(pilot), not at the first stop $(stop "$dir/bus.out" 0)"

# The subway route (row 5: 가람-나루, 다시버스, 메모, 버스, 이전경로, 지하철): its second station
# shown, saved as "다시지하철" and the same answer.
{ open 5 1; save 다시지하철; echo quit; } > "$dir/subway.script"
run subway
no_messages "subway route"
[ "$(pilot | cut -d' ' -f1,2)" = "$(stop "$dir/sub.out" 1)" ] ||
  fail "subway: the map at $(pilot), not at the second station $(stop "$dir/sub.out" 1)"
[ "$(od -An -tx1 -N1 "$folder/다시지하철R.vkp" | tr -d ' ')" = cc ] || fail "다시지하철R.vkp is not a subway route file"
[ "$(answer "$folder/다시지하철R.vkp")" = "$(answer "$dir/sub.vkp")" ] || fail "the subway route saved again differs"
echo "velko transit route checks passed"
