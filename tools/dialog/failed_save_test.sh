#!/bin/sh
# velko-dialog on the sample device with a storage that refuses to write (failwrites=N): a deletion
# or a settings change that cannot be stored is said (string 61219), and the screen keeps what the
# files still hold: the row stays in its list, the setting keeps its stored value and the main view
# is not asked to show the change.
set -u
dev=$(cd "$1" && pwd)
tool=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; [ -f "$dir/out.txt" ] && cat "$dir/out.txt" "$dir/err.txt" "$dir/frames/msgbox.log"; exit 1; }
has() { grep -qxF -- "$1" "$dir/out.txt" || fail "$2: no line '$1'"; }
lacks() { grep -qF -- "$1" "$dir/out.txt" && fail "$2: line '$1'"; return 0; }
box() { grep -qF -- "$1" "$dir/frames/msgbox.log" || fail "$2: no message box '$1'"; }
nobox() { grep -qF -- "$1" "$dir/frames/msgbox.log" && fail "$2: message box '$1'"; return 0; }
cannot='저장장치에 파일을 저장할 수 없습니다.'
user="My Documents/Velko/DestPosition"
store="Storage Card/VelkoData"
# run dialog|page NAME SCRIPT-TEXT [--set K=V]...: on a fresh copy of the device.
run() {
  kind=$1 name=$2 text=$3
  shift 3
  rm -rf "$dir/dev" "$dir/frames"
  cp -r "$dev" "$dir/dev"
  printf '%b' "$text" > "$dir/run.script"
  "$tool" --root "$dir/dev" "--$kind" "$name" "$@" --script "$dir/run.script" --out "$dir/frames" \
    > "$dir/out.txt" 2> "$dir/err.txt"
  code=$?
  [ $code = 0 ] || fail "$name: exit $code"
}
back='tap 175 18\nwait 100\n'

# ---- Deleting a recent destination that cannot be written: the row and the entry stay.
run dialog recent "wait 100\nanswer yes\nanswer ok\ntap 47 270\nwait 100\nsnapshot kept\n$back" \
  --set row=3 --set type=2 --set failwrites=1
box "'나루역 앞'를 삭제 하시겠습니까?" "the deletion question"
box "$cannot" "the failure said"
has rows=4 "the row stays"
has "row.3=나루역 앞" "the row deleted in vain is shown"
has count.recent=4 "the entry stays in the list"
lacks written= "nothing written"
cmp -s "$dev/$user" "$dir/dev/$user" || fail "the recent-destination file changed"

# ---- A registered safe-driving point, then a switched-off one, whose file cannot be written.
run dialog safedrive "wait 100\nanswer yes\nanswer ok\ntap 47 264\nwait 100\n$back" --set row=1 --set failwrites=1
box "$cannot" "delete: the failure said"
has rows=2 "delete: both rows stay"
has "row.1=1234@학교앞" "delete: the row stays"
has count.safe=2 "delete: both points stay"
lacks written= "delete: nothing written"
run dialog safedrive "wait 100\ntap 124 45\nwait 100\nanswer yes\nanswer ok\ntap 47 264\nwait 100\n$back" \
  --set failwrites=1
box "$cannot" "restore: the failure said"
has rows=1 "restore: the row stays"
has count.safeoff=1 "restore: the point stays switched off"
has restored=0 "restore: nothing restored for the guidance"
lacks written= "restore: nothing written"

# ---- Settings pages. Display: "표시 안함" unchecked and saved on leaving (yes); the save fails,
# so the stored -3 stays and the main screen's POI bar is not changed.
run page display "wait 300\ntap 91 302\nwait 100\ntap 45 268\nwait 100\nanswer yes\nanswer ok\n$back" \
  --set 3=-3 --set failwrites=1
box "설정사항을 저장하시겠습니까?" "display: the save question"
box "$cannot" "display: the failure said"
has result=3 "display: left"
has setting.3=-3 "display: the stored value stays"
lacks view=SetPoiBarEntry "display: the bar's entry untouched"
lacks view=SetPoiBarSelection "display: the bar's selection untouched"
lacks written= "display: nothing written"
# Sound: button sounds off and "Apply": not stored, so not applied; the page stays (no "continue?"
# question) until "이전", which asks again.
run page sound "wait 300\ntap 178 302\nwait 100\ntap 145 73\nwait 100\nanswer ok\ntap 119 266\nwait 100\nanswer no\n$back" \
  --set failwrites=1
box "$cannot" "sound: the failure said"
nobox "환경설정을 계속하시겠습니까?" "sound: no applied question"
box "설정사항을 저장하시겠습니까?" "sound: still changed on leaving"
has setting.66=1 "sound: button sounds stay on"
lacks "view=SetClickSound 0" "sound: the click stays"
lacks "view=SetMessageBoxSound 0" "sound: the box sound stays"
has result=3 "sound: left by 이전"
# Save location: "PDA" and "Apply": the page takes the new place and moves the user's files there,
# whose settings file the move writes as its last step; the move cannot make its first change, so
# that alone is said (61212, nothing said applied first), nothing is moved or written and setting
# 64 stays.
run page savelocation "wait 300\ntap 44 73\nwait 100\nanswer ok\ntap 119 269\nwait 100\n$back" \
  --set failwrites=1
nobox "적용하였습니다." "location: nothing said applied"
box "사용자 정보 저장 위치를 변경할 수 없습니다." "location: the failure said"
has setting.64=1 "location: the card stays"
lacks written= "location: nothing written"
echo "failed saves ok"
