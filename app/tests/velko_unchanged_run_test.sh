#!/bin/sh
# A run of velko that changes nothing (start, the start-up warning closed, one frame, quit) writes
# no file of its device root: every file and folder keeps its inode, size and time of last change
# (the registry, the driving trail, the object stores and the settings are saved only where their
# bytes changed).
#   velko_unchanged_run_test.sh DEVICE VELKO
set -u
dev=$1
velko=$2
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
echo "a run that changes nothing writes nothing"
