#!/bin/sh
# The command-line habits every program shares, tried on each built program as a user would:
# --help prints the usage on standard output and exits 0, --version prints the program's name
# and the project's version, a wrong option is named on standard error with exit 2, and
# --opt=value does exactly what --opt value does. Every program that takes a device root takes
# $VELKO_ROOT without --root, and refuses a root at nothing alike.
set -u
dev=$1
bin=$2
version=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# program | arguments with one --opt=value (the same line with it split must do the same; none for
# a program whose options all are flags)
cases="velko|--scale=9
velko-area|--root=$dev --gu 45735368,13536388
velko-config|--root=$dev --device 2
velko-darc|--root=$dev --stream=$dir/none.bin
velko-darcsynth|--root=/nonexistent --seconds 1 --out=$dir/synth.bin
velko-darcview|--root=$dev --road=none
velko-dialog|--root=/nonexistent --dialog=none --script x --out $dir/frames
velko-drawcheck|--min-height=0 $dir/none.png
velko-gdidemo|--scale=9 $dir/demo.png
velko-gpsdecode|
velko-gpsmatch|--root=/nonexistent $dir/none.log
velko-gpsreader|--root=/nonexistent --mode=9
velko-gpsreplay|--rate=0 --pty $dir/none.log
velko-gpssynth|--points=1,1 --speed=0 --out $dir/synth.log
velko-mapshot|--root=/nonexistent --level=99 --out $dir/map.png
velko-mdcdump|--root=/nonexistent --max=3 none.mdc
velko-mkdevice|--network=nowhere --out $dir/device
velko-mrdump|--root=$dev/nowhere
velko-route|--root=$dev --net --from=45735368,13536388 --to 45807691,13542865
velko-search|--root=$dev versions --data=$dir/nowhere
velko-skinshot|--root=$dev --list --type=3000
velko-traffic|--root=/nonexistent --answer=maybe
velko-trafficd|--reply=bad
velko-transit|bus --host 127.0.0.1 --port=0 --from 1,1 --to 2,2
velko-transitd|--fault=nowhere
velko-uidemo|--scale=9"

seen=" "
while IFS='|' read -r name args; do
  prog=$bin/$name
  seen="$seen$name "
  if [ ! -x "$prog" ]; then
    fail "$name: not built in $bin"
    continue
  fi

  "$prog" --help > "$dir/out" 2> "$dir/err"
  rc=$?
  [ $rc = 0 ] || fail "$name --help: exit $rc, 0 expected"
  grep -q "^usage: $name " "$dir/out" || fail "$name --help: no usage on standard output"
  [ -s "$dir/err" ] && fail "$name --help: wrote on standard error"

  "$prog" --version > "$dir/out" 2> "$dir/err"
  rc=$?
  [ $rc = 0 ] || fail "$name --version: exit $rc, 0 expected"
  [ "$(cat "$dir/out")" = "$name $version" ] || fail "$name --version: '$(cat "$dir/out")', '$name $version' expected"

  "$prog" --no-such-option > "$dir/out" 2> "$dir/err"
  rc=$?
  [ $rc = 2 ] || fail "$name --no-such-option: exit $rc, 2 expected"
  head -1 "$dir/err" | grep -q -- "--no-such-option" || fail "$name --no-such-option: the option is not named"
  grep -q "^usage: $name " "$dir/err" || fail "$name --no-such-option: no usage on standard error"
  [ -s "$dir/out" ] && fail "$name --no-such-option: wrote on standard output"

  # shellcheck disable=SC2086
  split=$(printf '%s\n' $args | sed 's/^\(--[a-z-]*\)=\(.*\)$/\1\n\2/')
  [ -n "$args" ] || continue
  # shellcheck disable=SC2086
  (cd "$dir" && "$prog" $args > joined.out 2> joined.err; echo $? > joined.rc)
  rm -rf "$dir/device" "$dir/frames"
  saved_ifs=$IFS
  IFS='
'
  # shellcheck disable=SC2086
  set -- $split
  IFS=$saved_ifs
  (cd "$dir" && "$prog" "$@" > split.out 2> split.err; echo $? > split.rc)
  rm -rf "$dir/device" "$dir/frames"
  if grep -q -e "unknown option" -e "takes no value" -e "needs a value" "$dir/joined.err"; then
    fail "$name $args: the option was refused"
  fi
  # (timings aside)
  sed -i '/_ms=/d' "$dir/joined.out" "$dir/split.out"
  cmp -s "$dir/joined.out" "$dir/split.out" || fail "$name $args: standard output differs from the split form"
  cmp -s "$dir/joined.err" "$dir/split.err" || fail "$name $args: standard error differs from the split form"
  cmp -s "$dir/joined.rc" "$dir/split.rc" || fail "$name $args: exit differs from the split form"
done <<EOT
$cases
EOT

# A flag given a value is refused by name.
"$bin/velko-gpsdecode" --unit=yes x.log > "$dir/out" 2> "$dir/err"
rc=$?
[ $rc = 2 ] || fail "velko-gpsdecode --unit=yes: exit $rc, 2 expected"
head -1 "$dir/err" | grep -q -- "--unit takes no value" || fail "velko-gpsdecode --unit=yes: not said"
# An option missing its value is named.
"$bin/velko-route" --root > "$dir/out" 2> "$dir/err"
rc=$?
[ $rc = 2 ] || fail "velko-route --root: exit $rc, 2 expected"
head -1 "$dir/err" | grep -q -- "--root needs a value" || fail "velko-route --root: not said"
# A value that looks like an option is still the option's value.
"$bin/velko-route" --root "$dev" --net --from 45735368,13536388 --to=--help > "$dir/out" 2> "$dir/err"
rc=$?
[ $rc = 2 ] || fail "velko-route --to=--help: exit $rc, 2 expected"
grep -q "^usage:" "$dir/out" && fail "velko-route --to=--help: taken for --help"

