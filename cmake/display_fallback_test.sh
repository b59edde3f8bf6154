#!/bin/sh
# make run (cmake/run-main.sh) opens the window only where a display answers: a DISPLAY left set
# from another session, its server gone, runs the showcase headless as no DISPLAY at all does,
# rather than failing to open the window. Under Xvfb (when installed) the window is chosen.
#   display_fallback_test.sh SOURCE
set -u
src=$1
dir=$(mktemp -d)
xpid=
trap '[ -n "$xpid" ] && kill "$xpid" 2> /dev/null; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# A display number nothing listens on.
n=917
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
usable() { python3 "$src/cmake/display_usable.py" > "$dir/why.txt"; }

env -u DISPLAY -u WAYLAND_DISPLAY sh -c "python3 '$src/cmake/display_usable.py'" > "$dir/why.txt" &&
  fail "no display set, yet one is usable"
grep -qx "neither DISPLAY nor WAYLAND_DISPLAY is set" "$dir/why.txt" || fail "unset: $(cat "$dir/why.txt")"
DISPLAY=:$n usable && fail "DISPLAY=:$n with no server is taken as usable"
grep -qx "DISPLAY=:$n is set, but no display answers there" "$dir/why.txt" || fail "stale: $(cat "$dir/why.txt")"
env -u DISPLAY WAYLAND_DISPLAY=velko-test-none XDG_RUNTIME_DIR="$dir" sh -c "python3 '$src/cmake/display_usable.py'" \
  > "$dir/why.txt" && fail "a WAYLAND_DISPLAY without its compositor is taken as usable"

# run-main.sh on a build folder that holds a sample device and nothing else: the branch it takes is
# said before anything of the build is run (what follows fails, the programs being missing).
mkdir -p "$dir/build/sample"
: > "$dir/build/sample/device.ini"
env -u WAYLAND_DISPLAY DISPLAY=:$n bash "$src/cmake/run-main.sh" "$dir/build" > "$dir/stale.txt" 2>&1
grep -qx "no window: DISPLAY=:$n is set, but no display answers there; the showcase runs headless" "$dir/stale.txt" ||
  fail "a stale DISPLAY is not said: $(head -5 "$dir/stale.txt")"
grep -q "main job: velko" "$dir/stale.txt" && fail "a stale DISPLAY still chose the window"

if command -v Xvfb > /dev/null; then
  Xvfb -displayfd 3 -screen 0 320x240x24 -nolisten tcp 3> "$dir/display" > /dev/null 2>&1 &
  xpid=$!
  tries=100
  while [ ! -s "$dir/display" ] && [ $tries -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
  if [ -s "$dir/display" ]; then
    DISPLAY=:$(head -1 "$dir/display") usable || fail "Xvfb's display is not usable: $(cat "$dir/why.txt")"
    env -u WAYLAND_DISPLAY DISPLAY=:$(head -1 "$dir/display") bash "$src/cmake/run-main.sh" "$dir/build" \
      > "$dir/live.txt" 2>&1
    grep -q "no window" "$dir/live.txt" && fail "a live display was refused: $(head -3 "$dir/live.txt")"
    grep -q "main job: velko" "$dir/live.txt" || fail "a live display did not choose the window: $(head -5 "$dir/live.txt")"
  fi
fi
echo "make run falls back to the showcase where the display does not answer"
