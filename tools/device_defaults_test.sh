#!/bin/sh
# A tool's defaults are the device's where the device says them: the device type of the model its
# device.ini's oem= names, the GPS port, its speed and the receiver mode, the route kind, the datum
# shift and the main screen's starting menu from its settings. Each case runs a tool on a copy of
# the sample device changed as a user (or the device's maker) would change it, and holds what the
# tool prints without the option against what the device says, worked out from the models' table
# and the settings, or against the same tool given the device's value by its option.
#   device_defaults_test.sh DEVICE BIN
set -u
dev=$1
bin=$2
dir=$(mktemp -d)
players=
trap 'for p in $players; do kill "$p" 2> /dev/null; done; rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# device NAME [LINE...]: a copy of the sample device as DIR/NAME (its files linked, so that a tool's
# save replaces a link and leaves the sample alone), its oem= line replaced by the lines given.
device() {
  name=$1
  shift
  cp -rs "$(cd "$dev" && pwd)" "$dir/$name"
  rm "$dir/$name/device.ini"
  grep -v '^oem=' "$dev/device.ini" > "$dir/$name/device.ini"
  for line in "$@"; do echo "$line" >> "$dir/$name/device.ini"; done
}
# line FILE KEY: the first line of FILE that starts with KEY.
line() { grep -m1 "^$2" "$1"; }
printf 'wait 300\nquit\n' > "$dir/quit.script"

