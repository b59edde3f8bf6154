#!/bin/sh
# velko headless on copies of the sample device whose configuration files are damaged: the map's
# level table and the voice index are checked at the start and their damage said, a settings
# file whose mark is damaged gives none of its values (the defaults), is moved aside, written whole
# with the defaults and said as it happened, settings outside their range are taken as their
# defaults without a word (that is no damage), and a registered-point file with a damaged count keeps its points, is moved aside
# and said; a driving trail cut short or of the right size but no trail is kept aside, said, and a
# fresh trail recorded and saved in its place.
set -u
dev=$1
velko=$2
config=$3
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
. "$(dirname "$0")/velko_menu_common.sh"
damaged='저장된 정보 파일이 손상되었습니다.'
settings="$dir/dev/Storage Card/VelkoData/config.bin"
data="$dir/dev/Storage Card/MapData"
start() {
  rm -rf "$dir/out"
  "$velko" --root "$dir/dev" --headless "$dir/$1.script" --out "$dir/out" --builtin-font 2> "$dir/err.txt"
  code=$?
  if [ "${2:-}" = nonzero ]; then
    [ $code != 0 ] || fail "$1: a non-zero exit expected"
  else
    [ $code = 0 ] || fail "$1: exit $code"
  fi
}
box() { grep -qF -- "$1" "$dir/out/msgbox.log" || fail "$2: no message '$1'"; }
nobox() { grep -qF -- "$1" "$dir/out/msgbox.log" && fail "$2: message '$1' again"; }
ff64() { head -c 64 /dev/zero | tr '\000' '\377' | dd of="$1" bs=1 seek=0 count=64 conv=notrunc 2> /dev/null; }
printf 'answer ok\nwait 500\ntap 144 249\nwait 200\nsnapshot start\nquit\n' > "$dir/told.script"
printf 'answer ok\nquit\n' > "$dir/ended.script"

# ---- level.bin with its first 64 bytes 0xFF, or cut to half: said (string 214), the start ends.
fresh
ff64 "$data/level.bin"
start ended nonzero
box "지도 정보를 읽을 수 없습니다." "level.bin with 0xFF"
fresh
head -c 96 "$data/level.bin" > "$dir/half" && mv "$dir/half" "$data/level.bin"
start ended nonzero
box "지도 정보를 읽을 수 없습니다." "level.bin cut to half"

# ---- Wav.idx with its first 64 bytes 0xFF: the voice data is said unusable, the program runs on.
fresh
ff64 "$data/Wave/Wav.idx"
start told
box "음성 안내 데이터를 읽을 수 없습니다." "Wav.idx with 0xFF"
has_frame start

# ---- A settings file whose mark was damaged, its 200 values whole: none of them is taken (a file
# that is not whole is as if missing), the file is moved aside, a whole one written with the
# defaults, and that said with where the damaged one is, once.
fresh
"$config" --root "$dir/dev" --set voice_guidance=0 --set night_start_hour=22 > /dev/null || fail "velko-config --set"
# The defaults: what the device reads without a settings file.
mv "$settings" "$dir/whole"
"$config" --root "$dir/dev" | grep '^setting\.' > "$dir/defaults.txt" || fail "velko-config without a settings file"
mv "$dir/whole" "$settings"
grep -qx 'setting.voice_guidance=1' "$dir/defaults.txt" || fail "the voice guidance is off by default"
printf '\145' | dd of="$settings" bs=1 seek=0 count=1 conv=notrunc 2> /dev/null
cp "$settings" "$dir/damaged"
start told
box "$damaged" "damaged config.bin"
box "환경설정: 읽을 수 있는 설정이 없어 기본값으로 시작합니다. 손상된 파일은 'Storage Card\\VelkoData\\config.bin.bad'에 보관하였습니다." "damaged config.bin"
cmp -s "$settings.bad" "$dir/damaged" || fail "the damaged settings file was not kept as it was"
"$config" --root "$dir/dev" > "$dir/config.txt" || fail "velko-config after the start"
grep -q '^settings=read$' "$dir/config.txt" || fail "no whole settings file was written"
grep '^setting\.' "$dir/config.txt" | cmp -s - "$dir/defaults.txt" || fail "the settings are not the defaults"
start told
nobox "환경설정" "the start after the damaged config.bin"

