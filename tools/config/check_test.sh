#!/bin/sh
# velko-config on a freshly built sample device: the defaults and the item paths, a changed
# setting saved and read back, the recent destinations of a hand-written list, refused arguments.
set -eu
mkdevice=$1
config=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
sh "$(dirname "$0")/../mkdevice/testing/sample_device.sh" "$mkdevice" "$dir/root" > /dev/null
touch "$dir/out.txt"
fail() { echo "FAIL: $*"; cat "$dir/out.txt"; exit 1; }
# The sample device names its traffic server and dial-up result and has a Bluetooth serial port.
grep -qx 'trafficserver=127.0.0.1:15006' "$dir/root/device.ini" || fail "traffic server line"
grep -qx 'dialup=ok' "$dir/root/device.ini" || fail "dial-up line"
grep -qx '"ComPortNumber"=dword:00000008' "$dir/root/registry.reg" || fail "Bluetooth port entry"
"$config" --root "$dir/root" > "$dir/out.txt" || fail "exit code"
grep -qx 'data=Storage Card\\MapData' "$dir/out.txt" || fail "data folder"
grep -qx 'setting.0=2' "$dir/out.txt" || fail "setting 0"
grep -qx 'setting.9=19' "$dir/out.txt" || fail "setting 9"
grep -qx 'setting.48=-1' "$dir/out.txt" || fail "setting 48"
[ "$(grep -c '^setting\.[0-9]*=' "$dir/out.txt")" = 200 ] || fail "200 settings"
# The named settings also under their names, with the same values.
grep -qx 'setting.night_start_hour=19' "$dir/out.txt" || fail "night_start_hour by name"
grep -qx 'setting.nearby_category=-1' "$dir/out.txt" || fail "nearby_category by name"
[ "$(grep -c '^setting\.[a-z][a-z0-9_]*=' "$dir/out.txt")" = 64 ] || fail "64 named settings"
grep -qx 'path.등록지점=Storage Card\\VelkoData\\position' "$dir/out.txt" || fail "registered points path"
grep -qx 'path.old저장경로=Storage Card\\MapData\\SaveRoute' "$dir/out.txt" || fail "old route folder"
grep -qx 'recent=\\My Documents\\Velko\\DestPosition loaded=1 count=4' "$dir/out.txt" || fail "the sample's recent list"
# Settings changed and saved to the card root, then read back (setting 2 is cleared by loading).
"$config" --root "$dir/root" --set 0=1 --set 16=45 --set 2=1 > "$dir/out.txt" || fail "--set exit code"
grep -qx 'saved=1' "$dir/out.txt" || fail "saved"
[ "$(wc -c < "$dir/root/Storage Card/VelkoData/config.bin")" -eq 1004 ] || fail "config.bin of 1004 bytes"
"$config" --root "$dir/root" > "$dir/out.txt"
grep -qx 'setting.0=1' "$dir/out.txt" || fail "setting 0 read back"
grep -qx 'setting.16=45' "$dir/out.txt" || fail "setting 16 read back"
grep -qx 'setting.2=0' "$dir/out.txt" || fail "setting 2 cleared"
grep -qx 'settings=read' "$dir/out.txt" || fail "settings file read"
# By name: the traffic re-search interval is setting 16.
"$config" --root "$dir/root" --set traffic_research_minutes=30 > "$dir/out.txt" || fail "--set by name"
grep -qx 'setting.16=30' "$dir/out.txt" || fail "--set by name changed setting 16"
set +e
"$config" --root "$dir/root" --set no_such_setting=1 > "$dir/out.txt" 2>&1
rc=$?
set -e
[ $rc -eq 2 ] || fail "an unknown setting name: exit $rc"
"$config" --root "$dir/root" --set 16=45 > /dev/null
# A settings file cut short is rejected as a whole: printing it changes no file and prints the
# defaults, none of the values it still holds (setting 0 is 2 again, setting 16 is 5). A save keeps
# it aside first, saves the defaults with the change, and later saves leave the kept file alone.
cfg="$dir/root/Storage Card/VelkoData/config.bin"
truncate -s 600 "$cfg"
cp "$cfg" "$dir/cut"
"$config" --root "$dir/root" > "$dir/out.txt" || fail "exit code for a cut file"
grep -qx 'settings=rejected' "$dir/out.txt" || fail "cut file rejected"
grep -qx 'damaged=Storage Card\\VelkoData\\config.bin' "$dir/out.txt" || fail "the cut file is not named"
grep -qx 'setting.0=2' "$dir/out.txt" || fail "setting 0 is not its default"
grep -qx 'setting.16=5' "$dir/out.txt" || fail "setting 16 is not its default"
cmp -s "$cfg" "$dir/cut" || fail "printing changed the cut file"
[ -e "$cfg.bad" ] && fail "printing moved the cut file aside"
"$config" --root "$dir/root" --set 9=20 > "$dir/out.txt" || fail "save after a cut file"
grep -qx 'settings=rejected' "$dir/out.txt" || fail "cut file rejected before the save"
grep -qx 'damaged=Storage Card\\VelkoData\\config.bin kept=Storage Card\\VelkoData\\config.bin.bad' "$dir/out.txt" ||
  fail "cut file kept aside"
