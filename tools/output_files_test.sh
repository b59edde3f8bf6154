#!/bin/sh
# Every tool that writes a file it was given replaces only a regular file: a device (here a link
# to /dev/null, as "--out /dev/null" would be), a pipe or a folder at the path is refused with a
# message naming it and exit 2, and stays what it was. A write that fails (a full disk, here the
# file-size limit) is said with a failing exit and leaves neither the file nor its temporary copy.
# A job that cannot be done is said, as is a script that cannot be used (its file and line).
set -u
dev=$1
synth=$2
mapshot=$3
drawcheck=$4
gdidemo=$5
skinshot=$6
darcsynth=$7
transit=$8
mkdevice=$9
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; cat "$dir/err.txt" 2> /dev/null; exit 1; }

"$gdidemo" --builtin-font "$dir/frame.png" 2> "$dir/err.txt" || fail "velko-gdidemo on a new file"
[ -f "$dir/frame.png" ] || fail "velko-gdidemo wrote no file"

# intact WHAT: the thing at $dir/WHAT is what the fixture made.
intact() {
  case $1 in
    null) [ -L "$dir/null" ] && [ "$(readlink "$dir/null")" = /dev/null ] && [ -c /dev/null ] ;;
    pipe) [ -p "$dir/pipe" ] ;;
    folder) [ -d "$dir/folder" ] && [ -z "$(ls -A "$dir/folder")" ] ;;
  esac
}
ln -s /dev/null "$dir/null"
mkfifo "$dir/pipe"
mkdir "$dir/folder"
for bad in null pipe folder; do
  out=$dir/$bad
  for tool in "$synth --points 300000,300000;300500,300000 --out $out" \
    "$mapshot --root $dev --builtin-font --out $out" \
    "$drawcheck --sheet $out $dir/frame.png" \
    "$gdidemo --builtin-font $out" \
    "$skinshot --root $dev --symbols --out $out" \
    "$skinshot --root $dev --image Logo\\Logo --out $out" \
    "$skinshot --main --root $dev --out $out" \
    "$darcsynth --root $dev --seconds 2 --out $out" \
    "$transit bus --host 127.0.0.1 --port 9 --from 1,1 --to 2,2 --save $out" \
    "$mkdevice --skin-captions $out"; do
    # The tool lines hold no spaces inside an argument, so word splitting gives the arguments.
    # shellcheck disable=SC2086
    timeout 60 $tool > /dev/null 2> "$dir/err.txt"
    code=$?
    [ $code = 2 ] || fail "$tool: exit $code, 2 expected"
    grep -q "$out" "$dir/err.txt" || fail "$tool: the message does not name $out"
    intact $bad || fail "$tool: $out was changed"
    [ -e "$out.tmp" ] && fail "$tool: left $out.tmp"
  done
done

# A write cut short by the file-size limit (standing in for a full disk): a failing exit, no
# summary of a log that was not written, and neither the log nor its temporary copy left.
(
  trap '' XFSZ
  ulimit -f 8
  "$synth" --points "300000,300000;310000,300000" --out "$dir/drive.nmea"
) > /dev/null 2> "$dir/err.txt"
code=$?
[ $code = 1 ] || fail "velko-gpssynth on a full disk: exit $code, 1 expected"
grep -q 'epochs' "$dir/err.txt" && fail "velko-gpssynth printed its summary after a failed write"
[ -e "$dir/drive.nmea" ] && fail "velko-gpssynth left a partial log"
[ -e "$dir/drive.nmea.tmp" ] && fail "velko-gpssynth left its temporary file"
# The same picture to a file over the limit: velko-gdidemo fails and leaves the old file whole.
cp "$dir/frame.png" "$dir/old.png"
(
  trap '' XFSZ
  ulimit -f 1
  "$gdidemo" --scale 4 --builtin-font "$dir/old.png"
) > /dev/null 2> "$dir/err.txt"
[ $? = 1 ] || fail "velko-gdidemo over the size limit did not fail"
cmp -s "$dir/old.png" "$dir/frame.png" || fail "velko-gdidemo changed the file it could not replace"
[ -e "$dir/old.png.tmp" ] && fail "velko-gdidemo left its temporary file"
# velko-gdidemo's and velko-skinshot's pictures and velko-drawcheck's sheet over the limit: exit 1,
# the file and the reason said on standard error, no file and no ".tmp" left.
for tool in "$gdidemo --scale 4 --builtin-font $dir/full.png" "$skinshot --root $dev --symbols --out $dir/full.png" \
  "$drawcheck --sheet $dir/full.png $dir/frame.png $dir/frame.png"; do
  (
    trap '' XFSZ
    ulimit -f 1
    # shellcheck disable=SC2086
    $tool
  ) > /dev/null 2> "$dir/err.txt"
  code=$?
  [ $code = 1 ] || fail "$tool over the size limit: exit $code, 1 expected"
  grep -qF "$dir/full.png: cannot be written (File too large)" "$dir/err.txt" || fail "$tool: the reason is not said"
  [ -e "$dir/full.png" ] || [ -e "$dir/full.png.tmp" ] && fail "$tool left its picture or its temporary file"
