#!/bin/sh
# velko headless on fresh copies of the sample device: the storage switch's notice is read whole in
# its box. The card's folder is in use; the memory's folder holds a different "가람-나루R.vkp" and
# "출장.pos", which the switch to the memory keeps aside as NAME(2): the one notice names both, and
# the box waiting for its answer (the draw log of its frame) shows every word of it, down to the
# second file's new name "출장(2).pos", within the box above its buttons. A third and fourth
# same-named file make the notice longer than the box holds at once: its pages show all of it,
# turned with the arrows. "메뉴" (21, 299), "메뉴전환" (172, 221), "사용자정보" (65, 132),
# "저장정보관리" (179, 126), its tab "저장위치" (175, 300), "PDA" (30, 88), "Apply" (120, 268); the
# box's "다음" (172, 237) and "확인" (120, 270).
set -u
dev=$1
velko=$2
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
fail() {
  echo "FAIL: $*"
  cat "$dir"/out/host.log "$dir"/out/msgbox.log "$dir/err.txt" 2> /dev/null | tail -20
  exit 1
}
memory="$dir/dev/My Documents/VelkoData"

# shown FRAME...: the texts the message box's lines show in the frames, in order, one a line (a
# text record of the box's lines, not covered).
shown() {
  for f in "$@"; do
    python3 - "$dir/out/frames/$f.draw.txt" << 'PY'
import re, sys
for line in open(sys.argv[1], encoding="utf-8"):
    m = re.match(r'text (\d+),(\d+),(\d+),(\d+) .* owner="Dialog/메시지" hidden="" text="((?:[^"\\]|\\.)*)"$', line.rstrip("\n"))
    if m:
        if int(m.group(4)) > 250:
            print("BELOW THE BOX: " + m.group(5))
        print(re.sub(r'\\(.)', r'\1', m.group(5)))
PY
  done
}
# bare TEXT: the text without blanks and line feeds (the box breaks its lines at blanks).
bare() { printf '%s' "$1" | tr -d ' \n'; }

# run NAME PAGES FILE...: the switch to the memory with those files different there; the box is
# left to its buttons: its frame, then PAGES - 1 turns with "다음", then "확인".
run() {
  name=$1
  pages=$2
  shift 2
  rm -rf "$dir/dev" "$dir/out"
  cp -r "$dev" "$dir/dev" || fail "copy the sample device"
  mkdir -p "$memory"
  card="$dir/dev/Storage Card/VelkoData"
  # The memory's file of each name: another of the card's files of its kind (a folder's points, a
  # route), readable and not the same bytes.
  for f in "$@"; do
    case $f in
    *.pos) other=position ;;
    "가람-나루R.vkp") other="메모R.vkp" ;;
    *) other="가람-나루R.vkp" ;;
    esac
    cp "$card/$other" "$memory/$f" || fail "$name: no $other on the card"
    cmp -s "$card/$f" "$memory/$f" && fail "$name: the card's $f is the same as its $other"
  done
  {
    printf 'answer 0\nwait 500\ntap 144 249\nwait 200\ntap 21 299\nwait 200\ntap 172 221\nwait 300\n'
    printf 'tap 65 132\nwait 300\ntap 179 126\nwait 300\ntap 175 300\nwait 300\ntap 30 88\nwait 300\n'
    printf 'tap 120 268\nwait 500\nsnapshot page1\n'
    p=2
    while [ "$p" -le "$pages" ]; do
      printf 'tap 172 237\nwait 200\nsnapshot page%d\n' "$p"
      p=$((p + 1))
    done
    printf 'answer no\ntap 120 270\nwait 300\nquit\n'
  } > "$dir/$name.script"
  VELKO_DRAWLOG=1 "$velko" --root "$dir/dev" --headless "$dir/$name.script" --out "$dir/out" --builtin-font \
    2> "$dir/err.txt" || fail "$name: exit 0 expected"
  [ -z "${KEEP:-}" ] || cp -r "$dir/out" "$dir/kept-$name"
  notice=$(head -1 "$dir/out/msgbox.log" | cut -f3)
  [ "$(head -1 "$dir/out/msgbox.log" | cut -f4-)" = "$(printf '3001\t4001')" ] ||
    fail "$name: the notice was not answered with its button: $(head -1 "$dir/out/msgbox.log")"
  frames=
  p=1
  while [ "$p" -le "$pages" ]; do
    frames="$frames page$p"
    p=$((p + 1))
  done
  # shellcheck disable=SC2086
  lines=$(shown $frames)
  printf '%s\n' "$lines" | grep -q '^BELOW THE BOX' && fail "$name: a line below the box: $lines"
  [ "$(bare "$lines")" = "$(bare "$notice")" ] ||
    fail "$name: the box shows
$lines
of the notice
$notice"
}

run two 1 "가람-나루R.vkp" "출장.pos"
case $notice in
*"가람-나루R(2).vkp"*"출장(2).pos"*) ;;
*) fail "the notice does not name both files kept aside: $notice" ;;
esac
printf '%s\n' "$lines" | grep -q "출장(2).pos" || fail "출장(2).pos is not on the screen: $lines"
cmp -s "$memory/출장(2).pos" "$dev/Storage Card/VelkoData/position" || fail "the memory's 출장.pos was not kept as 출장(2).pos"

run four 3 "가람-나루R.vkp" "출장.pos" "메모R.vkp" "이전경로R.vkp"
printf '%s\n' "$lines" | grep -q "이전경로R(2).vkp" || fail "the last file's new name is not on the screen: $lines"
echo "the storage switch's notice is read whole"
