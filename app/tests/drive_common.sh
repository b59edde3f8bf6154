# Shared by the guided drive tests (sourced after `set -u` and the arguments are read): the
# scratch folder, the failure report, what the program said and the turn arrow at each prompt.
# The sourcing script sets `here` (its own folder), `dev`, `match` and `shot`, and writes the
# headless run to "$dir/out" (frames in "$dir/out/frames").
drive() { python3 "$here/drive_check.py" "$@"; }
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; cat "$dir/out/host.log" "$dir/out/msgbox.log" "$dir/err.txt" 2> /dev/null | tail -20; exit 1; }

# A receiver log cut into a file a fix in "$dir/fix" (0001.nmea on), each from its GGA sentence.
split_fixes() {
  mkdir "$dir/fix"
  awk -v out="$dir/fix" '/^\$GPGGA/ { n++ } { print > sprintf("%s/%04d.nmea", out, n) }' "$1"
}

# The script's lines that feed the fixes of "$dir/fix" into COM1, one a second, with the frame
# f(1000 + N) after every EVERY-th fix N: feed_fixes EVERY.
feed_fixes() {
  n=0
  for fix in $(ls "$dir/fix"); do
    n=$((n + 1))
    echo "serial feed COM1 fix/$fix"
    echo "wait 1000"
    if [ $((n % $1)) = 0 ]; then echo "snapshot f$((1000 + n))"; fi
  done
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
