#!/bin/sh
# Wrong values and failed jobs, one table for every program: each row runs a program on the sample
# device (or a copy, where it would write) and holds its exit code and the words its first line on
# standard error must name. That line starts with the program's name. A refused command line (exit
# 2) does nothing and prints nothing on standard output: no value is taken as another.
set -u
dev=$1
bin=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cp -R "$dev" "$dir/dev"
printf '$GPGGA,0*00\n' > "$dir/log.nmea"
printf 'wait 100\nquit\n' > "$dir/quit.script"
config="$dir/dev/Storage Card/VelkoData/config.bin"
"$bin/velko-config" --root "$dir/dev" --set 0=1 > /dev/null || fail "velko-config could not save the settings"
cp "$config" "$dir/config.before"
city=203143,531663
hall=45763393,13506433

# program | exit | words the first line names, parted by ';' | arguments (word-split; no spaces inside)
cases="velko-area|2|--nearby fuel;C expected;0 to 9|--root $dev --nearby fuel --at $hall
velko-area|2|45735368,13536388;map units|--root $dev 45735368,13536388
velko-area|2|--at 203570,532144;network units|--root $dev --nearby 3 --at 203570,532144
velko-area|2|no map point|--root $dev --gu
velko-mapshot|2|--center 45735368,13536388;map units|--root $dev --center 45735368,13536388 --out $dir/m.png
velko-mapshot|2|--heading north;degrees|--root $dev --heading north --out $dir/m.png
velko-mapshot|2|--probe 240,10;240 x 320|--root $dev --probe 240,10 --out $dir/m.png
velko-mapshot|2|--time 2026-13-01T10:00;YYYY-MM-DDTHH:MM|--root $dev --time 2026-13-01T10:00 --out $dir/m.png
velko-gpssynth|2|--speed 0;km/h;0.1 to 400|--points $city;210000,540000 --speed 0 --out $dir/s.nmea
velko-gpssynth|2|--speed 60kmh;km/h|--points $city;210000,540000 --speed 60kmh --out $dir/s.nmea
velko-gpssynth|2|--noise -5;metres|--points $city;210000,540000 --noise -5 --out $dir/s.nmea
velko-gpssynth|2|--points $hall;map units|--points $hall --out $dir/s.nmea
velko-gpssynth|2|--route FILE or --points|--out $dir/s.nmea
velko-gdidemo|2|--scale 9;1 to 8|--scale 9 $dir/g.png
velko-darcsynth|2|--seconds 0;1 to 86400|--root $dev --seconds 0 --out $dir/d.bin
velko-darcsynth|2|--station 36:80:300;CODE:RATE:NETID|--root $dev --station 36:80:300 --out $dir/d.bin
velko-darcsynth|2|too short for the content|--root $dev --content --seconds 5 --out $dir/d.bin
velko|2|--scale 0;1 to 8|--root $dir/dev --scale 0
velko|2|--headless SCRIPT needs --out DIR|--root $dir/dev --headless $dir/quit.script
velko-config|2|--set map_view_mode=9;0 to 2|--root $dir/dev --set map_view_mode=9
velko-config|2|--device north;TYPE|--root $dir/dev --device north
velko-dialog|2|--set 0=x;KEY=VALUE|--root $dir/dev --dialog volume --set 0=x --script $dir/quit.script --out $dir/f
velko-dialog|2|--clock 25:00:00;HH:MM:SS|--root $dir/dev --dialog routeinfo --clock 25:00:00 --script $dir/quit.script --out $dir/f
velko-mkdevice|2|--network fixture:nope;fixture:NAME;tiny|--network fixture:nope --out $dir/new
velko-mkdevice|2|--seed -1;N expected|--seed -1 --out $dir/new
velko-mkdevice|2|--seed N changes only the national network;the fixture:tiny network takes no seed|--network fixture:tiny --seed 7 --out $dir/new
velko-mkdevice|2|--seed N changes only the national network;the sample network|--seed 7 --out $dir/new
velko-route|2|--kind 5;1 to 4|--root $dev --from $city --to 210000,540000 --kind 5
velko-route|2|--traffic 1=300;LINKINDEX=KMH|--root $dev --from $city --to 210000,540000 --traffic 1=300
velko-route|2|--from 45761782,13504989 lies off the map;--net takes network units|--root $dev --from 45761782,13504989 --to 210000,540000
velko-route|2|--via given 6 times;at most 5 waypoints|--root $dev --from $city --via $city --via $city --via $city --via $city --via $city --via $city --to 215625,523778
velko-route|1|waypoint 1 is the start's own place|--root $dev --from $city --via $city --to 215625,523778
velko-route|1|the goal is waypoint 1's own place|--root $dev --from $city --via 215625,523778 --to 215625,523778
velko-search|2|poi abc;N expected|--root $dev poi abc
velko-search|2|--lot is not for the category command|--root $dev category --lot 12
velko-search|2|--at 1,1;network units|--root $dev --ui nearby --at 1,1 --script $dir/quit.script --out $dir/f
velko-skinshot|2|--type 3002;3000|3001|--root $dev --message hi --type 3002 --script $dir/quit.script --out $dir/f
velko-skinshot|2|--probe 5;X,Y expected|--root $dev --screen x --probe 5 --out $dir/s.png
velko-gpsdecode|2|unexpected argument $dir/log.nmea|$dir/log.nmea $dir/log.nmea
velko-gpsmatch|2|--guide guides along --route FILE|--root $dev --guide $dir/log.nmea
velko-gpsmatch|2|--wav $dir/log.nmea;is not a folder|--root $dev --route $dir/none.vkp --guide --wav $dir/log.nmea $dir/log.nmea
velko-gpsreplay|2|--baud 1000;B expected|--port COM3: --baud 1000 $dir/log.nmea
velko-gpsreplay|2|--port COM0:;COMn:|--port COM0: $dir/log.nmea
velko-gpsreader|2|--mode 9;1 to 3|--root $dev --mode 9
velko-gpsreader|2|--com 3;N=PATH|--root $dev --com 3
velko-gpsreader|2|--port 99;COMn:;COM1: to COM99:|--root $dev --port 99
velko-gpsreader|2|--port COM;COMn:|--root $dev --port COM
velko-gpsreader|2|--baud 4;B expected;2400, 4800|--root $dev --baud 4
velko-gpsreader|2|--port 1: COMn: expected (a serial port's name, COM1: to COM99:)|--root $dev --port 1
velko-gpsreader|2|unknown option --speed|--root $dev --speed 3 --baud 4800
velko-darc|2|--weather 12,0;GROUP,DAY|--root $dev --stream $dir/log.nmea --weather 12,0
velko-darc|2|--com 1=$dir;is a folder, not a port|--root $dev --port COM1: --com 1=$dir --seconds 1
velko-darc|2|--com 1=$dir/log.nmea;is not a serial port|--root $dev --port COM1: --com 1=$dir/log.nmea --seconds 1
velko-darcview|2|--match 1;IDX1,IDX2|--root $dev --match 1 --script $dir/quit.script --out $dir/f
velko-mdcdump|2|--max many;N expected|--root $dev NEIGH/LPG.MDC --max many
velko-mrdump|2|--root DIR;a MAPDATA folder|--root $dev $dev
velko-drawcheck|2|--min-contrast 0.5;1 to 21|--min-contrast 0.5 $dir/none.png
velko-transit|2|--port 0;1 to 65535|bus --port 0 --from 1,1 --to 2,2
velko-transit|2|--from 0,5;X,Y expected|bus --port 9 --from 0,5 --to 2,2
velko-transitd|2|--fault nowhere;wrong-magic|--fault nowhere
velko-trafficd|2|--reply 1;0|ffffffff|fffffffe|--reply 1
velko-traffic|2|--answer maybe;yes|no|--root $dir/dev --answer maybe
velko-uidemo|2|--scale 9;1 to 8|--scale 9
velko-darcview|1|no link;nowhere|--root $dev --road nowhere
velko-darc|1|cannot open COM7:;$dir/none: No such file or directory|--root $dir/dev --port COM7: --com 7=$dir/none
velko-gpsreplay|1|cannot open COM7:;$dir/none: No such file or directory|--port COM7: --root $dev --com 7=$dir/none $dir/log.nmea
velko-search|1|--path: no entry 99 at level 0|--root $dev address --path 99
velko-search|1|nothing found: no name begins with \"없는이름\"|--root $dev name 없는이름
velko-search|1|nothing found: no detail record 100000|--root $dev poi 100000
velko-area|1|nothing found: the point lies in no district|--root $dev 100,100
velko-gpsdecode|1|$dev/device.ini holds no position record: not a receiver log|$dev/device.ini
velko-gpsmatch|1|$dev/device.ini holds no position record: not a receiver log|--root $dev $dev/device.ini
velko-darc|1|$dev/device.ini holds no packet of the receiver unit: not a receiver stream|--root $dir/dev --stream $dev/device.ini
velko-gpsmatch|1|$dev/device.ini holds no sound image: not a WAV file|--root $dev --voice $dev/device.ini
velko-gpsmatch|1|$dev/device.ini holds no route: not a route file|--root $dev --route $dev/device.ini $dir/log.nmea
velko-mapshot|1|$dev/device.ini holds no route: not a route file|--root $dev --route $dev/device.ini --out $dir/m.png
velko-route|1|$dev/device.ini holds no route: not a route file|--dump $dev/device.ini
velko-gpssynth|1|$dev/device.ini holds no route: not a route file|--route $dev/device.ini --out $dir/s.nmea
velko-dialog|2|--set levle=3;savedroutes reads no key levle;device, failwrites|--root $dir/dev --dialog savedroutes --set levle=3 --script $dir/quit.script --out $dir/f
velko-dialog|2|--set levle=3;recent reads no key levle;row, type, direct|--root $dir/dev --dialog recent --set levle=3 --script $dir/quit.script --out $dir/f
velko-dialog|2|--set tab=1;the page display reads no key tab;day, night|--root $dir/dev --page display --set tab=1 --script $dir/quit.script --out $dir/f
velko-dialog|2|--set steps=3;--steps|--root $dir/dev --dialog player --set steps=3 --script $dir/quit.script --out $dir/f
velko-gpsreplay|2|--com 7=$dir/log.nmea;is not a serial port|--port COM7: --root $dev --com 7=$dir/log.nmea $dir/log.nmea
velko-gpsreplay|2|--com 7=$dir;is a folder, not a port|--port COM7: --root $dev --com 7=$dir $dir/log.nmea
velko-transit|2|--from 45762670,13519224;map units, X 1 to 575999, Y 1 to 659999|bus --port 9 --from 45762670,13519224 --to 203378,532090
velko-transit|2|--to 203378,4294967295;X,Y expected|bus --port 9 --from 203378,532090 --to 203378,4294967295
velko-transit|2|--to 576000,532090;X,Y expected|subway --port 9 --from 203378,532090 --to 576000,532090
velko-mapshot|2|--time 2026-02-30T10:00;YYYY-MM-DDTHH:MM|--root $dev --time 2026-02-30T10:00 --out $dir/m.png
velko-mapshot|2|--time 2100-02-29T10:00;YYYY-MM-DDTHH:MM|--root $dev --time 2100-02-29T10:00 --out $dir/m.png
velko-mapshot|2|--out $dir/none/m.png;there is no folder $dir/none|--root $dev --out $dir/none/m.png
velko-config|2|--set nosuch=1: no setting is named or numbered nosuch;velko-config --list names every setting|--root $dir/dev --set nosuch=1
velko-config|2|--set 999=1: no setting is named or numbered 999;0 to 199|--root $dir/dev --set 999=1"

# Paths named on the command line that cannot be used (exit 2), said with what to do about them;
# no usage lines follow (the command line itself was right). Run in $dir, which is no device.
unusable="velko-route|2|no MapData folder on the device $dir;without --root DIR or \$VELKO_ROOT the device is the current folder;--root DIR or VELKO_ROOT=DIR|--from $city --to 210000,540000
velko-config|2|no MapData folder on the device $dir;without --root DIR or \$VELKO_ROOT the device is the current folder|
velko-gpsreader|2|no MapData folder on the device $dir;without --root DIR or \$VELKO_ROOT the device is the current folder|--seconds 1
velko-gpsreplay|2|no MapData folder on the device $dir;without --root DIR or \$VELKO_ROOT the device is the current folder|--port COM1: $dir/log.nmea
velko-skinshot|2|the device root $dir/none is not there|--root $dir/none --all --out $dir
velko-gdidemo|2|$dir/none/g.png: there is no folder $dir/none|$dir/none/g.png
velko-gpssynth|2|$dir/none/s.nmea: there is no folder $dir/none|--points $city;210000,540000 --out $dir/none/s.nmea
velko-mapshot|2|--route $dir/log.nmea: not a file under the device root $dev|--root $dev --route $dir/log.nmea --out $dir/m.png
velko-mkdevice|2|--voice-cache $dir/log.nmea: is a file, not a folder;VELKO_VOICE_CACHE=DIR|--voice-cache $dir/log.nmea --out $dir/new
velko|2|--root $dev/device.ini: is a file, not a folder;the device root is the folder that holds it, $dev|--root $dev/device.ini --headless $dir/quit.script --out $dir/f
velko|2|--root $dev/device.ini/x: lies under a file, where no folder can be|--root $dev/device.ini/x --headless $dir/quit.script --out $dir/f
velko-config|2|the device root $dev/device.ini is a file, not a folder|--root $dev/device.ini
velko-mrdump|2|$dir holds no road network (no MRData folder): not a map data folder|--check $dir"

run_case() {
  name=$1 code=$2 words=$3 args=$4 usage=$5
  # The choices a form names hold '|': the exit code and words are the fields before the arguments.
  case $args in *'|'*) words="$words|${args%|*}"; args=${args##*|} ;; esac
  # shellcheck disable=SC2086
  (cd "$dir" && timeout 120 "$bin/$name" $args > "$dir/out" 2> "$dir/err")
  rc=$?
  what="$name $args"
  [ "$rc" = "$code" ] || fail "$what: exit $rc, $code expected"
  first=$(head -1 "$dir/err")
  case $first in
    "$name: "*) ;;
    *) fail "$what: the first line on standard error does not start with '$name: ': $first" ;;
  esac
  saved_ifs=$IFS
  IFS=';'
  for word in $words; do
    case $first in
      *"$word"*) ;;
      *) fail "$what: '$word' is not named: $first" ;;
    esac
  done
  IFS=$saved_ifs
  if [ "$code" = 2 ]; then
    [ -s "$dir/out" ] && fail "$what: a refused command line printed: $(head -1 "$dir/out")"
    if [ "$usage" = 1 ]; then
      grep -q "^usage: $name " "$dir/err" || fail "$what: no usage lines after the refusal"
    fi
  fi
}
while IFS='|' read -r name code words args; do
  run_case "$name" "$code" "$words" "$args" 1
