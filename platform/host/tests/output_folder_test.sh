#!/bin/sh
# What a scripted run writes into its --out folder (frames, host.log, sounds.log, msgbox.log and,
# with VELKO_SOUNDS=1, sounds/NNNN.wav), seen through velko --headless on a copy of the sample
# device: a link placed at a file's name (or at the name of its new file beside it) is replaced,
# never written through, and a pipe at a new file's name removed; a pipe at a name never holds the run up; a full disk (the file-size limit
# stands in for it) ends the run with exit 1 and the reason on standard error, leaves no cut file
# and no ".tmp", and the logs are still there for the failed run's report; a name the run cannot
# use (a log's, or a frame's that the script names) is refused before it starts. A script's errors
# name its file and line, and a tap or pen event off the 240 x 320 screen is a step that cannot be
# done (exit 3).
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
cp -r "$dev" "$dir/dev" || fail "copy the sample device"
# The start-up warning closed with "확인", one frame, the end. The start plays one sound (about
# 100 kB); the frame, drawn in the built-in font, takes about 6 kB.
printf 'answer ok\nwait 500\ntap 144 249\nwait 200\nsnapshot start\nquit\n' > "$dir/told.script"
# start: velko on the copy with told.script, out to $dir/out; $code its exit (124: it hung).
start() {
  timeout 120 "$velko" --root "$dir/dev" --headless "$dir/told.script" --out "$dir/out" --builtin-font \
    2> "$dir/err.txt"
  code=$?
}
fresh_out() {
  rm -rf "$dir/out"
  mkdir -p "$dir/out/sounds" "$dir/out/frames"
}
no_tmp() {
  left=$(find "$dir/out" -name '*.tmp')
  [ -z "$left" ] || fail "$1: left $left"
}
said() { grep -qF -- "$1" "$dir/err.txt" || fail "$2: standard error does not say '$1': $(cat "$dir/err.txt")"; }
printf 'the user file\n' > "$dir/victim"

# ---- Links at the names and at the new files' names: replaced, the file they lead to unchanged.
export VELKO_SOUNDS=1
fresh_out
ln -s "$dir/victim" "$dir/out/host.log"
ln -s "$dir/victim" "$dir/out/sounds.log.tmp"
ln -s "$dir/victim" "$dir/out/sounds/0001.wav"
ln -s "$dir/victim" "$dir/out/frames/start.png.tmp"
# A pipe at a new file's name is no file of anyone's: removed, never opened or waited on.
mkfifo "$dir/out/msgbox.log.tmp"
start
[ $code = 0 ] || fail "a run with links in its folder: exit $code"
[ "$(cat "$dir/victim")" = "the user file" ] || fail "a file was written through a link"
for f in host.log sounds.log sounds/0001.wav frames/start.png; do
  [ -f "$dir/out/$f" ] && [ ! -L "$dir/out/$f" ] || fail "$f is not a file of its own"
done
grep -q '	line 6: quit$' "$dir/out/host.log" || fail "host.log does not hold the run"
[ -f "$dir/out/msgbox.log" ] && [ ! -e "$dir/out/msgbox.log.tmp" ] || fail "the pipe at msgbox.log.tmp held msgbox.log up"
[ "$(head -c 4 "$dir/out/sounds/0001.wav")" = RIFF ] || fail "the sound's image was not written"
no_tmp "a run with links"

# ---- A pipe at a sound's name (made by the run as it goes): refused, said, the run ends with 1
# without waiting, and its logs are written.
fresh_out
mkfifo "$dir/out/sounds/0001.wav"
start
[ $code = 1 ] || fail "a pipe at sounds/0001.wav: exit $code, 1 expected"
said "$dir/out/sounds/0001.wav: is a pipe" "a pipe at sounds/0001.wav"
[ -p "$dir/out/sounds/0001.wav" ] || fail "the pipe at sounds/0001.wav was replaced"
grep -q "^WRITE FAILURE	$dir/out/sounds/0001.wav: is a pipe" "$dir/out/host.log" ||
  fail "host.log of the failed run does not say what failed"
no_tmp "a pipe at a sound's name"
unset VELKO_SOUNDS

# ---- A pipe, a folder or a link to a device at a log's name: refused before the run, exit 2,
# left as it was, and nothing run (no frame).
for log in host.log sounds.log msgbox.log; do
  for bad in pipe folder device; do
    fresh_out
    case $bad in
      pipe) mkfifo "$dir/out/$log" ;;
      folder) mkdir "$dir/out/$log" ;;
      device) ln -s /dev/null "$dir/out/$log" ;;
    esac
    start
    [ $code = 2 ] || fail "a $bad at $log: exit $code, 2 expected"
    said "$dir/out/$log: " "a $bad at $log"
    case $bad in
      pipe) [ -p "$dir/out/$log" ] ;;
      folder) [ -d "$dir/out/$log" ] ;;
      device) [ "$(readlink "$dir/out/$log")" = /dev/null ] ;;
    esac || fail "the $bad at $log was changed"
    [ -e "$dir/out/frames/start.png" ] && fail "a run refused for its $log wrote a frame"
  done