cmp -s "$cfg.bad" "$dir/cut" || fail "the kept copy is not the cut file"
[ "$(wc -c < "$cfg")" -eq 1004 ] || fail "the defaults saved whole"
"$config" --root "$dir/root" > "$dir/out.txt"
grep -qx 'settings=read' "$dir/out.txt" || fail "the file saved after the cut one read"
grep -q '^damaged=' "$dir/out.txt" && fail "a damaged file named after the save"
grep -qx 'setting.16=5' "$dir/out.txt" || fail "setting 16 of the saved file"
grep -qx 'setting.9=20' "$dir/out.txt" || fail "setting 9 of the saved file"
"$config" --root "$dir/root" --set 9=21 > "$dir/out.txt" || fail "a later save"
cmp -s "$cfg.bad" "$dir/cut" || fail "kept copy changed by the save"
"$config" --root "$dir/root" --set 9=20 > "$dir/out.txt" || fail "save after a cut file"
"$config" --root "$dir/root" > "$dir/out.txt"
grep -qx 'settings=read' "$dir/out.txt" || fail "saved file read"
grep -qx 'setting.16=5' "$dir/out.txt" || fail "setting 16 after the save"
grep -qx 'setting.9=20' "$dir/out.txt" || fail "setting 9 after the save"
# Random bytes: rejected, the defaults taken.
head -c 1004 /dev/urandom | { printf 'XXXX'; tail -c +5; } > "$cfg"
"$config" --root "$dir/root" > "$dir/out.txt"
grep -qx 'settings=rejected' "$dir/out.txt" || fail "random file rejected"
grep -qx 'setting.9=19' "$dir/out.txt" || fail "defaults for a random file"
# A whole file with a value outside its setting's range (setting 0, map_view_mode, takes 0-2; the
# file holds 9 at byte 4): printed as the default and named, the file left as it is.
"$config" --root "$dir/root" --set 0=1 > /dev/null || fail "a good file again"
printf '\011' | dd of="$cfg" bs=1 seek=4 conv=notrunc 2> /dev/null
cp "$cfg" "$dir/out-of-range"
"$config" --root "$dir/root" > "$dir/out.txt" || fail "exit code for a value out of range"
grep -qx 'settings=read' "$dir/out.txt" || fail "a file with a value out of range is read"
grep -qx 'out_of_range=0' "$dir/out.txt" || fail "setting 0 is not named out of range"
grep -qx 'setting.0=2' "$dir/out.txt" || fail "setting 0 is not its default 2"
cmp -s "$cfg" "$dir/out-of-range" || fail "printing rewrote the settings file"
# --set refuses a value outside the setting's range, naming it, and saves nothing.
set +e
"$config" --root "$dir/root" --set map_view_mode=9 > "$dir/out.txt" 2> "$dir/err.txt"
rc=$?
set -e
[ $rc -eq 2 ] || fail "--set map_view_mode=9: exit $rc, 2 expected"
head -1 "$dir/err.txt" | grep -qx 'velko-config: --set map_view_mode=9: map_view_mode (setting 0) takes a whole number from 0 to 2 (default 2)' ||
  fail "--set map_view_mode=9: the range is not named: $(head -1 "$dir/err.txt")"
[ -s "$dir/out.txt" ] && fail "--set map_view_mode=9 printed"
cmp -s "$cfg" "$dir/out-of-range" || fail "a refused --set changed the settings file"
# A folder where the settings file goes: the save fails, saying where (exit 1), and the folder stays.
mv "$cfg" "$dir/aside"
mkdir "$cfg"
set +e
"$config" --root "$dir/root" --set 9=22 > "$dir/out.txt" 2> "$dir/err.txt"
rc=$?
set -e
[ $rc -eq 1 ] || fail "a folder as config.bin: exit $rc, 1 expected"
grep -qx 'saved=0' "$dir/out.txt" || fail "a folder as config.bin: not saved=0"
head -1 "$dir/err.txt" | grep -q '^velko-config: the settings could not be saved to .*/Storage Card/VelkoData/config.bin (Is a directory)$' ||
  fail "a folder as config.bin: the failed save and why are not said: $(head -1 "$dir/err.txt")"
