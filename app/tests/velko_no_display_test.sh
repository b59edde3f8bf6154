#!/bin/sh
# The programs that open a window, started where there is no display: each says so and ends with
# a non-zero exit at once, instead of running in a window nobody can see. (A run that asks SDL for
# its offscreen driver by name still gets it: the SDL smoke tests do.)
set -u
dev=$1
velko=$2
search=$3
uidemo=$4
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; cat "$dir/err.txt" 2> /dev/null; exit 1; }
# check NAME COMMAND...: no display, a non-zero exit within the time-out, the reason on stderr.
check() {
  name=$1
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$@" > /dev/null 2> "$dir/err.txt"
  code=$?
  [ $code = 124 ] && fail "$name: still running without a display"
  [ $code = 0 ] && fail "$name: exit 0 without a display"
  grep -q 'no display' "$dir/err.txt" || fail "$name: the missing display not said"
}
cp -r "$dev" "$dir/dev"
check velko "$velko" --root "$dir/dev"
# velko's own reason comes first (nothing of SDL's before it), with the way to run without one.
head -1 "$dir/err.txt" | grep -q '^velko: no display' || fail "velko: its own message is not the first line"
grep -q -- '--headless' "$dir/err.txt" || fail "velko: --headless not suggested"
check velko-search "$search" --root "$dir/dev" --ui name
grep -qx 'velko-search: without a display run it from a script, headless: --ui ... --script FILE --out DIR, without --sdl' \
  "$dir/err.txt" || fail "velko-search: the headless run not suggested"
check velko-uidemo "$uidemo"
grep -qx 'velko-uidemo: without a display run it from a script, headless: velko-uidemo --headless SCRIPT --out DIR' \
  "$dir/err.txt" || fail "velko-uidemo: --headless not suggested"
echo "no-display checks passed"
