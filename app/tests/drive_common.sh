# Shared by the guided drive tests (sourced after `set -u` and the arguments are read): the
# scratch folder, the failure report, what the program said and the turn arrow at each prompt.
# The sourcing script sets `here` (its own folder), `dev`, and where it uses them `route`, `velko`,
# `match` and `shot`, and writes the headless run to "$dir/out" (frames in "$dir/out/frames").
drive() { python3 "$here/drive_check.py" "$@"; }
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; cat "$dir/out/host.log" "$dir/out/msgbox.log" "$dir/err.txt" 2> /dev/null | tail -20; exit 1; }

# The route velko-route plans with ARGUMENT... (--from, --via, --to: network points) on a copy of
# the sample device, "$dir/plan", and saves as NAME: its report in "$dir/planned.txt", the file it
# saved in `saved`.
#   plan_route NAME ARGUMENT...
plan_route() {
  name=$1
  shift
  [ -d "$dir/plan" ] || cp -r "$dev" "$dir/plan" || fail "copy the sample device"
  "$route" --root "$dir/plan" --net "$@" --save "$name" > "$dir/planned.txt" 2> /dev/null || fail "velko-route"
  saved=$(sed -n 's/^saved="\(.*\)"$/\1/p' "$dir/planned.txt")
  [ -f "$saved" ] || fail "velko-route saved no route: $(tail -2 "$dir/planned.txt")"
}

# A copy of the sample device, "$dir/dev", that starts with the route ROUTE (its RouteTbl.bin).
#   device_with_route ROUTE
device_with_route() {
  cp -r "$dev" "$dir/dev" || fail "copy the sample device"
  cp "$1" "$dir/dev/My Documents/Velko/RouteTbl.bin" || fail "the route table"
}

# The fixes of a receiver log one file a fix, "$dir/fix/0001.nmea" on (a $GPGGA begins each):
# all of them, or the first LAST.
#   split_fixes LOG [LAST]
split_fixes() {
  rm -rf "$dir/fix"
  mkdir "$dir/fix"
  awk -v out="$dir/fix" -v last="${2:-0}" \
    '/^\$GPGGA/ { n++ } last == 0 || n <= last { print > sprintf("%s/%04d.nmea", out, n) }' "$1"
}

# The headless script of a drive, "$dir/drive.script": the program's clock at HH:MM on 2024-06-15,
# the start-up warning closed, a frame "first", then the fixes of "$dir/fix" fed into COM1 a
# second apart with a frame "f1NNN" after every EVERY-th (NNN its number), then five seconds for
# the prompts left to play out.
#   drive_script HH:MM EVERY
drive_script() {
  {
    echo "clock 2024-06-15 $1"
    echo "wait 500"
    echo "tap 144 249" # the start-up warning's "확인"
    echo "wait 200"
    echo "snapshot first"
    n=0
    for fix in $(ls "$dir/fix"); do
      n=$((n + 1))
      echo "serial feed COM1 fix/$fix"
      echo "wait 1000"
      [ $((n % $2)) != 0 ] || echo "snapshot f$((1000 + n))"
    done
    echo "wait 5000"
    echo "quit"
  } > "$dir/drive.script"
}

# LINE... put into "$dir/drive.script" just before its line BEFORE (such as a frame's "snapshot
# f1040", or the next fix's "serial feed COM1 fix/0041.nmea").
#   script_before BEFORE LINE...
script_before() {
  at=$1
  shift
  printf '%s\n' "$@" > "$dir/added.txt"
  awk -v at="$at" -v added="$dir/added.txt" '$0 == at && !done { while ((getline line < added) > 0) print line; done = 1 }
    { print } END { exit !done }' "$dir/drive.script" > "$dir/with.script" || fail "the drive's script has no line '$at'"
  mv "$dir/with.script" "$dir/drive.script"
}

# The drive: velko headless on "$dir/dev" with "$dir/drive.script", its frames with their draw
# logs in "$f" ("$dir/out/frames"), the last of them FRAME.
#   run_drive FRAME
run_drive() {
  VELKO_DRAWLOG=1 "$velko" --root "$dir/dev" --headless "$dir/drive.script" --out "$dir/out" --builtin-font 2> "$dir/err.txt" ||
    fail "velko ended with $?"
  f=$dir/out/frames
  [ -f "$f/$1.png" ] || fail "not every frame was taken"
}

# What was said: the time of each sound (ms) and its clips, "TIME CLIP,CLIP,..." a line, in
# "$dir/said.txt", from the device's own voice table (every sound must be one it knows).
what_was_said() {
  "$match" --root "$dir/dev" --voice "$dir/out"/sounds/*.wav > "$dir/voice.txt" || fail "velko-gpsmatch --voice"
  [ "$(wc -l < "$dir/voice.txt")" = "$(wc -l < "$dir/out/sounds.log")" ] || fail "a sound without its image"
  paste -d' ' "$dir/out/sounds.log" "$dir/voice.txt" |
    sed -n 's/^\([0-9]*\)\t.* clips=\([^ ]*\) .*/\1 \2/p' > "$dir/said.txt"
}

# The turn arrow at each manoeuvre prompt against the prompt's words, read with the skin's own
# pictures of one kind (2D flat, 3D bird's-eye: the other kind would be the wrong picture) found
# in the frames f1*.png; "$dir/arrows.txt" gets a line a prompt.
arrows_at_prompts() {
  mkdir "$dir/arrows"
  drive pictures "$shot" "$dev" "$dir/arrows" > "$dir/pictures.txt" || fail "the skin's turn arrows"
  grep -F "/$1_" "$dir/pictures.txt" > "$dir/kind.txt"
  # The frames, "TIME FRAME" a line (the snapshots' times from the host's log).
  grep -F 'snapshot' "$dir/out/host.log" | grep '/f1[0-9]*\.png' | cut -f1 > "$dir/times.txt"
  ls "$dir/out/frames"/f1*.png | sort | paste -d' ' "$dir/times.txt" - > "$dir/shots.txt"
  # shellcheck disable=SC2046
  drive arrows "$dir/said.txt" "$dir/shots.txt" $(cat "$dir/kind.txt") > "$dir/arrows.txt" ||
    fail "the turn arrow against the prompts: $(grep -v ' ok$' "$dir/arrows.txt" | tr '\n' ';')"
}
