#!/bin/sh
# velko on copies of the sample device whose stored data is damaged, headless. A user list with a
# wrong count keeps every record the file holds, the damaged file is kept aside under a name of its
# own (never over an earlier copy), the user is told once, and the next save does not lose a
# record. A voice index that cannot be used is said and the program runs on; a damaged skin archive
# or level file is said and the start ends with a non-zero exit.
set -u
dev=$1
velko=$2
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
. "$(dirname "$0")/velko_menu_common.sh"
damaged='저장된 정보 파일이 손상되었습니다.'
# start NAME [nonzero]: velko on the copy with $dir/NAME.script as it is (the script answers the
# boxes); exit 0 expected, or any other with "nonzero".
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
# The count field of a list file written as a signed 32-bit value.
setcount() {
  v=$(( $2 & 0xFFFFFFFF ))
  printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((v & 255)) $((v >> 8 & 255)) $((v >> 16 & 255)) $((v >> 24 & 255)))" |
    dd of="$1" bs=1 seek=0 count=4 conv=notrunc 2> /dev/null
}
sample_recent="$dev/My Documents/Velko/DestPosition"
[ "$(int32 "$sample_recent" 0)" = 4 ] || fail "the sample's four recent destinations"
# Only the count was damaged: the four records are the sample's.
tail -c +5 "$sample_recent" > "$dir/records"
printf 'answer ok\nwait 500\ntap 144 249\nwait 200\nsnapshot start\nquit\n' > "$dir/told.script"

# ---- The recent destinations with their count damaged three ways: all four records kept, the
# damaged bytes kept aside, a whole file in place, the user told once.
for count in -1 9 1; do
  fresh
  setcount "$user" "$count"
  cp "$user" "$dir/damaged"
  start told
  box "$damaged" "count $count"
  box "최근목적지: 읽을 수 있는 4개를 불러왔습니다." "count $count"
  [ "$(grep -c "$damaged" "$dir/out/msgbox.log")" = 1 ] || fail "count $count: told more than once"
  cmp -s "$user.bad" "$dir/damaged" || fail "count $count: the damaged file was not kept as it was"
  [ "$(int32 "$user" 0)" = 4 ] || fail "count $count: the list file holds $(int32 "$user" 0)"
  tail -c +5 "$user" | cmp -s - "$dir/records" || fail "count $count: the records are not the file's four"
done

# The next route still adds to the four: a damaged count and then "바로탐색" to row 1 of the list
# ("사용자정보" > "최근목적지관리", tab "텝_목적지", row 1) leaves five entries.
fresh
setcount "$user" -1
cat > "$dir/route.script" << SCRIPT
answer ok
wait 500
tap 144 249
wait 200
$route_to_recent
quit
SCRIPT
start route
[ "$(int32 "$user" 0)" = 5 ] || fail "after the route: $(int32 "$user" 0) recent destinations, 5 expected"

# ---- The registered safe-driving points with a count too large, where a copy kept at an earlier
# start is already: the new copy gets a name of its own.
fresh
setcount "$store/guidepoint" 100
cp "$store/guidepoint" "$dir/damaged"
echo "kept before" > "$store/guidepoint.bad"
start told
box "안전운행지점: 읽을 수 있는 2개를 불러왔습니다." "safe points"
[ "$(cat "$store/guidepoint.bad")" = "kept before" ] || fail "the earlier copy was overwritten"
cmp -s "$store/guidepoint.bad2" "$dir/damaged" || fail "the damaged safe points were not kept as guidepoint.bad2"
[ "$(int32 "$store/guidepoint" 0)" = 2 ] || fail "the safe points file holds $(int32 "$store/guidepoint" 0)"

# ---- An empty voice index: said at the start, and the program runs on.
fresh
: > "$dir/dev/Storage Card/MapData/Wave/Wav.idx"
start told
box "음성 안내 데이터를 읽을 수 없습니다." "empty voice index"
has_frame start

# ---- A skin archive cut inside its index: said, and the start ends.
fresh
skin="$dir/dev/Program Files/Velko/res/ResData.bin"
head -c 300 "$skin" > "$dir/cut" && mv "$dir/cut" "$skin"
printf 'answer ok\nquit\n' > "$dir/ended.script"
start ended nonzero
box "화면 구성 데이터" "damaged skin"

# ---- level.bin whose level 0 scale lost its upper bytes (1): said (string 214), the start ends.
fresh
printf '\001\000\000\000' | dd of="$dir/dev/Storage Card/MapData/level.bin" bs=1 seek=4 count=4 conv=notrunc 2> /dev/null
start ended nonzero
box "지도 정보를 읽을 수 없습니다." "damaged level.bin"
echo "velko damaged-data checks passed"
