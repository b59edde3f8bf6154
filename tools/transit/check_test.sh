#!/bin/sh
# Runs velko-transit against velko-transitd on loopback as a user would: a question from 가람 to
# 다솜 by bus and by subway, each server status, each misbehaving server, saving and reopening.
set -u
transitd=$1
transit=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() { # check NAME FILE PATTERN: FILE must hold a line matching PATTERN
  if ! grep -q -- "$3" "$2"; then echo "FAIL $1: no line '$3' in:"; cat "$2"; fail=1; fi
}

# start_server [FAULT]: velko-transitd in the background, its stdin held open by a fifo.
start_server() {
  rm -f "$work/in" "$work/ports"
  mkfifo "$work/in"
  if [ $# -gt 0 ]; then "$transitd" --bus-port 0 --subway-port 0 --fault "$1" < "$work/in" > "$work/ports" & else "$transitd" --bus-port 0 --subway-port 0 < "$work/in" > "$work/ports" & fi
  server=$!
  exec 9> "$work/in"
  # Up to 30 s for its first line: a machine loaded by other tests starts a sanitized program slowly.
i=0
while [ $i -lt 150 ] && ! grep -q bus_port "$work/ports" 2> /dev/null; do sleep 0.2; i=$((i + 1)); done
  bus=$(sed -n 's/^bus_port=\([0-9]*\) .*/\1/p' "$work/ports")
  subway=$(sed -n 's/.* subway_port=\([0-9]*\)$/\1/p' "$work/ports")
}
stop_server() {
  exec 9>&-
  wait "$server"
}

HALL=203378,532090   # 가람시청
DASOM=215625,523778  # 다솜중앙
EMPTY=193928,522159  # inside the region, far from every stop

start_server
"$transit" bus --port "$bus" --from $HALL --to $DASOM --save "$work/bus.vkp" > "$work/bus.out"; rc=$?
[ $rc -eq 0 ] || { echo "FAIL bus question exit $rc"; fail=1; }
check bus "$work/bus.out" '^result=0$'
check bus "$work/bus.out" '^route i=0 stops=3 total=3$'
check bus "$work/bus.out" '^stop route=0 i=1 name=동부사거리 x=[0-9]* y=[0-9]* line=52$'
check bus "$work/bus.out" '^stop route=0 i=0 name=가람시청 x=20337[0-9] y=532090 line='
check bus "$work/bus.out" '^stop route=0 i=2 name=다솜중앙 '
check bus "$work/bus.out" '^saved=1$'
"$transit" open "$work/bus.vkp" > "$work/open.out"; rc=$?
[ $rc -eq 0 ] || { echo "FAIL open exit $rc"; fail=1; }
grep -v '^saved=' "$work/bus.out" > "$work/bus.routes"
grep -v '^kind=' "$work/open.out" > "$work/open.routes"
cmp -s "$work/bus.routes" "$work/open.routes" || { echo "FAIL reopened answer differs"; diff "$work/bus.routes" "$work/open.routes"; fail=1; }

"$transit" subway --port "$subway" --from $HALL --to $DASOM --save "$work/sub.vkp" > "$work/sub.out"
check subway "$work/sub.out" '^stop route=0 i=0 name=시청역 x=[0-9]* y=[0-9]* line=가람선 direction=다솜역$'
"$transit" open "$work/sub.vkp" > "$work/subopen.out"
check subway-open "$work/subopen.out" '^kind=subway$'
check subway-open "$work/subopen.out" '^stop route=0 i=1 name=다솜역 '

# The request as the server received it (outside the region: the bus status -4).
"$transit" bus --port "$bus" --from 120000,450000 --to 240000,460000 > "$work/out.out"
check outside "$work/out.out" '^result=-4$'
check request "$work/ports" 'request kind=bus bytes=39 30 00 00 00 10 00 04 00 00 00 00 00 00 00 05 00 01 86 A0 00 06 DD D0 00 03 0D 40 00 07 04 E0 00 00 03 E8 00 00 03 E8'
"$transit" subway --port "$subway" --from 120000,450000 --to 240000,460000 > /dev/null
check request "$work/ports" 'request kind=subway bytes=00 00 00 05 00 00 00 05 00 00 00 18 00 00 30 39 00 01 86 A0 00 06 DD D0 00 03 0D 40 00 07 04 E0 00 00 03 E8 00 00 03 E8'
# The map grid's far corner is the last point taken: its x goes out as 575999 x 10 / 12 = 479999
# (00 07 52 FF), its y as it is (659999: 00 0A 12 1F); the server finds it outside the region.
"$transit" bus --port "$bus" --from 575999,659999 --to 240000,460000 > "$work/corner.out"
check corner "$work/corner.out" '^result=-4$'
check corner-request "$work/ports" 'request kind=bus bytes=39 30 00 00 00 10 00 04 00 00 00 00 00 00 00 05 00 07 52 FF 00 0A 12 1F 00 03 0D 40 00 07 04 E0 00 00 03 E8 00 00 03 E8'
# Points off the map grid, network units among them, are refused before any question (exit 2),
# naming the form; the server hears nothing of them.
requests=$(grep -c '^request ' "$work/ports")
for p in 45762670,13519224 576000,532090 203378,660000 203378,4294967295 0,5; do
  "$transit" subway --port "$subway" --from "$p" --to $DASOM > "$work/p.out" 2> "$work/p.err"; rc=$?
  [ $rc -eq 2 ] || { echo "FAIL --from $p: exit $rc, 2 expected"; fail=1; }
  check "--from $p" "$work/p.err" "^velko-transit: --from $p: X,Y expected (map units, X 1 to 575999, Y 1 to 659999"
  [ -s "$work/p.out" ] && { echo "FAIL --from $p printed $(head -1 "$work/p.out")"; fail=1; }
done
[ "$(grep -c '^request ' "$work/ports")" = "$requests" ] || { echo "FAIL a refused point reached the server"; fail=1; }
# Statuses: no stop near the start or the destination, no route.
for c in "bus $EMPTY $DASOM -1" "bus $HALL $EMPTY -2" "bus $HALL $HALL -5" \
         "subway $EMPTY $DASOM -1073741822" "subway $HALL $EMPTY -1073741821" "subway $HALL $HALL -1073741819"; do
  set -- $c
  port=$bus; [ "$1" = subway ] && port=$subway
  "$transit" "$1" --port "$port" --from "$2" --to "$3" > "$work/status.out"
  check "status $c" "$work/status.out" "^result=$4\$"
done
# Files that hold no saved answer (a car route, a device's own settings, an empty file) are said to
# be none, as every program says a file not of its kind (exit 1), and no answer's kind or result is
# printed; a saved answer cut short (its kind byte alone, or the bus answer's first half) is said
# cut, after the kind its first byte names.
printf '\017xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' > "$work/car.vkp"
printf 'card=Storage Card\noem=hp iPAQ h2200\n' > "$work/device.ini"
: > "$work/empty.vkp"
printf '\273' > "$work/bus-kind.vkp"
head -c $(($(wc -c < "$work/bus.vkp") / 2)) "$work/bus.vkp" > "$work/bus-half.vkp"
for c in "car.vkp|none|" "device.ini|none|" "empty.vkp|none|" "bus-kind.vkp|cut|bus" "bus-half.vkp|cut|bus"; do
  IFS='|' read -r name how kind <<EOT
$c
EOT
  "$transit" open "$work/$name" > "$work/no.out" 2> "$work/no.err"; rc=$?
  [ $rc -eq 1 ] || { echo "FAIL open $name: exit $rc, 1 expected"; fail=1; }
  if [ $how = none ]; then
    check "open $name" "$work/no.err" "^velko-transit: $work/$name holds no saved answer: not a transit route file (velko-transit bus|subway --save writes one)\$"
    [ -s "$work/no.out" ] && { echo "FAIL open $name printed $(head -1 "$work/no.out")"; fail=1; }
  else
    check "open $name" "$work/no.err" "^velko-transit: $work/$name holds no saved answer: not a whole transit route file (it is cut short or damaged)\$"
    check "open $name" "$work/no.out" "^kind=$kind\$"
    check "open $name" "$work/no.out" '^result=1$'
    grep -q '^route ' "$work/no.out" && { echo "FAIL open $name printed a route"; fail=1; }
  fi
done
"$transit" open "$work" > /dev/null 2>&1; rc=$?
[ $rc -eq 2 ] || { echo "FAIL folder exit $rc"; fail=1; }
stop_server

# Misbehaving servers: the failure code of each client, or what is kept.
for c in "wrong-magic -3 -1073741823" "short-header -3 -1073741823" "short-text -3 -1073741823" \
         "negative-length -3 -1073741823" "huge-length -3 -1073741823" "silence -3 -1073741823" \
         "close -3 -1073741823" "random -3 -1073741823" "unavailable -3 -1073741820" \
         "seven-routes 0 0" "long-names 0 0" "long-numbers 0 0" "no-bar -3 -1073741823" \
         "stops-beyond -3 -1073741823"; do
  set -- $c
  start_server "$1"
  "$transit" bus --port "$bus" --from $HALL --to $DASOM --timeout 1 > "$work/f.bus"
  check "fault $1 bus" "$work/f.bus" "^result=$2\$"
  "$transit" subway --port "$subway" --from $HALL --to $DASOM --timeout 1 > "$work/f.sub"
  check "fault $1 subway" "$work/f.sub" "^result=$3\$"
  case $1 in
    seven-routes) check "$1" "$work/f.bus" '^routes=5$'; check "$1" "$work/f.sub" '^routes=5$' ;;
    long-names) check "$1" "$work/f.bus" '^stop route=0 i=1 name=동부사거리X\{21\} x=' ;;
    long-numbers) check "$1" "$work/f.bus" '^stop route=0 i=0 name=가람시청 x=2147483647 y=2147483647 ' ;;
    # An answer that does not hold together is refused whole: no route printed, nothing saved.
    no-bar | stops-beyond)
      for kind in bus subway; do
        port=$bus; [ $kind = subway ] && port=$subway
        rm -f "$work/f.save"
        "$transit" $kind --port "$port" --from $HALL --to $DASOM --timeout 1 --save "$work/f.save" > "$work/f.out"
        rc=$?
        [ $rc -ne 0 ] || { echo "FAIL fault $1 $kind --save: exit 0"; fail=1; }
        [ -e "$work/f.save" ] && { echo "FAIL fault $1 $kind: an answer was saved"; fail=1; }
        grep -q '^saved=\|^route \|^stop ' "$work/f.out" && { echo "FAIL fault $1 $kind: routes printed"; fail=1; }
      done ;;
  esac
  stop_server