done <<EOT
$cases
EOT
unset VELKO_ROOT
while IFS='|' read -r name code words args; do
  run_case "$name" "$code" "$words" "$args" 0
done <<EOT
$unusable
EOT

# An empty name is a query the name search does not take (code 0), said as nothing found.
"$bin/velko-search" --root "$dev" name '' > "$dir/out" 2> "$dir/err"
rc=$?
[ $rc = 1 ] && grep -qx 'query= mode=prefix code=0 count=0' "$dir/out" &&
  grep -qx 'velko-search: nothing found: the name search does not take "" (empty, or with a bare consonant)' "$dir/err" ||
  fail "velko-search name '': exit $rc: $(cat "$dir/out" "$dir/err")"
# An empty word is shown as one where it is refused.
"$bin/velko-search" --root "$dev" '' > "$dir/out" 2> "$dir/err"
[ $? = 2 ] && head -1 "$dir/err" | grep -q '^velko-search: unknown command "" ' || fail "velko-search '': $(head -1 "$dir/err")"
"$bin/velko-gpsdecode" '' > "$dir/out" 2> "$dir/err"
[ $? = 2 ] && head -1 "$dir/err" | grep -qx 'velko-gpsdecode: "": LOG expected' || fail "velko-gpsdecode '': $(head -1 "$dir/err")"
# A voice cache named by the environment that is no folder is refused as --voice-cache is, and a
# root that is a device's settings file is not a folder velko-mkdevice could make.
VELKO_VOICE_CACHE=$dir/log.nmea "$bin/velko-mkdevice" --out "$dir/new" > "$dir/out" 2> "$dir/err"
[ $? = 2 ] && grep -q "^velko-mkdevice: VELKO_VOICE_CACHE=$dir/log.nmea: is a file, not a folder" "$dir/err" ||
  fail "VELKO_VOICE_CACHE naming a file: $(cat "$dir/err")"
for root in "$dev/device.ini" "$dev/device.ini/x"; do
  "$bin/velko" --root "$root" --headless "$dir/quit.script" --out "$dir/f" 2> "$dir/err"
  grep -q 'velko-mkdevice' "$dir/err" && fail "velko --root $root advises velko-mkdevice: $(cat "$dir/err")"
done

# Nothing refused was written: the settings file as it was, no device, picture or log made.
cmp -s "$config" "$dir/config.before" || fail "a refused velko-config or velko-dialog changed the settings"
for made in new m.png s.nmea g.png d.bin s.png f; do
  [ -e "$dir/$made" ] && fail "a refused command line made $made"
done

[ $failures = 0 ] || exit 1
echo "every wrong value refused by name"
