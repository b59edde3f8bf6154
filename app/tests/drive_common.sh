# Shared by the guided drive tests (sourced after `set -u` and the arguments are read): the
# scratch folder, the failure report, what the program said and the turn arrow at each prompt.
# The sourcing script sets `here` (its own folder), `dev`, `match` and `shot`, and writes the
# headless run to "$dir/out" (frames in "$dir/out/frames").
drive() { python3 "$here/drive_check.py" "$@"; }
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; cat "$dir/out/host.log" "$dir/out/msgbox.log" "$dir/err.txt" 2> /dev/null | tail -20; exit 1; }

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
