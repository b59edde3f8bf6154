#!/bin/sh
# The key lists of docs/output.md against what the programs print. Every program of bin/ has its row
# in its table "Every key, program by program", or in the table of those that print otherwise.
# Each program of the key table runs its jobs on a copy of the sample device as a user would, and
# every key it prints on standard output (a word before "=", after a space or at the start of a
# line) is one that its row names as `key=` (keys made of a name and a number or a name, such as
# setting.12= and count.rows=, as `setting.N=`, `count.LIST=`: the part before the dot). Every
# coordinate key a row names (x=, y=, dx=, dy=, mx=, my=, net_x=, net_y=, from_x=, from_y=,
# position=, centre=) says its unit before the next key: the map's, the network's (or tenths of
# them), the point files', or screen pixels.
#   readme_keys_test.sh DEVICE BIN TABLES (docs/output.md)
set -u
dev=$1
bin=$2
tables=$3
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"; [ -n "${server:-}" ] && kill "$server" 2> /dev/null' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The table's rows: program TAB the keys it lists, one a line ("key" or "prefix.").
awk '/^#+ Every key, program by program$/ { on = 1; next }
     on && /^#/ { exit }
     on && /^\| `velko/ {
       line = $0; gsub(/\\\|/, "\001", line)
       n = split(line, cell, "|")
       prog = cell[2]; gsub(/[` ]/, "", prog)
       rest = " " cell[3]
       while (match(rest, /[^a-z0-9_.][a-z][a-z0-9_]*(\.[A-Za-z*]+)?=/)) {
         key = substr(rest, RSTART + 1, RLENGTH - 2)
         sub(/\..*/, ".", key)
         print prog "\t" key
         rest = substr(rest, RSTART + RLENGTH)
       }
     }' "$tables" | sort -u > "$dir/listed"