done

# No server on the port.
start_server
stop_server
for kind in bus subway; do
  "$transit" $kind --port "$bus" --from $HALL --to $DASOM > "$work/none.out" 2> "$work/none.err"
  rc=$?
  check "no $kind server" "$work/none.out" '^result=-10$'
  [ $rc -eq 1 ] || { echo "FAIL no $kind server: exit $rc, 1 expected"; fail=1; }
  grep -q "cannot connect to 127.0.0.1:$bus: Connection refused" "$work/none.err" ||
    { echo "FAIL no $kind server: the refused connection is not said"; cat "$work/none.err"; fail=1; }
done
"$transit" bus --port 0 --from $HALL --to $DASOM > /dev/null 2>&1; rc=$?
[ $rc -eq 2 ] || { echo "FAIL port 0 accepted"; fail=1; }
"$transit" bus --port 5 --from 0,1 --to $DASOM > /dev/null 2>&1; rc=$?
[ $rc -eq 2 ] || { echo "FAIL zero coordinate accepted"; fail=1; }

# Started in the background with no input (as `velko-transitd &` in a script): it says where it
# serves, keeps serving, and ends on SIGTERM with exit 0.
# The last server's files go first: the new one's own redirection empties them only once it runs.
rm -f "$work/ports" "$work/serving"
"$transitd" --bus-port 0 --subway-port 0 < /dev/null > "$work/ports" 2> "$work/serving" &
server=$!
# Up to 30 s for its ports and then its words on the error output: a machine loaded by other
# tests starts a sanitized program slowly.
i=0
while [ $i -lt 150 ] && ! { grep -q bus_port "$work/ports" && grep -q serving "$work/serving"; } 2> /dev/null; do
  sleep 0.2
  i=$((i + 1))
