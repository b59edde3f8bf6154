# Shared by the tests that drive velko in its real window under Xvfb (sourced; the caller sets
# dir, a fresh folder for captures and runs, and here, the tests' folder). The window stands at the
# screen's top left, two X pixels a screen pixel; its screen is read back with xwd as a 240 x 320
# PNG. Exit 77 (skipped) only when Xvfb or its tools are missing or Xvfb cannot start.
xpid=
vpid=
window_cleanup() {
  for p in $vpid $xpid; do kill "$p" 2> /dev/null; done
  wait 2> /dev/null
  if [ -n "${KEEP:-}" ]; then echo "kept in $dir"; else rm -rf "$dir"; fi
}
trap window_cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$dir"/run*/msgbox.log "$dir"/run*/err.txt; do [ -f "$f" ] && { echo "--- $f"; tail -10 "$f"; }; done
  exit 1
}
check() { python3 "$here/window_check.py" "$@"; }
# poll TRIES COMMAND...: the command run every 0.1 s until it succeeds, at most TRIES times.
poll() {
  n=$1
  shift
  while [ "$n" -gt 0 ]; do
    "$@" && return 0
    n=$((n - 1))
    sleep 0.1
  done
  return 1
}
for tool in Xvfb xdotool xwd; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
# Xvfb picks a free display number itself and writes it once it listens. The screen is the
# window's size, so the window (placed in the middle) covers it exactly.
Xvfb -displayfd 3 -screen 0 480x640x24 -nolisten tcp 3> "$dir/display" > "$dir/xvfb.txt" 2>&1 &
xpid=$!
poll 100 test -s "$dir/display" || { echo "SKIP: Xvfb did not start: $(cat "$dir/xvfb.txt")"; exit 77; }
DISPLAY=:$(head -1 "$dir/display")
export DISPLAY

# snap NAME: the screen now, as $dir/NAME.png (240 x 320).
snap() {
  xwd -root -silent > "$dir/$1.xwd" && check shot "$dir/$1.xwd" "$dir/$1.png" 2 && rm -f "$dir/$1.xwd"
}
# count NAME X0 Y0 X1 Y1 R G B: pixels of that colour inside the rectangle of NAME's PNG.
count() { check count "$dir/$1.png" "$2" "$3" "$4" "$5" "$6" "$7" "$8"; }
# Screen coordinates to X ones: the middle of the screen pixel.
tap() { xdotool mousemove $(($1 * 2 + 1)) $(($2 * 2 + 1)) click 1; }
key() { xdotool mousemove 240 320 key "$1"; }
# await NAME WHAT TEST...: snapshots NAME until the shell test TEST (run with NAME's PNG taken)
# holds, for at most 10 s.
await() {
  name=$1
  what=$2
  shift 2
  tries=50
  while [ $tries -gt 0 ]; do
    snap "$name" && eval "$*" && return 0
    tries=$((tries - 1))
    sleep 0.1
  done
  fail "$what (the last screen: $dir/$name.png)"
}
# A message box: white down both its inner edges (x 9-11 and 228-230) from y 100 to 250, where no
# other screen is white at both.
boxed() { [ "$(count "$1" 9 100 12 250 255 255 255)" = 450 ] && [ "$(count "$1" 228 100 231 250 255 255 255)" = 450 ]; }
# The last line of a run's msgbox.log: the text, the type and the answer (empty while it waits).
lastbox() { tail -1 "$dir/$1/msgbox.log" 2> /dev/null | cut -f3-; }
asks() { [ "$(lastbox "$1")" = "$(printf '%s\t%s\t' "$2" "$3")" ]; }
answered() { [ "$(lastbox "$1")" = "$(printf '%s\t%s\t%s' "$2" "$3" "$4")" ]; }
# The start-up warning's button (30, 78, 140) in (95, 235)-(195, 262).
warning() { [ "$(count "$1" 95 235 195 262 30 78 140)" -ge 2000 ]; }
# start RUN DEVICE: velko in the window on DEVICE, until its start-up warning shows.
start() {
  mkdir -p "$dir/$1"
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$velko" --root "$2" --out "$dir/$1" --builtin-font \
    2> "$dir/$1/err.txt" &
  vpid=$!
  await "$1-start" "$1: no start-up warning" warning "$1-start"
}
# quiet RUN: standard error holds no line but the one saying there is no sound device.
quiet() {
  grep -v '^velko: no sound device (.*): running without sound$' "$dir/$1/err.txt" > "$dir/$1/noise.txt"
  [ -s "$dir/$1/noise.txt" ] && fail "$1: lines on standard error: $(head -3 "$dir/$1/noise.txt")"
  return 0
}