# Every program in the folder is one of the table's.
for prog in "$bin"/*; do
  name=$(basename "$prog")
  case "$seen" in
    *" $name "*) ;;
    *) fail "$name: not in the table" ;;
  esac
done

# Every program that takes a device root takes $VELKO_ROOT where --root is not given: the same line
# with VELKO_ROOT=DIR does what it does with --root DIR (its output, errors and exit the same).
# program | arguments besides the root
roots="velko-area|203143,531663
velko-config|
velko-darc|--stream $dir/none.bin
velko-darcsynth|--seconds 1 --out $dir/synth.bin
velko-darcview|--road none
velko-dialog|--dialog volume --script $dir/none.script --out $dir/frames
velko-gpsmatch|$dir/none.log
velko-gpsreader|--port COM9: --seconds 1
velko-mapshot|--out $dir/map.png
velko-mdcdump|--max 2 NEIGH/LPG.MDC
velko-mrdump|--check
velko-route|--net --from 45735368,13536388 --to 45807691,13542865
velko-search|versions
velko-skinshot|--list"
while IFS='|' read -r name args; do
  # shellcheck disable=SC2086
  (cd "$dir" && env -u VELKO_ROOT "$bin/$name" --root "$dev" $args > given.out 2> given.err; echo $? > given.rc)
  rm -rf "$dir/frames" "$dir/synth.bin" "$dir/map.png"
  # shellcheck disable=SC2086
  (cd "$dir" && VELKO_ROOT=$dev "$bin/$name" $args > env.out 2> env.err; echo $? > env.rc)
  rm -rf "$dir/frames" "$dir/synth.bin" "$dir/map.png"
  sed -i '/_ms=/d' "$dir/given.out" "$dir/env.out"
  grep -q -e "--root DIR is missing" "$dir/env.err" && fail "$name $args with VELKO_ROOT: $(head -1 "$dir/env.err")"
  cmp -s "$dir/given.out" "$dir/env.out" && cmp -s "$dir/given.err" "$dir/env.err" &&
    cmp -s "$dir/given.rc" "$dir/env.rc" ||
    fail "$name $args: VELKO_ROOT=DIR does not do what --root DIR does (exit $(cat "$dir/env.rc"), $(cat "$dir/given.rc") with --root): $(head -2 "$dir/env.err")"
done <<EOT
$roots
EOT

# A root at nothing is refused alike by every program that takes one, given by --root DIR or by
# $VELKO_ROOT: exit 2 before any work, nothing on standard output, and the first line on standard
# error naming the root and why it is no device; taken from $VELKO_ROOT, it says so.
# program | arguments besides the root (inputs that are there, so that the root is what is refused)
printf '$GPGGA,0*00\n' > "$dir/one.nmea"
: > "$dir/one.bin"
printf 'wait 100\nquit\n' > "$dir/quit.script"
nothing=$dir/nothing
while IFS='|' read -r name args; do
  for how in given env; do
    # shellcheck disable=SC2086
    if [ $how = given ]; then
      (cd "$dir" && env -u VELKO_ROOT "$bin/$name" --root "$nothing" $args > at.out 2> at.err; echo $? > at.rc)
    else
      (cd "$dir" && VELKO_ROOT=$nothing "$bin/$name" $args > at.out 2> at.err; echo $? > at.rc)
    fi
    what="$name $args, the root at nothing ($how)"
    [ "$(cat "$dir/at.rc")" = 2 ] || fail "$what: exit $(cat "$dir/at.rc"), 2 expected: $(head -1 "$dir/at.err")"
    [ -s "$dir/at.out" ] && fail "$what: printed $(head -1 "$dir/at.out")"
    first=$(head -1 "$dir/at.err")
    case $first in
      "$name: the device root $nothing is not there"*) ;;
      *) fail "$what: not said: $first" ;;
    esac
    if [ $how = env ]; then
      case $first in
        *"the device is \$VELKO_ROOT ($nothing)"*) ;;
        *) fail "$what: \$VELKO_ROOT is not named: $first" ;;
      esac
    fi
    [ -e "$nothing" ] && fail "$what: made $nothing"
    ls "$dir" | grep -q '^[0-9][0-9]_' && fail "$what: drew $(ls "$dir" | grep '^[0-9][0-9]_' | head -1)"
    rm -rf "$dir/frames" "$dir/synth.bin" "$dir/map.png" "$dir/shots"
  done
done <<EOT
velko-area|203143,531663
velko-config|
velko-config|--set map_view_mode=0
velko-darc|--stream $dir/one.bin
velko-darcsynth|--seconds 1 --out $dir/synth.bin
velko-darcview|--road none
velko-dialog|--dialog volume --script $dir/quit.script --out $dir/frames
velko-gpsmatch|$dir/one.nmea
velko-gpsreader|--port COM9: --seconds 1
velko-gpsreplay|--port COM9: $dir/one.nmea
velko-mapshot|--out $dir/map.png
velko-mdcdump|--max 2 NEIGH/LPG.MDC
velko-mrdump|--check
velko-route|--net --from 45735368,13536388 --to 45807691,13542865
velko-search|versions
velko-search|--data /MapData versions
velko-skinshot|--list
velko-skinshot|--symbols --out $dir/map.png
velko-skinshot|--all --out $dir
velko-traffic|
EOT

[ $failures = 0 ] || exit 1
echo "command line habits: all programs pass"