done
bus=$(sed -n 's/^bus_port=\([0-9]*\) .*/\1/p' "$work/ports")
subway=$(sed -n 's/.* subway_port=\([0-9]*\)$/\1/p' "$work/ports")
grep -q "serving bus routes on 127.0.0.1:$bus and subway routes on 127.0.0.1:$subway until SIGTERM" "$work/serving" ||
  { echo "FAIL background server: where and how long it serves is not said"; cat "$work/serving"; fail=1; }
sleep 1
kill -0 "$server" 2> /dev/null || { echo "FAIL background server: ended on its own"; fail=1; }
"$transit" bus --port "$bus" --from $HALL --to $DASOM > "$work/bg.out"
check "background server answers" "$work/bg.out" '^result=0$'
kill -TERM "$server"
wait "$server"
rc=$?
[ $rc -eq 0 ] || { echo "FAIL background server: exit $rc after SIGTERM"; fail=1; }
# --seconds: it ends by itself, with exit 0.
timeout 20 "$transitd" --bus-port 0 --subway-port 0 --seconds 1 < /dev/null > /dev/null 2>&1
rc=$?
[ $rc -eq 0 ] || { echo "FAIL --seconds 1: exit $rc"; fail=1; }

[ $fail -eq 0 ] && echo "transit tools: all checks passed"
exit $fail