# ---- The device type of the model: velko-config's recent destinations are those the program's
# recent-destinations dialog shows. The sample's model (hp iPAQ h2200, type 14) keeps them in
# \My Documents\Velko\DestPosition (the sample holds four there); a CB-100 (type 7) on the card,
# in Storage Card\VelkoData\DestPosition (none there); an unknown model is type 10, as the sample.
for model in "hp iPAQ h2200|\\My Documents\\Velko\\DestPosition loaded=1 count=4|4" \
             "CB-100|Storage Card\\VelkoData\\DestPosition loaded=0 count=0|0" \
             "Nobody's Pad|\\My Documents\\Velko\\DestPosition loaded=1 count=4|4"; do
  oem=${model%%|*}
  rest=${model#*|}
  want=${rest%|*}
  rows=${rest#*|}
  rm -rf "$dir/d"
  device d "oem=$oem"
  "$bin/velko-config" --root "$dir/d" > "$dir/out" 2> "$dir/err" || fail "velko-config on $oem: $(cat "$dir/err")"
  [ "$(line "$dir/out" recent=)" = "recent=$want" ] || fail "velko-config on $oem: $(line "$dir/out" recent=), recent=$want expected"
  "$bin/velko-dialog" --root "$dir/d" --dialog recent --script "$dir/quit.script" --out "$dir/frames" > "$dir/out" 2> "$dir/err" ||
    fail "velko-dialog recent on $oem: $(cat "$dir/err")"
  grep -qx "count.recent=$rows" "$dir/out" || fail "velko-dialog recent on $oem: $(grep '^count' "$dir/out"), $rows rows expected"
done
# --device names another type: the sample's list read as a CB-100's.
rm -rf "$dir/d"
device d "oem=hp iPAQ h2200"
"$bin/velko-config" --root "$dir/d" --device 7 > "$dir/out" 2> "$dir/err"
[ "$(line "$dir/out" recent=)" = "recent=Storage Card\\VelkoData\\DestPosition loaded=0 count=0" ] ||
  fail "velko-config --device 7: $(line "$dir/out" recent=)"

# ---- velko-traffic dials the entries of the device's type: an LG-SC8000 (type 22) its own entry,
# the sample's model (type 14) its carrier's (setting mobile_carrier 0: 011). Nothing serves the
# port named: the download fails after the dial.
for model in "LG-SC8000|SK telecom wendlecar" "hp iPAQ h2200|011 wendlecar"; do
  oem=${model%%|*}
  rm -rf "$dir/d"
  device d "oem=$oem" network=dial dialup=ok
  sed -i 's/^trafficserver=.*/trafficserver=127.0.0.1:1/' "$dir/d/device.ini"
  timeout 60 "$bin/velko-traffic" --root "$dir/d" > "$dir/out" 2> /dev/null
  [ "$(line "$dir/out" dial=)" = "dial=${model#*|}" ] || fail "velko-traffic on $oem: $(line "$dir/out" dial=)"
done

# ---- The GPS port, its speed and the receiver mode: the settings' (gps_port is the COM number - 1,
# gps_speed a code: 0 2400, 1 4800, 2 9600, 4 38400), whose defaults the model chooses where the
# device holds no settings file (a FUJITSU Pocket LOOX, type 16: COM5 at 38400). The receiver mode
# is 2 without the broadcast receiver, 1 with it alone, 3 with a separate GPS receiver beside it
# (mode 1 listens on no GPS port).
# case: oem | settings changed (N=V ...) | settings file kept (1) or removed (0) | listen line
for c in "hp iPAQ h2200||1|listen port=COM1: path=DEV/dev/COM1 baud=4800 mode=2" \
         "FUJITSU Pocket LOOX||0|listen port=COM5: path=DEV/dev/COM5 baud=38400 mode=2" \
         "hp iPAQ h2200|gps_port=2 gps_speed=2|1|listen port=COM3: path=DEV/dev/COM3 baud=9600 mode=2" \
         "hp iPAQ h2200|broadcast_receiver=1 separate_gps=1|1|listen port=COM1: path=DEV/dev/COM1 baud=4800 mode=3" \
         "hp iPAQ h2200|broadcast_receiver=1|1|"; do
  oem=${c%%|*}
  rest=${c#*|}
  sets=${rest%%|*}
  rest=${rest#*|}
  keep=${rest%%|*}
  want=${rest#*|}
  rm -rf "$dir/d"
  device d "oem=$oem"
  [ "$keep" = 1 ] || rm -f "$dir/d/Storage Card/VelkoData/config.bin" "$dir/d/My Documents/VelkoData/config.bin"
  for s in $sets; do "$bin/velko-config" --root "$dir/d" --set "$s" > /dev/null || fail "velko-config --set $s"; done
  timeout 60 "$bin/velko-gpsreader" --root "$dir/d" --seconds 1 > "$dir/out" 2> /dev/null
  got=$(line "$dir/out" 'listen ')
  [ "$got" = "$(echo "$want" | sed "s|DEV|$dir/d|")" ] || fail "velko-gpsreader on $oem $sets: '$got', '$want' expected"
done
# The options name others.
rm -rf "$dir/d"
device d "oem=hp iPAQ h2200"
timeout 60 "$bin/velko-gpsreader" --root "$dir/d" --port COM4: --baud 57600 --mode 2 --seconds 1 > "$dir/out" 2> /dev/null
[ "$(line "$dir/out" 'listen ')" = "listen port=COM4: path=$dir/d/dev/COM4 baud=57600 mode=2" ] ||
  fail "velko-gpsreader --port COM4: --baud 57600: $(line "$dir/out" 'listen ')"
# The port and its speed are named one way only, as every tool names them: a bare number is no
# port (it would be COM4: to one reader and COM3: to another), and the speed is given in baud.
for args in "--port 3" "--port=0" "--speed 5" "--port COM4: --speed 3 --baud 4800"; do
  # shellcheck disable=SC2086
  timeout 60 "$bin/velko-gpsreader" --root "$dir/d" $args --mode 2 --seconds 1 > "$dir/out" 2> "$dir/err"
  code=$?
  [ $code = 2 ] && [ ! -s "$dir/out" ] || fail "velko-gpsreader $args: exit $code, 2 expected: $(cat "$dir/out")"
done

# velko-gpsreplay into the device's GPS port sets the line to the device's GPS speed; into another
# port, 4800. The line is a pseudo-terminal that another replay holds open; the replay waits for a
# file that never comes, its port set up.
rm -rf "$dir/d"
device d "oem=hp iPAQ h2200"
"$bin/velko-config" --root "$dir/d" --set gps_speed=2 > /dev/null || fail "velko-config --set gps_speed=2"
printf '$GPGGA,120000,3733.0,N,12658.0,E,1,08,1.0,10.0,M,0.0,M,,*00\n' > "$dir/one.nmea"
timeout 60 "$bin/velko-gpsreplay" --pty --link "$dir/pty" --start-when "$dir/never" "$dir/one.nmea" > /dev/null &
players="$players $!"
n=0
until [ -e "$dir/pty" ] || [ $n -gt 100 ]; do sleep 0.1; n=$((n + 1)); done
for c in "COM1:|9600" "COM2:|4800"; do
  port=${c%|*}
  number=$(echo "$port" | tr -dc 0-9)
  timeout 60 "$bin/velko-gpsreplay" --root "$dir/d" --port "$port" --com "$number=$dir/pty" --start-when "$dir/never" \
    "$dir/one.nmea" > /dev/null 2>&1 &
  player=$!
  players="$players $player"
  speed=
  n=0
  until [ "$speed" = "${c#*|}" ] || [ $n -gt 100 ]; do sleep 0.1; n=$((n + 1)); speed=$(stty -F "$dir/pty" speed 2> /dev/null); done
  [ "$speed" = "${c#*|}" ] || fail "velko-gpsreplay --port $port: the line at $speed baud, ${c#*|} expected"
  kill "$player" 2> /dev/null
  wait "$player" 2> /dev/null
done

# ---- The route kind: setting route_search_option, as the program's searches take it.
rm -rf "$dir/d"
device d "oem=hp iPAQ h2200"
"$bin/velko-config" --root "$dir/d" --set route_search_option=3 > /dev/null || fail "velko-config --set route_search_option=3"
points="--from 203570,532144 --to 215625,523778"
# shellcheck disable=SC2086
"$bin/velko-route" --root "$dir/d" $points > "$dir/out" 2> "$dir/err" || fail "velko-route: $(cat "$dir/err")"
# shellcheck disable=SC2086
"$bin/velko-route" --root "$dir/d" $points --kind 3 > "$dir/kind3" 2> "$dir/err" || fail "velko-route --kind 3"
# shellcheck disable=SC2086
"$bin/velko-route" --root "$dir/d" $points --kind 1 > "$dir/kind1" 2> "$dir/err" || fail "velko-route --kind 1"
[ "$(grep -v '^search_ms=' "$dir/out")" = "$(grep -v '^search_ms=' "$dir/kind3")" ] ||
  fail "velko-route on a device whose route search option is 3: $(head -1 "$dir/out"), $(head -1 "$dir/kind3") expected"
[ "$(head -1 "$dir/kind1")" != "$(head -1 "$dir/kind3")" ] || fail "kinds 1 and 3 give the same route: the case shows nothing"

# ---- The datum shift: setting no_datum_shift, as the device's reader takes the receiver's positions.
rm -rf "$dir/d"
device d "oem=hp iPAQ h2200"
"$bin/velko-gpssynth" --points '203143,531663;204000,532000' --out "$dir/drive.nmea" 2> /dev/null || fail "velko-gpssynth"
"$bin/velko-gpsmatch" --root "$dir/d" "$dir/drive.nmea" > "$dir/shifted" || fail "velko-gpsmatch"
"$bin/velko-gpsmatch" --root "$dir/d" --no-datum-shift "$dir/drive.nmea" > "$dir/unshifted" || fail "velko-gpsmatch --no-datum-shift"
"$bin/velko-config" --root "$dir/d" --set no_datum_shift=1 > /dev/null || fail "velko-config --set no_datum_shift=1"
"$bin/velko-gpsmatch" --root "$dir/d" "$dir/drive.nmea" > "$dir/out" || fail "velko-gpsmatch without the shift"
cmp -s "$dir/out" "$dir/unshifted" || fail "velko-gpsmatch on a device without the datum shift shifts the positions"
cmp -s "$dir/shifted" "$dir/unshifted" && fail "the datum shift changes no position: the case shows nothing"

# ---- The menu the program starts in (setting initial_menu: 0 2004, 1 2005, 2 2006): the main
# screen of velko-skinshot --main.
for c in "0|2004" "1|2005" "2|2006"; do
  rm -rf "$dir/d"
  device d "oem=hp iPAQ h2200"
  "$bin/velko-config" --root "$dir/d" --set "initial_menu=${c%|*}" > /dev/null || fail "velko-config --set initial_menu"
  "$bin/velko-skinshot" --root "$dir/d" --main --out "$dir/main.png" > "$dir/out" 2> "$dir/err" ||
    fail "velko-skinshot --main: $(cat "$dir/err")"
  grep -q "^main mode=${c#*|} " "$dir/out" || fail "velko-skinshot --main with initial_menu=${c%|*}: $(line "$dir/out" main)"
done

# ---- velko-skinshot's system page, shaped by the device type and the model's buttons: a Pocket
# PC J670 (type 5, three buttons) as --device 5 --buttons 3, the sample's model (type 14, four)
# as --device 14 --buttons 4.
for c in "Pocket PC J670|5|3" "hp iPAQ h2200|14|4"; do
  oem=${c%%|*}
  rest=${c#*|}
  rm -rf "$dir/d"
  device d "oem=$oem"
  "$bin/velko-skinshot" --root "$dir/d" --screen '환경설정-시스템' --out "$dir/page.png" --dump > "$dir/page" ||
    fail "velko-skinshot on $oem"
  "$bin/velko-skinshot" --root "$dir/d" --screen '환경설정-시스템' --device "${rest%|*}" --buttons "${rest#*|}" \
    --out "$dir/named.png" --dump > "$dir/named" || fail "velko-skinshot --device ${rest%|*}"
  { cmp -s "$dir/page" "$dir/named" && cmp -s "$dir/page.png" "$dir/named.png"; } ||
    fail "velko-skinshot on $oem is not --device ${rest%|*} --buttons ${rest#*|}"
  cp "$dir/page" "$dir/system.${rest%|*}"
done
cmp -s "$dir/system.5" "$dir/system.14" && fail "the system page is the same on both models: the case shows nothing"

[ $failures = 0 ] || exit 1
echo "every tool takes the device's own defaults"
