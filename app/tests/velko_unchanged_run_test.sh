#!/bin/sh
# A run of velko that changes nothing (start, the start-up warning closed, one frame, quit) writes
# no file of its device root: every file and folder keeps its inode, size and time of last change
# (the registry, the driving trail, the object stores and the settings are saved only where their
# bytes changed). With the broadcast receiver on, the receiver's five save files are not written
# again either, but each carries the time of the close that left it so (a save file is taken back
# at the next start only while that time is fresh): run by the program's clock ten minutes after
# the first, the second run leaves them with its own close's time.
#   velko_unchanged_run_test.sh DEVICE VELKO CONFIG
set -u
dev=$1
velko=$2
config=$3
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
fail() {
  echo "FAIL: $*"
  cat "$dir/out/host.log" "$dir/err.txt" 2> /dev/null | tail -20
  exit 1
}
printf 'answer ok\nwait 500\ntap 144 249\nwait 200\nsnapshot start\nquit\n' > "$dir/still.script"
run() {
  rm -rf "$dir/out"
  "$velko" --root "$dir/dev" --headless "$dir/$1.script" --out "$dir/out" --builtin-font 2> "$dir/err.txt"
  code=$?
  [ $code = 0 ] || fail "$1: exit $code"
}
# Every entry of the root: inode, size, time of last change, path.
state() { (cd "$dir/dev" && find . -printf '%i %s %T@ %p\n' | LC_ALL=C sort -k 4) > "$dir/$1"; }

cp -R "$dev" "$dir/dev" || fail "copy the sample device"
# A first start may make what the copy lacks; from then on a run that changes nothing writes nothing.
run still
state before
sleep 0.05
run still
state after
cmp -s "$dir/before" "$dir/after" || fail "a run that changed nothing wrote into the root: $(diff "$dir/before" "$dir/after" | head -20)"

# The receiver on (setting 32): the first run at 14:20 (its clock, Korean time) makes the stores'
# files; the second at 14:30 takes them back and closes them with the same bytes.
"$config" --root "$dir/dev" --set 32=1 > /dev/null 2>&1 || fail "velko-config --set 32=1"
stores="STIStore SIMStore MDSStore STSStore WIMStore"
for at in 14:20 14:30; do
  printf 'clock 2024-06-15 %s\nanswer ok\nwait 500\ntap 144 249\nwait 200\nsnapshot start\nquit\n' $at > "$dir/at-$at.script"
done
run at-14:20
for s in $stores; do [ -f "$dir/dev/My Documents/Velko/$s.bin" ] || fail "no $s.bin after a run with the receiver on"; done
state before
sleep 0.05
run at-14:30
state after
# The second close's time: 05:30 UTC and the script's time at "quit", up to the few seconds the
# program takes to stop its workers after it.
quit=$(awk -F'\t' '/quit/ { print int($1 / 1000) }' "$dir/out/host.log")
[ -n "$quit" ] || fail "no quit in the host's log"
closed=$(($(date -u -d '2024-06-15 05:30:00' +%s) + quit))
for s in $stores; do
  was=$(grep " ./My Documents/Velko/$s.bin\$" "$dir/before")
  line=$(grep " ./My Documents/Velko/$s.bin\$" "$dir/after")
  grep -v " ./My Documents/Velko/$s.bin\$" "$dir/before" > "$dir/b" && mv "$dir/b" "$dir/before"
  grep -v " ./My Documents/Velko/$s.bin\$" "$dir/after" > "$dir/a" && mv "$dir/a" "$dir/after"
  # The same file (inode) of the same size: not written again.
  [ "$(echo "$was" | cut -d' ' -f1,2)" = "$(echo "$line" | cut -d' ' -f1,2)" ] || fail "$s.bin written again: $was / $line"
  set -- $line
  t=${3%.*}
  [ "$t" -ge "$closed" ] && [ "$t" -le $((closed + 5)) ] ||
    fail "$s.bin dated $(date -u -d "@$t"), closed at $(date -u -d "@$closed") or a few seconds after"
done
cmp -s "$dir/before" "$dir/after" || fail "a run with the receiver that changed nothing wrote into the root: $(diff "$dir/before" "$dir/after" | head -20)"
echo "a run that changes nothing writes nothing"