done
# The same at a frame the script names (frames/start.png): refused before the run alike, exit 2,
# not found only when the frame is written (which would end the run with 1).
for bad in pipe folder device; do
  fresh_out
  case $bad in
    pipe) mkfifo "$dir/out/frames/start.png" ;;
    folder) mkdir "$dir/out/frames/start.png" ;;
    device) ln -s /dev/null "$dir/out/frames/start.png" ;;
  esac
  start
  [ $code = 2 ] || fail "a $bad at frames/start.png: exit $code, 2 expected"
  said "$dir/out/frames/start.png: " "a $bad at frames/start.png"
  [ -e "$dir/out/host.log" ] && fail "a run refused for its frame ran"
done
# A file where the output folder's frames would go: said, exit 2.
rm -rf "$dir/out"
mkdir "$dir/out"
: > "$dir/out/frames"
start
[ $code = 2 ] || fail "a file at frames: exit $code, 2 expected"
said "cannot create $dir/out/frames" "a file at frames"

# ---- A full disk: the frame (6 kB) is over a 4 kB limit, the logs are under it. Exit 1, the
# frame and the reason said, no frame and no ".tmp" left, the logs there.
rm -rf "$dir/out"
(
  trap '' XFSZ
  ulimit -f 4
  start
  exit $code
)
code=$?
[ $code = 1 ] || fail "a frame on a full disk: exit $code, 1 expected"
said "$dir/out/frames/start.png: cannot be written (File too large)" "a frame on a full disk"
[ -e "$dir/out/frames/start.png" ] && fail "a frame that could not be written is there"
grep -q '^WRITE FAILURE	.*start.png: cannot be written (File too large)$' "$dir/out/host.log" ||
  fail "host.log of the full disk does not say what failed"
[ -f "$dir/out/sounds.log" ] && [ -f "$dir/out/msgbox.log" ] || fail "the logs of the failed run are missing"
no_tmp "a frame on a full disk"
# The sound (100 kB) over a 40 kB limit, the frame under it: no cut sound left.
rm -rf "$dir/out"
(
  trap '' XFSZ
  ulimit -f 40
  export VELKO_SOUNDS=1
  start
  exit $code
)
code=$?
[ $code = 1 ] || fail "a sound on a full disk: exit $code, 1 expected"
said "$dir/out/sounds/0001.wav: cannot be written (File too large)" "a sound on a full disk"
[ -e "$dir/out/sounds/0001.wav" ] && fail "a sound that could not be written is there"
grep -q '^WRITE FAILURE	' "$dir/out/host.log" || fail "host.log of the cut sound does not say what failed"
no_tmp "a sound on a full disk"

# ---- Script errors: the file and line named. A point off the screen fails the run at its step
# (exit 3); its edges are on it. A line the script language does not take, or a serial feed of a
# file that cannot be read, refuses the script (exit 2).
# "BODY|CODE|MESSAGE": the script is the start above up to the frame, then BODY (from line 6).
while IFS='|' read -r body want message; do
  printf 'answer ok\nwait 500\ntap 144 249\nwait 200\nsnapshot start\n%b\nquit\n' "$body" > "$dir/step.script"
  rm -rf "$dir/out"
  timeout 120 "$velko" --root "$dir/dev" --headless "$dir/step.script" --out "$dir/out" --builtin-font \
    2> "$dir/err.txt"
  code=$?
  [ "$code" = "$want" ] || fail "$body: exit $code, $want expected"
  [ -z "$message" ] || said "velko: $dir/step.script:$message" "$body"
done << 'EOF'
tap 300 10|3|6: tap 300 10: off the 240 x 320 screen (X 0-239, Y 0-319)
tap -5 -5|3|6: tap -5 -5: off the 240 x 320 screen
tap 240 100|3|6: tap 240 100: off the 240 x 320 screen
tap 100 320|3|6: tap 100 320: off the 240 x 320 screen
pen down 120 160\npen move 239 160\npen move 240 160\npen up 120 160|3|8: pen move 240 160: off the 240 x 320 screen
pen down -1 0|3|6: pen down -1 0: off the 240 x 320 screen
pen down 120 160\npen up 120 400|3|7: pen up 120 400: off the 240 x 320 screen
tap 0 0\ntap 239 319\npen down 0 160\npen move 239 0\npen move 120 319\npen up 239 319|0|
fly away|2|6: unknown command fly
tap 10|2|6: tap needs X Y
serial feed COM1 missing.nmea|2|6: serial feed: cannot read
EOF
echo "output folder checks passed"
