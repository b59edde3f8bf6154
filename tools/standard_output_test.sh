#!/bin/sh
# What a program prints reaches its standard output, or the program says it did not: each program
# of bin/ runs a job of its own (a job that needs a server, a port or a display runs --version) once
# into a file, where it prints and exits 0, and once into a full file system (/dev/full: every
# write fails with ENOSPC), where it exits 1 and says on standard error, led by its name, that its
# standard output could not be written and why. A job that prints nothing on standard output is
# not failed by a full one. The table holds every program, and every program is in the table.
#   standard_output_test.sh DEVICE BIN
set -u
dev=$1
bin=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ -c /dev/full ] || { echo "FAIL: no /dev/full"; exit 1; }

# The inputs some jobs read: a receiver log, a broadcast stream, a script; a copy of the device for
# the jobs that write into one.
cp -R "$dev" "$dir/dev"
"$bin/velko-gpssynth" --points '203143,531663;205000,533000' --out "$dir/line.nmea" 2> /dev/null ||
  fail "velko-gpssynth could not write the log the others read"
"$bin/velko-darcsynth" --root "$dev" --seconds 2 --out "$dir/darc.bin" > /dev/null ||
  fail "velko-darcsynth could not write the stream velko-darc reads"
printf 'wait 200\nquit\n' > "$dir/quit.script"
# A drive long enough that its decoded lines fill a pipe many times over.
"$bin/velko-gpssynth" --points '203143,531663;215625,523778' --out "$dir/long.nmea" 2> /dev/null ||
  fail "velko-gpssynth could not write the long log"

# program | prints (1: it prints on standard output, 0: nothing) | arguments, run in $dir (one word
# a field; none holds a space)
cases="velko|1|--version
velko-area|1|--root $dev --gu 203143,531663
velko-config|1|--root $dev
velko-darc|1|--root $dir/dev --stream $dir/darc.bin
velko-darcsynth|1|--root $dev --seconds 1 --out $dir/again.bin
velko-darcview|1|--root $dev --road 누리고속도로
velko-dialog|1|--root $dir/dev --dialog volume --script $dir/quit.script --out $dir/frames
velko-drawcheck|1|--version
velko-gdidemo|1|$dir/demo.png
velko-gpsdecode|1|$dir/line.nmea
velko-gpsmatch|1|--root $dev $dir/line.nmea
velko-gpsreader|1|--version
velko-gpsreplay|1|--version
velko-gpssynth|0|--points 203143,531663;204000,532000 --out $dir/quiet.nmea
velko-mapshot|1|--root $dev --level 9 --out $dir/map.png
velko-mdcdump|1|--root $dev NEIGH/LPG.MDC --max 3
velko-mkdevice|1|--network fixture:tiny --out $dir/tiny
velko-mrdump|1|--root $dev
velko-route|1|--root $dev --net --from 45735368,13536388 --to 45807691,13542865
velko-search|1|--root $dev name 가람
velko-skinshot|1|--root $dev --list
velko-traffic|1|--version
velko-trafficd|1|--version
velko-transit|1|--version
velko-transitd|1|--bus-port 0 --subway-port 0 --seconds 1
velko-uidemo|1|--version"

seen=" "
while IFS='|' read -r name prints args; do
  seen="$seen$name "
  prog=$bin/$name
  [ -x "$prog" ] || { fail "$name: not built in $bin"; continue; }
  # shellcheck disable=SC2086
  (cd "$dir" && "$prog" $args > "$dir/out" 2> "$dir/err" < /dev/null)
  rc=$?
  rm -rf "$dir/tiny" "$dir/frames"
  if [ $rc != 0 ]; then
    fail "$name $args: exit $rc into a file, 0 expected: $(head -3 "$dir/err")"
    continue
  fi
  if [ "$prints" = 1 ] && [ ! -s "$dir/out" ]; then
    fail "$name $args: printed nothing"
    continue
  fi
  # shellcheck disable=SC2086
  (cd "$dir" && "$prog" $args > /dev/full 2> "$dir/err" < /dev/null)
  rc=$?
  rm -rf "$dir/tiny" "$dir/frames"
  if [ "$prints" = 0 ]; then
    [ $rc = 0 ] || fail "$name $args: exit $rc with nothing to print into /dev/full, 0 expected"
    continue
  fi
  [ $rc = 1 ] || fail "$name $args: exit $rc into /dev/full, 1 expected"
  reason="No space left on device"
  grep -qx "$name: standard output could not be written: $reason" "$dir/err" ||
    fail "$name $args: not said on standard error: $(head -3 "$dir/err")"