done
# A picture or sheet named in a folder that is not there is refused before anything is drawn, the
# folder named (exit 2).
for tool in "$gdidemo $dir/nodir/x.png" "$skinshot --root $dev --symbols --out $dir/nodir/x.png" \
  "$drawcheck --sheet $dir/nodir/x.png $dir/frame.png" "$synth --points 300000,300000;310000,300000 --out $dir/nodir/x.nmea"; do
  # shellcheck disable=SC2086
  $tool > /dev/null 2> "$dir/err.txt"
  code=$?
  [ $code = 2 ] || fail "$tool: exit $code, 2 expected"
  grep -qF ": there is no folder $dir/nodir" "$dir/err.txt" || fail "$tool: the folder is not named: $(cat "$dir/err.txt")"
done
# An image the skin archive does not hold: exit 1, said, nothing written.
"$skinshot" --root "$dev" --image 'Logo\NoSuch' --out "$dir/nosuch.png" > /dev/null 2> "$dir/err.txt"
code=$?
[ $code = 1 ] || fail "velko-skinshot --image of no such image: exit $code, 1 expected"
grep -qF "velko-skinshot: --image Logo\NoSuch: no image of that name in the skin archive" "$dir/err.txt" ||
  fail "velko-skinshot --image of no such image did not say so"
[ -e "$dir/nosuch.png" ] && fail "velko-skinshot wrote a picture of no image"
# A contact sheet larger than a bitmap can be (1000 frames: 16384 pixels a side at most, and 256 MB
# with 64 columns): refused before it is drawn, the limit named, exit 2, no file.
frames=
i=0
while [ $i -lt 1000 ]; do
  frames="$frames $dir/frame.png"
  i=$((i + 1))
done
for columns in 6 64; do
  # shellcheck disable=SC2086
  "$drawcheck" --sheet "$dir/sheet.png" --columns $columns $frames > /dev/null 2> "$dir/err.txt"
  code=$?
  [ $code = 2 ] || fail "a sheet of 1000 frames in $columns columns: exit $code, 2 expected"
  grep -q "velko-drawcheck: --sheet $dir/sheet.png: 1000 frames of .* in $columns columns make a sheet of .*; a sheet is at most 16384 pixels a side and 256 MB" \
    "$dir/err.txt" || fail "a sheet of 1000 frames in $columns columns: the limit is not said: $(cat "$dir/err.txt")"
  [ -e "$dir/sheet.png" ] && fail "a sheet over the limit was written"
done

# velko-skinshot's script modes write OUT/events.log through the same writer, once the script has
# been read: a script that cannot be used leaves an earlier log as it was, and a link at the name is
# replaced, never written through.
mkdir "$dir/run"
printf 'earlier\n' > "$dir/run/events.log"
printf 'tap 10 10\nfly away\n' > "$dir/broken.script"
for mode in "--main" "--screen NameSearch"; do
  # shellcheck disable=SC2086
  "$skinshot" --root "$dev" $mode --script "$dir/broken.script" --out "$dir/run" > /dev/null 2> "$dir/err.txt"
  code=$?
  [ $code = 2 ] || fail "velko-skinshot $mode with a broken script: exit $code, 2 expected"
  grep -qF "$dir/broken.script:2: unknown command fly" "$dir/err.txt" || fail "velko-skinshot $mode: the script's line is not said"
  [ "$(cat "$dir/run/events.log")" = earlier ] || fail "velko-skinshot $mode emptied events.log before its script ran"
done
printf 'the user file\n' > "$dir/victim"
rm "$dir/run/events.log"
ln -s "$dir/victim" "$dir/run/events.log"
"$skinshot" --root "$dev" --screen NameSearch --script "$(dirname "$0")/skinshot/tap.script" --out "$dir/run" \
  > /dev/null 2> "$dir/err.txt" || fail "velko-skinshot --script with a link at events.log"
[ "$(cat "$dir/victim")" = "the user file" ] || fail "velko-skinshot wrote events.log through a link"
[ ! -L "$dir/run/events.log" ] && grep -q '^closed ret=' "$dir/run/events.log" || fail "events.log is not the run's"
[ -e "$dir/run/events.log.tmp" ] && fail "velko-skinshot left events.log.tmp"
# A broadcast stream too short for the content asked of it is no result: its --seconds is refused
# (exit 2) and no file is written.
"$darcsynth" --root "$dev" --content --traffic 3=10 --out "$dir/content.bin" > /dev/null 2> "$dir/err.txt"
[ $? = 2 ] || fail "velko-darcsynth with more content than its stream carries was not refused with exit 2"
[ -e "$dir/content.bin" ] && fail "velko-darcsynth left the stream it failed to complete"
echo "output file checks passed"