grep -qx 'setting.9=22' "$dir/out.txt" && fail "a folder as config.bin: the value not saved is printed"
[ -d "$cfg" ] || fail "the folder in the settings file's place was removed"
rmdir "$cfg"
mv "$dir/aside" "$cfg"
# A save that fails with the file in place (the file-size limit standing in for a full disk): saved=0,
# the reason said, exit 1, the file as it was, and the settings printed are those it holds (setting
# 16 still 45, not the 50 asked).
"$config" --root "$dir/root" --set 16=45 > /dev/null || fail "--set 16=45"
cp "$cfg" "$dir/before-full"
# The limit holds for the tool alone: its lines go through a pipe to a file of any size.
(
  trap '' XFSZ
  ulimit -f 1
  code=0
  "$config" --root "$dir/root" --set 16=50 2> "$dir/err.txt" || code=$?
  echo $code > "$dir/rc"
) | cat > "$dir/out.txt"
rc=$(cat "$dir/rc")
[ $rc -eq 1 ] || fail "a full disk: exit $rc, 1 expected"
grep -qx 'saved=0' "$dir/out.txt" || fail "a full disk: not saved=0"
head -1 "$dir/err.txt" | grep -q '^velko-config: the settings could not be saved to .*/Storage Card/VelkoData/config.bin (File too large)$' ||
  fail "a full disk: the failed save and why are not said: $(head -1 "$dir/err.txt")"
grep -qx 'setting.16=45' "$dir/out.txt" || fail "a full disk: setting 16 is not printed as the file holds it"
grep -qx 'setting.traffic_research_minutes=45' "$dir/out.txt" || fail "a full disk: setting 16 by name"
cmp -s "$cfg" "$dir/before-full" || fail "a full disk: the settings file changed"
# --list: every named setting with its range, default and meaning, as the table holds them.
"$config" --list > "$dir/out.txt" || fail "--list exit code"
[ "$(grep -c '^setting=[0-9]* name=[a-z][a-z0-9_]* low=-\{0,1\}[0-9]* high=[0-9]* default=-\{0,1\}[0-9]* meaning=' "$dir/out.txt")" = 64 ] ||
  fail "--list: 64 named settings"
grep -qx "setting=0 name=map_view_mode low=0 high=2 default=2 meaning=\"the map's view: 0 north up, 1 heading up, 2 bird's-eye\"" "$dir/out.txt" ||
  fail "--list: map_view_mode"
grep -qx 'setting=48 name=nearby_category low=-1 high=9 default=-1 meaning="the facility category of the nearby search (-1 none)"' "$dir/out.txt" ||
  fail "--list: nearby_category"
grep -q '^unnamed=13,62-63,67-199 ' "$dir/out.txt" || fail "--list: the settings without a name"
# One recent destination, by hand: count 1; name "home"; x 100, y 200, kind 8, values 0.
printf '\001\000\000\000home\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000d\000\000\000\310\000\000\000\010\000\000\000' \
  > "$dir/root/My Documents/Velko/DestPosition"
head -c 12 /dev/zero >> "$dir/root/My Documents/Velko/DestPosition"
"$config" --root "$dir/root" > "$dir/out.txt"
grep -qx 'recent.0=home 100 200 8' "$dir/out.txt" || fail "recent destination"
# A list that claims more records than it holds gives the whole records that are there.
{ printf '\002\000\000\000'; tail -c +5 "$dir/root/My Documents/Velko/DestPosition"; } > "$dir/bad"
cp "$dir/bad" "$dir/root/My Documents/Velko/DestPosition"
"$config" --root "$dir/root" > "$dir/out.txt"
grep -q '^recent=.* loaded=1 count=1$' "$dir/out.txt" || fail "whole record of a short list"
grep -qx 'recent.0=home 100 200 8' "$dir/out.txt" || fail "record of a short list"
# Refused arguments.
for args in "--set 200=1" "--set 5" "--set x=1" "--device" "--bogus 1" "--set 0=3" "--set 16=61" "--list --set 0=1"; do
  # shellcheck disable=SC2086
  if "$config" --root "$dir/root" $args > /dev/null 2>&1; then fail "accepted: $args"; fi
  set +e
  "$config" --root "$dir/root" $args > /dev/null 2>&1
  [ $? -eq 2 ] || fail "exit code 2 for: $args"
  set -e
done
# A refused value is named on a line before the usage text.
for args in "--set 3=abc" "--set 200=1" "--set x=1" "--device abc"; do
  set +e
  # shellcheck disable=SC2086
  "$config" --root "$dir/root" $args > /dev/null 2> "$dir/err.txt"
  code=$?
  set -e
  [ $code -eq 2 ] || fail "exit code 2 for: $args"
  head -1 "$dir/err.txt" | grep -q -- "^velko-config: $args: " || fail "the value is not named: $args"
done
echo "velko-config checks passed"