done << EOT
$cases
EOT

for prog in "$bin"/*; do
  name=$(basename "$prog")
  case "$seen" in
    *" $name "*) ;;
    *) fail "$name: not in the table" ;;
  esac
done

# A job that fails keeps its own exit code, and the output's failure is said as well.
"$bin/velko-route" --root "$dev" --net --from 45735368,13536388 --to 45000001,11910001 > /dev/full 2> "$dir/err"
rc=$?
[ $rc = 1 ] || fail "velko-route with no route into /dev/full: exit $rc, 1 expected"
grep -q "^velko-route: standard output could not be written: " "$dir/err" || fail "velko-route with no route: not said"
# A closed standard output takes nothing: said when something was printed, nothing when not.
"$bin/velko-route" --version >&- 2> "$dir/err"
rc=$?
[ $rc = 1 ] && grep -q "^velko-route: standard output could not be written: Bad file descriptor" "$dir/err" ||
  fail "velko-route --version into a closed output: exit $rc, $(cat "$dir/err")"
"$bin/velko-gpssynth" --points '203143,531663;204000,532000' --out "$dir/closed.nmea" >&- 2> "$dir/err"
rc=$?
[ $rc = 0 ] && ! grep -q "standard output" "$dir/err" || fail "velko-gpssynth into a closed output: exit $rc, $(cat "$dir/err")"

# Programs that keep running (servers, a replay whose pseudo-terminal path its caller waits for, a
# reader of live ports) end on a standard output that fails, at once, with exit 1 and the reason,
# rather than serving on for nobody (timeout's 124: it kept running).
printf '$GPGGA,0*00\n' > "$dir/one.nmea"
# program | arguments (word-split)
while IFS='|' read -r name args; do
  # shellcheck disable=SC2086
  (cd "$dir" && timeout 30 "$bin/$name" $args > /dev/full 2> "$dir/err" < /dev/null)
  rc=$?
  [ $rc = 1 ] || fail "$name $args into /dev/full: exit $rc, 1 expected"
  grep -qx "$name: standard output could not be written: No space left on device" "$dir/err" ||
    fail "$name $args into /dev/full: not said: $(head -3 "$dir/err")"
done << EOT
velko-gpsreplay|--pty --loop --link $dir/gps $dir/line.nmea
velko-trafficd|--port 0 --sample
velko-transitd|--bus-port 0 --subway-port 0
velko-darcsynth|--root $dev --serve --seconds 60
velko-gpsreader|--root $dev --seconds 60
EOT
[ -e "$dir/gps" ] || [ -L "$dir/gps" ] && fail "velko-gpsreplay left its link to a replay that did not run"
# A standard output closed by the caller (>&-) takes nothing either: no file the program opens takes
# its place (the replay's pseudo-terminal would take its path and the replay run on for nobody). The
# replay ends at once, as into a full output.
timeout 30 "$bin/velko-gpsreplay" --pty --loop --link "$dir/gps" "$dir/line.nmea" >&- 2> "$dir/err" < /dev/null
rc=$?
[ $rc = 1 ] || fail "velko-gpsreplay --pty into a closed output: exit $rc, 1 expected"
grep -qx "velko-gpsreplay: standard output could not be written: Bad file descriptor" "$dir/err" ||
  fail "velko-gpsreplay --pty into a closed output: not said: $(head -3 "$dir/err")"
[ -e "$dir/gps" ] || [ -L "$dir/gps" ] && fail "velko-gpsreplay left its link to a replay into a closed output"

# A pipe whose reader has gone (| head) ends the program writing into it by SIGPIPE, without a
# word, as it ends other Unix tools: exit status 141 (128 + 13) in the shell.
while IFS='|' read -r name args; do
  # shellcheck disable=SC2086
  { "$bin/$name" $args 2> "$dir/err"; echo $? > "$dir/rc"; } | head -1 > /dev/null
  rc=$(cat "$dir/rc")
  [ "$rc" = 141 ] || fail "$name $args into a pipe closed early: exit $rc, 141 (SIGPIPE) expected"
  [ -s "$dir/err" ] && fail "$name $args into a pipe closed early said: $(head -2 "$dir/err")"
done << EOT
velko-mrdump|--root $dev
velko-gpsdecode|$dir/long.nmea
velko-gpsmatch|--root $dev $dir/long.nmea
EOT

[ $failures = 0 ] || exit 1
echo "standard output: every program says when it cannot be written"
