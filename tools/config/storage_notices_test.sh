#!/bin/sh
# Each way a switch of the storage ends shows one notice, the true one, in velko (its saved-data
# screen, headless) and on the save-location page (velko-dialog): done (the screen's question
# alone, or the page's "적용하였습니다."), done with a file kept beside one of its name (that, in the
# same notice as "적용하였습니다." on the page, before the question on the screen), done with a file
# left behind (said, then the question), refused for two folders that are one or for a name the
# device cannot hold (the cause alone), and undone for a storage that fails on the way (string
# 61212 alone). Every box the run showed is compared, in order.
#   storage_notices_test.sh DEVICE VELKO VELKO-DIALOG VELKO-CONFIG
set -u
shared=$(cd "$1" && pwd)
velko=$2
dialog=$3
config=$4
dir=$(mktemp -d)
immutable= elsewhere=
cleanup() {
  [ -n "$immutable" ] && chattr -i "$immutable" 2> /dev/null
  [ -n "$elsewhere" ] && rm -rf "$elsewhere"
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  cat "$dir/err.txt" "$dir/out/msgbox.log" 2> /dev/null | tail -20
  exit 1
}
. "$(dirname "$0")/storage_device.sh"
. "$(dirname "$0")/saved_data_switch.sh"

applied='적용하였습니다.'
question='변경사항을 적용하였습니다. 환경설정을 계속하시겠습니까?'
failed='사용자 정보 저장 위치를 변경할 수 없습니다. 저장장치가 올바로 동작하는지 확인해 주십시요.'
met="'My Documents\\VelkoData\\position'에 같은 이름의 다른 파일이 있어 그 파일을 'My Documents\\VelkoData\\position(2)'에 보관하였습니다."
one="'Storage Card\\VelkoData'와(과) 'My Documents\\VelkoData'은(는) 같은 폴더이거나 한 폴더가 다른 폴더 안에 있어 아무 파일도 옮기지 않았습니다."
odd="'Storage Card\\VelkoData\\what?R.vkp'의 이름에 쓸 수 없는 문자가 있어 아무 파일도 옮기지 않았습니다. 이름을 바꾼 뒤 다시 시도해 주십시요."
behind="'My Documents\\VelkoData\\position'을(를) 옮기지 못해 이전 위치에 두었습니다. 다음에 시작할 때 다시 옮깁니다."

# The ways a switch from the card to the memory ends, each made on a fresh device: NAME.
make() {
  case $1 in
  done) ;;
  met) mkdir -p "$memory" && printf 'memory points' > "$memory/position" ;;
  one) rm -rf "$memory" && ln -s "../Storage Card/VelkoData" "$memory" ;;
  odd) printf 'odd' > "$card/what?R.vkp" ;;
  failing) rm -rf "$memory" && printf 'a file where the folder must be' > "$memory" ;;
  esac || fail "make $1"
}
# The texts of the boxes a run showed, one a line, in order.
boxes() { cut -f3 "$1"; }
# expect RUN LINE...: the boxes, exactly.
expect() {
  what=$1
  shift
  printf '%s\n' "$@" > "$dir/expected.txt"
  boxes "$dir/out/msgbox.log" | cmp -s "$dir/expected.txt" - ||
    fail "$what: the boxes were
$(boxes "$dir/out/msgbox.log")
and not
$(cat "$dir/expected.txt")"
}

# velko's saved-data screen: the notice (when one), then the question (when moved), answered.
for row in "done|no|$question" "met|ok no|$met|$question" "one|ok|$one" "odd|ok|$odd" "failing|ok|$failed"; do
  name=${row%%|*}
  rest=${row#*|}
  answers=${rest%%|*}
  lines=${rest#*|}
  fresh
  make "$name"
  # shellcheck disable=SC2086 # the answers are words
  saved_data_switch_script 88 $answers > "$dir/switch.script"
  rm -rf "$dir/out"
  "$velko" --root "$dev" --headless "$dir/switch.script" --out "$dir/out" --builtin-font > /dev/null 2> "$dir/err.txt" ||
    fail "velko, $name: exit $?"
  old=$IFS
  IFS='|'
  # shellcheck disable=SC2086 # the lines are split at |
  expect "velko, $name" $lines
  IFS=$old
done
echo "velko's saved-data screen: each ending one notice"

# A file left behind: the memory in use on the disk, the card's folder on a memory file system,
# the memory's points immutable: copied, then not removed once the switch is in force.
fresh
"$config" --root "$dev" --set current_storage=0 > /dev/null 2> "$dir/err.txt" || fail "to the memory: exit $?"
if [ -d /dev/shm ] && [ "$(stat -c %d /dev/shm)" != "$(stat -c %d "$dir")" ] && elsewhere=$(mktemp -d /dev/shm/velko-card-XXXXXX) &&
  chattr +i "$memory/position" 2> /dev/null; then
  immutable="$memory/position"
  rm -rf "$card" && ln -s "$elsewhere" "$card"
  saved_data_switch_script 114 ok no > "$dir/switch.script"
  rm -rf "$dir/out"
  "$velko" --root "$dev" --headless "$dir/switch.script" --out "$dir/out" --builtin-font > /dev/null 2> "$dir/err.txt" ||
    fail "velko, behind: exit $?"
  expect "velko, behind" "$behind" "$question"
  chattr -i "$immutable"
  immutable=
  echo "velko's saved-data screen: a file left behind said once"
else
  echo "velko's saved-data screen: a file left behind not tried (no memory file system or immutable files here)"
fi

# The save-location page (velko-dialog): "PDA", then "Apply", which moves the data.
for row in "done|$applied" "met|$applied $met" "one|$one" "failing|$failed"; do
  name=${row%%|*}
  line=${row#*|}
  fresh
  make "$name"
  printf 'wait 300\ntap 44 73\nwait 100\nanswer ok\ntap 119 269\nwait 100\n' > "$dir/page.script"
  rm -rf "$dir/out"
  "$dialog" --root "$dev" --page savelocation --script "$dir/page.script" --out "$dir/out" > /dev/null 2> "$dir/err.txt" ||
    fail "velko-dialog, $name: exit $?"
  expect "velko-dialog, $name" "$line"
done
echo "the save-location page: each ending one notice"
