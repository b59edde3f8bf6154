#!/bin/sh
# velko-drawcheck takes its inputs as the tools' input rules say: a list, frame or draw log that
# is not a regular file under its limit (a pipe, /dev/zero, a folder) is refused with a message
# naming it and exit 2 at once, and a number option takes only a whole number in its range.
set -u
check=$1
gdidemo=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; cat "$dir/err.txt" 2> /dev/null; exit 1; }
VELKO_DRAWLOG=1 "$gdidemo" --builtin-font "$dir/frame.png" 2> "$dir/err.txt" || fail "velko-gdidemo"
[ -s "$dir/frame.draw.txt" ] || fail "no draw log beside the frame"
mkfifo "$dir/pipe"
mkdir "$dir/folder"
ln -s /dev/zero "$dir/zero"
# expect WHAT ARGS...: exit 2 within 30 seconds and a message naming WHAT.
expect() {
  what=$1
  shift
  timeout 30 "$check" "$@" > /dev/null 2> "$dir/err.txt"
  code=$?
  [ $code = 2 ] || fail "velko-drawcheck $*: exit $code, 2 expected"
  grep -q -- "$what" "$dir/err.txt" || fail "velko-drawcheck $*: the message does not name $what"
}
for bad in pipe folder zero; do
  for option in --captions --labels --allow; do
    expect "$dir/$bad" $option "$dir/$bad" "$dir/frame.png"
  done
done
# A frame that is a pipe, a frame that is /dev/zero, and a draw log that is /dev/zero or a pipe.
cp "$dir/frame.png" "$dir/piped.png"
mkfifo "$dir/piped.draw.txt"
cp "$dir/frame.png" "$dir/endless.png"
ln -s /dev/zero "$dir/endless.draw.txt"
expect "$dir/pipe" "$dir/pipe"
expect "$dir/zero" "$dir/zero"
expect "$dir/piped.draw.txt" "$dir/piped.png"
expect "$dir/endless.draw.txt" "$dir/endless.png"
expect "$dir/pipe" --sheet "$dir/sheet.png" "$dir/pipe"
# Numbers: whole, in range, read whole.
for c in "--columns 2147483647" "--columns 0" "--columns 65" "--columns 2x" "--min-height 1e9" \
  "--min-height 0" "--min-height 321" "--min-height 9999999999"; do
  set -- $c
  expect "$1 $2" "$1" "$2" "$dir/frame.png"
done
# The same frame with sound inputs still checks (a missing draw log is a finding, not a refusal).
printf '# nothing\n' > "$dir/labels.txt"
timeout 30 "$check" --min-height 8 --labels "$dir/labels.txt" "$dir/frame.png" > /dev/null 2> "$dir/err.txt"
[ $? -le 1 ] || fail "a sound check did not run"
cp "$dir/frame.png" "$dir/nolog.png"
timeout 30 "$check" "$dir/nolog.png" > "$dir/out.txt" 2> "$dir/err.txt"
[ $? -le 1 ] || fail "a frame without its draw log was refused"
grep -q "no draw log" "$dir/out.txt" "$dir/err.txt" || fail "the missing draw log is not named"
timeout 30 "$check" --sheet "$dir/sheet.png" --columns 64 "$dir/frame.png" > /dev/null 2> "$dir/err.txt" ||
  fail "a sheet of 64 columns"
echo "drawcheck input checks passed"