# ---- The registered points of "기본" with their count damaged: every point kept, the damaged
# file kept aside, the user told, and a point registered afterwards adds to them.
fresh
points="$dir/dev/Storage Card/VelkoData/position"
n=$(( ($(wc -c < "$points") - 4) / 30 ))
printf '\377\377\377\377' | dd of="$points" bs=1 seek=0 count=4 conv=notrunc 2> /dev/null
cp "$points" "$dir/damaged"
start told
box "$damaged" "damaged registered points"
box "등록지점(기본): 읽을 수 있는 ${n}개를 불러왔습니다." "damaged registered points"
cmp -s "$dir/dev/Storage Card/VelkoData/Position.bad" "$dir/damaged" || fail "the damaged point file was not kept as it was"
# (Names resolve without regard to case: the new file is written under the program's own spelling.)
points=$(find "$dir/dev/Storage Card/VelkoData" -maxdepth 1 -iname position)
[ "$(int32 "$points" 0)" = "$n" ] || fail "the point file holds $(int32 "$points" 0), $n expected"
tail -c +5 "$dir/damaged" > "$dir/records"
tail -c +5 "$points" | cmp -s - "$dir/records" || fail "the points are not the damaged file's"
start told
nobox "등록지점" "the start after the damaged point file"

# ---- Settings outside their range (a minimum speed and a road-class speed of 2147483647 with the
# class speeds on, written into the file by hand), then a route from the recent destinations: the
# defaults are taken, nothing is said and the file is not moved; the route runs (under the
# sanitizers: without overflow).
fresh
# Setting n is the int32 at byte 4 + 4n: 21 at 88, 22 at 92, 23 at 96.
printf '\377\377\377\177\000\000\000\000\377\377\377\177' |
  dd of="$settings" bs=1 seek=88 count=12 conv=notrunc 2> /dev/null
cat > "$dir/route.script" << SCRIPT
answer ok
wait 500
tap 144 249
wait 200
$route_to_recent
quit
SCRIPT
start route
nobox "$damaged" "settings out of range"
nobox "환경설정" "settings out of range"
[ -e "$settings.bad" ] && fail "a settings file with values out of range was moved aside"
"$config" --root "$dir/dev" > "$dir/config.txt" || fail "velko-config after the start"
grep -q '^settings=read$' "$dir/config.txt" || fail "the settings file is not read whole"
grep -q '^setting.21=0$' "$dir/config.txt" || fail "setting 21 is not its default 0"
grep -q '^setting.22=0$' "$dir/config.txt" || fail "setting 22 (in range) was changed"
grep -q '^setting.23=10$' "$dir/config.txt" || fail "setting 23 is not its default 10"
# ---- The driving trail (shown and recorded, setting 1 on) cut short, then of the right size but
# 0xFF throughout (its segment and count -1): each kept aside as it was under a name of its own,
# said with where it went, and the trail started afresh: the three fixes fed at one spot make one
# point, saved as the program ends in a whole trail file the next start reads without a word.
fresh
trail="$dir/dev/My Documents/Velko/locus.bin"
"$config" --root "$dir/dev" --set 1=1 > /dev/null || fail "velko-config --set 1=1"
cp "$(dirname "$0")"/gps_feed/fix*.nmea "$dir/"
cat > "$dir/trail.script" << 'SCRIPT'
answer ok
wait 500
tap 144 249
wait 200
serial feed COM1 fix0.nmea
wait 1000
serial feed COM1 fix1.nmea
wait 1000
serial feed COM1 fix2.nmea
wait 1000
quit
SCRIPT
start told
[ "$(wc -c < "$trail")" = 24492 ] || fail "no trail saved on the sample"
head -c 5000 "$trail" > "$dir/cut"
head -c 24492 /dev/zero | tr '\000' '\377' > "$dir/garbage"
n=0
for damage in cut garbage; do
  n=$((n + 1))
  kept="locus.bin.bad"
  [ $n = 1 ] || kept="locus.bin.bad$n"
  cp "$dir/$damage" "$trail"
  start trail
  box "$damaged" "$damage locus.bin"
  box "주행 궤적: 읽을 수 없어 새로 기록합니다." "$damage locus.bin"
  box "My Documents\\Velko\\$kept" "$damage locus.bin"
  cmp -s "$dir/dev/My Documents/Velko/$kept" "$dir/$damage" || fail "the $damage trail was not kept as it was"
  [ "$(wc -c < "$trail")" = 24492 ] || fail "$damage: no whole trail saved after it"
  # Segment 0, one point (offsets 24480 and 24488), its box set (min x first).
  [ "$(int32 "$trail" 24480)" = 0 ] || fail "$damage: the new trail's segment is $(int32 "$trail" 24480)"
  [ "$(int32 "$trail" 24488)" = 1 ] || fail "$damage: the new trail holds $(int32 "$trail" 24488) points, 1 expected"
  [ "$(int32 "$trail" 0)" != 0 ] || fail "$damage: the new trail's point has no box"
done
cmp -s "$dir/dev/My Documents/Velko/locus.bin.bad" "$dir/cut" || fail "the first kept trail was changed"
cp "$trail" "$dir/saved"
start told
nobox "주행 궤적" "the start after the damaged trail"
[ -e "$dir/dev/My Documents/Velko/locus.bin.bad3" ] && fail "the good new trail was taken for a damaged one"
cmp -s "$trail" "$dir/saved" || fail "the trail read at the start was not saved back as it was"

echo "velko damaged-files checks passed"
