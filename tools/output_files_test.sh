#!/bin/sh
# Every tool that writes a file it was given replaces only a regular file: a device (here a link
# to /dev/null, as "--out /dev/null" would be), a pipe or a folder at the path is refused with a
# message naming it and exit 2, and stays what it was. A write that fails (a full disk, here the
# file-size limit) is said with a failing exit and leaves neither the file nor its temporary copy.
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
# A broadcast stream too short for the content asked of it is no result: exit 1 and no file.
"$darcsynth" --root "$dev" --content --traffic 3=10 --out "$dir/content.bin" > /dev/null 2> "$dir/err.txt"
[ $? = 1 ] || fail "velko-darcsynth with more content than its stream carries did not fail"
[ -e "$dir/content.bin" ] && fail "velko-darcsynth left the stream it failed to complete"
echo "output file checks passed"
