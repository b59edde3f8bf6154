#!/bin/sh
# velko headless on fresh copies of the sample device against velko-trafficd on loopback: the
# highway traffic download ("부가정보" > "한국도로공사") saves "Traffic.bin"; when the file cannot be
# written (a folder stands in its place) the program says "Fail to Save TrafficInfo", and the
# download still counts (its validity notice follows).
set -u
dev=$1
velko=$2
trafficd=$3
dir=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2> /dev/null || true; fi
  [ -n "${KEEP:-}" ] || rm -rf "$dir"
}
trap cleanup EXIT
. "$(dirname "$0")/velko_menu_common.sh"

# Two records: link 16909060 (0x01020304) at 80 km/h and link 7 at 10 km/h.
printf '16909060 80\n7 10\n' > "$dir/records.txt"
"$trafficd" --port 0 --records "$dir/records.txt" > "$dir/server.txt" 2>&1 &
server=$!
i=0
while ! grep -q '^port=' "$dir/server.txt"; do
  i=$((i + 1)); [ $i -lt 100 ] || fail "the traffic server did not start"; sleep 0.05
done
port=$(sed -n 's/^port=//p' "$dir/server.txt")
# A fresh copy whose device reaches the test server.
device() {
  fresh
  grep -v '^trafficserver=' "$dir/dev/device.ini" > "$dir/ini"
  echo "trafficserver=127.0.0.1:$port" >> "$dir/ini"
  cp "$dir/ini" "$dir/dev/device.ini"
}
traffic="$dir/dev/My Documents/Velko/Traffic.bin"
# The advanced menu's page "부가정보" (65, 167), its entry "한국도로공사" (179, 56); the question
# answered yes, then every box after it with its one button.
cat > "$dir/download.script" << SCRIPT
$open_advanced
tap 65 167
wait 200
answer yes
answer ok
answer ok
tap 179 56
wait 1000
quit
SCRIPT
valid='에 받은 고속도로 정보로 1시간 동안 유효한 정보입니다.'

device
run download
grep -qF '고속도로 정보를 수신 하겠습니까?' "$dir/out/msgbox.log" || fail "the download's question"
grep -qF "$valid" "$dir/out/msgbox.log" || fail "no validity notice"
grep -qF 'Fail to Save' "$dir/out/msgbox.log" && fail "a saved download reported as failed"
# Stored little-endian: 04 03 02 01 50, then 07 00 00 00 0a.
[ "$(od -An -tx1 -v "$traffic" | tr -d ' \n')" = 0403020150070000000a ] || fail "Traffic.bin bytes"

device
mkdir -p "$traffic/kept"
run download
grep -qF "$(printf '\tFail to Save TrafficInfo\t')" "$dir/out/msgbox.log" ||
  fail "the failed save was not reported: $(cat "$dir/out/msgbox.log")"
grep -qF "$valid" "$dir/out/msgbox.log" || fail "no validity notice after the failed save"
[ -d "$traffic/kept" ] || fail "the folder in the file's place was touched"
echo "velko traffic download checks passed"