[ -s "$dir/listed" ] || { echo "FAIL: no key table under 'Every key, program by program' in $tables"; exit 1; }
# The programs that print otherwise (their row in the table after "These print otherwise:").
awk '/^These print otherwise/ { on = 1; next }
     on && /^#/ { exit }
     on && /^\| `velko/ {
       n = split($0, cell, "|")
       rest = cell[2]
       while (match(rest, /`velko[a-z-]*`/)) { print substr(rest, RSTART + 1, RLENGTH - 2); rest = substr(rest, RSTART + RLENGTH) }
     }' "$tables" | sort -u > "$dir/otherwise"
[ -s "$dir/otherwise" ] || fail "no table of the programs that print otherwise in $tables"
cut -f1 "$dir/listed" | sort -u > "$dir/rows"
for prog in "$bin"/velko*; do
  name=$(basename "$prog")
  grep -qxF "$name" "$dir/rows" || grep -qxF "$name" "$dir/otherwise" ||
    fail "$name has no row in the key table of docs/output.md (nor among the programs that print otherwise)"
done
# Each coordinate key's unit, said after it before the next key that is not one.
awk '/^#+ Every key, program by program$/ { on = 1; next }
     on && /^#/ { exit }
     on && /^\| `velko/ {
       line = $0; gsub(/\\\|/, "\001", line)
       split(line, cell, "|")
       prog = cell[2]; gsub(/[` ]/, "", prog)
       rest = cell[3]; open = ""; between = ""
       while (match(rest, /`[^`]*`/)) {
         token = substr(rest, RSTART + 1, RLENGTH - 2)
         between = between substr(rest, 1, RSTART - 1)
         rest = substr(rest, RSTART + RLENGTH)
         key = token; sub(/=.*/, "", key); sub(/^.* /, "", key)
         if (token !~ /=$/) { between = between token; continue }
         coordinate = key ~ /^(x|y|dx|dy|mx|my|net_x|net_y|from_x|from_y|position|centre)$/
         if (open != "" && !coordinate) {
           if (between !~ /(map units|network units|point-file units|pixels)/) print prog ": " open
           open = ""
         }
         if (coordinate) { open = open (open == "" ? "" : " ") token; between = between " " }
         else between = ""
       }
       if (open != "" && (between rest) !~ /(map units|network units|point-file units|pixels)/) print prog ": " open
     }' "$tables" > "$dir/unitless"
while IFS= read -r what; do fail "$what: the key table of docs/output.md does not say the unit"; done < "$dir/unitless"

# Inputs: a copy of the device for the jobs that write into one, a drive, a route, a broadcast
# stream with content, a script that closes a screen.
cp -R "$dev" "$dir/dev"
hall=45763393,13506433
"$bin/velko-route" --root "$dir/dev" --net --from $hall --to 45735368,13536388 --save keys > /dev/null ||
  fail "velko-route could not save the route the others read"
# A copy outside the device: the jobs' arguments are split at spaces.
cp "$dir/dev/Storage Card/VelkoData/keysR.vkp" "$dir/keys.vkp"
route=$dir/keys.vkp
"$bin/velko-gpssynth" --route "$route" --speed 60 --out "$dir/drive.nmea" 2> /dev/null || fail "velko-gpssynth"
"$bin/velko-darcsynth" --root "$dev" --seconds 40 --content --out "$dir/darc.bin" > /dev/null ||
  fail "velko-darcsynth could not write the stream the others read"
printf 'wait 300\nsnapshot shown\nkey ESCAPE\nwait 300\nquit\n' > "$dir/close.script"
printf 'wait 300\nquit\n' > "$dir/quit.script"
printf 'answer ok\nwait 300\nquit\n' > "$dir/answer.script"
mkdir "$dir/all"
# The traffic server on a free port, named in the copy's device.ini.
"$bin/velko-trafficd" --port 0 --sample > "$dir/trafficd.out" 2> /dev/null &
server=$!
n=0
until grep -q '^port=' "$dir/trafficd.out" 2> /dev/null || [ $n -gt 100 ]; do sleep 0.1; n=$((n + 1)); done
port=$(sed -n 's/^port=//p' "$dir/trafficd.out")
sed -i "s/^trafficserver=.*/trafficserver=127.0.0.1:$port/" "$dir/dev/device.ini"

# program | arguments (word-split; "-" stands for a job run by the script below)
jobs="velko-area|--root $dev 203143,531663 100,100
velko-area|--root $dev --nearby 3 --at $hall
velko-darc|--root $dir/dev --stream $dir/darc.bin --links --news --short --stock 593 --weather 0,1
velko-darcsynth|--root $dev --seconds 5 --traffic 3=40 --out $dir/small.bin
velko-darcsynth|--root $dev --seconds 40 --content --out $dir/content.bin
velko-darcview|--root $dev --road 누리고속도로
velko-darcview|--root $dir/dev --stream $dir/darc.bin --script $dir/close.script --out $dir/darcview
velko-gpsdecode|$dir/drive.nmea
velko-gpsmatch|--root $dev --route $route --guide --wav $dir/wav $dir/drive.nmea
velko-gpsmatch|--root $dev --voice $dir/wav/prompt-001.wav
velko-search|--root $dev name 가람시
velko-search|--root $dev name 가람 --expand
velko-search|--root $dev address
velko-search|--root $dev address --path 0,0,0
velko-search|--root $dev address --path 0,0,0 --lot 1
velko-search|--root $dev category --path 4,3,0,0 --find 가람
velko-search|--root $dev category --path 4,3,0
velko-search|--root $dev poi 1
velko-search|--root $dev theme
velko-search|--root $dev theme --theme 0 --mode 2 --value 0 --at 4576339,1350643
velko-search|--root $dev versions
velko-search|--root $dev --ui poi 1 --script $dir/quit.script --out $dir/ui
velko-search|--root $dev --ui name --script $dir/quit.script --out $dir/ui2
velko-traffic|--root $dir/dev --answer yes
velko-route|--root $dev --from 203570,532144 --to 215625,523778 --cost --darc
velko-route|--root $dir/dev --net --from $hall --to 45735368,13536388 --save keys2
velko-route|--dump $route --root $dev --darc
velko-config|--root $dev
velko-config|--root $dir/dev --set gps_speed=2
velko-config|--list
velko-mapshot|-
velko-gdidemo|$dir/gdidemo.png
velko-drawcheck|-
velko-skinshot|--root $dev --list
velko-skinshot|--root $dev --image Logo\Logo --out $dir/image.png
velko-skinshot|--root $dev --symbols --out $dir/symbols.png
velko-skinshot|--root $dev --screen 환경설정-시스템 --dump --probe 10,10 --out $dir/screen.png
velko-skinshot|--root $dev --main --dump --map --tap 50,60 --probe 10,10 --out $dir/main.png
velko-skinshot|--root $dev --gallery $here/skinshot/gallery_controls.txt --tap 10,30 --out $dir/gallery.png
velko-skinshot|--root $dev --message 확인 --type 3001 --script $dir/answer.script --out $dir/message
velko-skinshot|--root $dev --all --out $dir/all
velko-dialog|-
velko-gpsreader|-
velko-transit|-
velko-transitd|-
velko-trafficd|-"

: > "$dir/printed"
# The keys of a program's standard output, one a line ("key" or "prefix.").
keys() {
  grep -oE '(^|[[:space:]])[a-z][a-z0-9_]*(\.[^=[:space:]]+)?=' "$1" | sed 's/^[[:space:]]*//; s/=$//; s/\..*/./' | sort -u
}
while IFS='|' read -r name args; do
  out="$dir/$name.$(wc -l < "$dir/printed").out"
  case $name in
    velko-gpsreader)
      timeout 60 "$bin/velko-gpsreplay" --rate 20 --pty --link "$dir/gps" "$dir/drive.nmea" > /dev/null 2>&1 &
      replay=$!
      n=0
      until [ -e "$dir/gps" ] || [ $n -gt 100 ]; do sleep 0.1; n=$((n + 1)); done
      "$bin/velko-gpsreader" --root "$dir/dev" --com "1=$dir/gps" --seconds 3 --route "$route" > "$out" 2> /dev/null
      kill $replay 2> /dev/null
      wait $replay 2> /dev/null
      rm -f "$dir/gps"
      timeout 60 "$bin/velko-gpsreplay" --rate 4 --loop --pty --link "$dir/gps" "$dir/drive.nmea" > /dev/null 2>&1 &
      replay=$!
      n=0
      until [ -e "$dir/gps" ] || [ $n -gt 100 ]; do sleep 0.1; n=$((n + 1)); done
      "$bin/velko-gpsreader" --root "$dir/dev" --com "1=$dir/gps" --seconds 4 --scan >> "$out" 2> /dev/null
      kill $replay 2> /dev/null
      wait $replay 2> /dev/null
      ;;
    velko-dialog)
      # Every dialog, and every settings page, left as the script ends (a message box answered no).
      for d in recent safedrive pointreg pointtab dorva latlon routesave savedroutes routeinfo waypoints player \
        highway volume info logpanel logo warning hotkey; do
        rm -rf "$dir/frames"
        "$bin/velko-dialog" --root "$dir/dev" --dialog $d --route "$dir/dev/Storage Card/VelkoData/keysR.vkp" \
          --script "$dir/close.script" --out "$dir/frames" \
          >> "$out" 2> "$dir/err" || fail "velko-dialog --dialog $d: exit $?: $(head -2 "$dir/err")"
      done
      for page in display safedrive route system savelocation sound; do
        rm -rf "$dir/frames"
        "$bin/velko-dialog" --root "$dir/dev" --page $page --script "$dir/close.script" --out "$dir/frames" \
          >> "$out" 2> "$dir/err" || fail "velko-dialog --page $page: exit $?: $(head -2 "$dir/err")"
      done
      ;;
    velko-mapshot)
      "$bin/velko-mapshot" --root "$dev" --level 9 --probe 10,10 --region 200000,530000,206000,534000 \
        --route "$dev/Storage Card/VelkoData/가람-나루R.vkp" --out "$dir/map.png" > "$out" 2> "$dir/err" ||
        fail "velko-mapshot: exit $?: $(head -2 "$dir/err")"
      ;;
    velko-drawcheck)
      VELKO_DRAWLOG=1 "$bin/velko-mapshot" --root "$dev" --out "$dir/checked.png" > /dev/null ||
        fail "velko-mapshot could not draw the frame velko-drawcheck checks"
      "$bin/velko-drawcheck" "$dir/checked.png" > "$out" 2> "$dir/err"
      "$bin/velko-drawcheck" --sheet "$dir/sheet.png" "$dir/checked.png" >> "$out" 2> "$dir/err" ||
        fail "velko-drawcheck --sheet: $(head -2 "$dir/err")"
      ;;
    velko-transitd | velko-transit)
      [ -s "$dir/transitd.out" ] || {
        "$bin/velko-transitd" --bus-port 0 --subway-port 0 --seconds 10 > "$dir/transitd.out" 2> /dev/null &
        transitd=$!
        n=0
        until grep -q '^bus_port=' "$dir/transitd.out" 2> /dev/null || [ $n -gt 100 ]; do sleep 0.1; n=$((n + 1)); done
        bus=$(sed -n 's/^bus_port=\([0-9]*\).*/\1/p' "$dir/transitd.out")
        "$bin/velko-transit" bus --host 127.0.0.1 --port "$bus" --from 203378,532090 --to 215625,523778 \
          --save "$dir/bus.vkp" > "$dir/transit.out" 2> /dev/null
        "$bin/velko-transit" open "$dir/bus.vkp" >> "$dir/transit.out" 2> /dev/null
        kill "$transitd" 2> /dev/null
        wait "$transitd" 2> /dev/null
      }
      if [ "$name" = velko-transit ]; then cp "$dir/transit.out" "$out"; else cp "$dir/transitd.out" "$out"; fi
      ;;
    velko-trafficd)
      kill "$server" 2> /dev/null
      wait "$server" 2> /dev/null
      server=
      cp "$dir/trafficd.out" "$out"
      ;;
    *)
      # shellcheck disable=SC2086
      (cd "$dir" && "$bin/$name" $args > "$out" 2> "$dir/err")
      rc=$?
      [ $rc = 0 ] || fail "$name $args: exit $rc: $(head -2 "$dir/err")"
      ;;
  esac
  [ -s "$out" ] || fail "$name $args: printed nothing"
  keys "$out" | sed "s/^/$name	/" >> "$dir/printed"
done << EOT
$jobs
EOT
sort -u "$dir/printed" -o "$dir/printed"
# Every program of the key table has a job here: its row is held to what it prints.
while IFS= read -r name; do
  printf '%s\n' "$jobs" | grep -q "^$name|" || fail "$name has a row in the key table of docs/output.md, but no job here runs it"
done < "$dir/rows"

# Every key printed is listed in its program's row.
while IFS='	' read -r name key; do
  grep -qxF "$name	$key" "$dir/listed" ||
    fail "$name prints $key= ($(grep -h -m1 -E "(^|[[:space:]])$key" "$dir/$name".*.out | head -1)), which its row of the key table of docs/output.md does not list"
done < "$dir/printed"

[ $failures = 0 ] || exit 1
echo "every key the programs print is in the key table of docs/output.md"
