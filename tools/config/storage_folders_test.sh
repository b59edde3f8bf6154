#!/bin/sh
# The storage switch where the device's two storage folders are not two: one folder under two names
# (the card's folder a link to the memory's, the memory's a link to the card's, a bind mount, the
# card named after "My Documents" in device.ini) or the card's folder inside the memory's. In
# velko-config (--set current_storage=0), in velko (its saved-data screen, headless) and in
# velko-dialog (the save-location page) alike: nothing moves, every entry of the device (files by
# their bytes, links by where they point) is as before, the cause is said (alone: nothing blames
# the card first) and the storage in use stays. Then the settings and the record as input: a damaged settings file keeps the storage whose
# folder holds it, a damaged record is kept aside and said, a storage change under another device
# type is refused.
#   storage_folders_test.sh DEVICE VELKO-CONFIG VELKO VELKO-DIALOG
set -u
shared=$(cd "$1" && pwd)
config=$2
velko=$3
dialog=$4
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() {
  echo "FAIL: $*"
  cat "$dir/out.txt" "$dir/err.txt" "$dir/out/msgbox.log" 2> /dev/null | tail -20
  exit 1
}
. "$(dirname "$0")/storage_device.sh"
# Every entry of the device as the disk holds it, but for what a start of velko writes of its own
# (its folder "My Documents/Velko", the object store, the registry).
. "$(dirname "$0")/../folder_snapshot.sh"
tree() {
  snapshot "$dev" | grep -v -e '\./My Documents/Velko\(/\| \|$\)' -e '\./objectstore' -e '\./registry\.reg'
}
# The same but for the two storage folders.
outside() { tree | grep -v -e '\./My Documents/VelkoData\(/\| \|$\)' -e '\./Storage Card/VelkoData\(/\| \|$\)'; }
inforce() { "$config" --root "$dev" 2> /dev/null | sed -n 's/^setting.current_storage=//p'; }
said() { grep -qF -- "$1" "$2" || fail "$3: not said ('$1')"; }
unsaid() { grep -qF -- "$1" "$2" && fail "$3: said ('$1')"; return 0; }

# The layouts, each a way the two folders are one or one holds the other. The user's files stay in
# the folder the card's name reaches.
layout() { # NAME
  case $1 in
  card-link)
    mkdir -p "$memory" && mv "$card"/* "$memory/" && rmdir "$card" && ln -s "../My Documents/VelkoData" "$card" ;;
  memory-link)
    rm -rf "$memory" && mkdir -p "$dev/My Documents" && ln -s "../Storage Card/VelkoData" "$memory" ;;
  card-named-my-documents)
    mv "$dev/Storage Card/MapData" "$dev/My Documents/MapData" && rm -rf "$memory" &&
      mv "$card" "$memory" && rm -rf "$dev/Storage Card" && printf 'card=My Documents\n' >> "$dev/device.ini" ;;
  card-inside-memory)
    mkdir -p "$memory" && mv "$dev/Storage Card" "$memory/sd" && ln -s "My Documents/VelkoData/sd" "$dev/Storage Card" ;;
  esac || fail "make the layout $1"
}
cause() { # NAME: the words velko-config gives
  case $1 in
  card-inside-memory) echo "the folder moved from lies inside the one moved to" ;;
  *) echo "the two folders are one" ;;
  esac
}

# The program's saved-data screen, switched to the memory; the one notice that follows is answered.
. "$(dirname "$0")/saved_data_switch.sh"
saved_data_switch_script 88 ok > "$dir/switch.script"
printf 'wait 300\ntap 44 73\nwait 100\nanswer ok\ntap 119 269\nwait 100\n' > "$dir/page.script"

for name in card-link memory-link card-named-my-documents card-inside-memory; do
  for program in config velko dialog; do
    what="$name, $program"
    fresh
    layout "$name"
    tree > "$dir/before.txt"
    [ "$(inforce)" = 1 ] || fail "$what: the card is not in use at first"
    case $program in
    config)
      "$config" --root "$dev" --set current_storage=0 > "$dir/out.txt" 2> "$dir/err.txt"
      code=$?
      [ $code = 1 ] || fail "$what: exit $code, 1 expected"
      grep -qx saved=0 "$dir/out.txt" || fail "$what: not saved=0"
      said "nothing moved: " "$dir/err.txt" "$what"
      said ": $(cause "$name"); the storage in use is as it was" "$dir/err.txt" "$what"
      ;;
    velko)
      rm -rf "$dir/out"
      "$velko" --root "$dev" --headless "$dir/switch.script" --out "$dir/out" --builtin-font > "$dir/out.txt" 2> "$dir/err.txt" ||
        fail "$what: exit $?"
      unsaid "사용자 정보 저장 위치를 변경할 수 없습니다." "$dir/out/msgbox.log" "$what"
      unsaid "적용하였습니다" "$dir/out/msgbox.log" "$what"
      said "아무 파일도 옮기지 않았습니다." "$dir/out/msgbox.log" "$what"
      ;;
    dialog)
      rm -rf "$dir/out"
      "$dialog" --root "$dev" --page savelocation --script "$dir/page.script" --out "$dir/out" > "$dir/out.txt" 2> "$dir/err.txt" ||
        fail "$what: exit $?"
      unsaid "사용자 정보 저장 위치를 변경할 수 없습니다." "$dir/out/msgbox.log" "$what"
      unsaid "적용하였습니다" "$dir/out/msgbox.log" "$what"
      said "아무 파일도 옮기지 않았습니다." "$dir/out/msgbox.log" "$what"
      ;;
    esac
    tree | cmp -s - "$dir/before.txt" || fail "$what: the device changed: $(tree | diff "$dir/before.txt" - | head -6)"
    [ "$(inforce)" = 1 ] || fail "$what: the storage in use changed"
  done
done
echo "one folder under two names, or one inside the other: nothing moved, said, by velko-config, velko and velko-dialog"

# A bind mount of the card's folder on the memory's: in a namespace of its own, where one can be made.
if unshare -rm true 2> /dev/null; then
  fresh
  mkdir -p "$memory"
  tree > "$dir/before.txt"
  unshare -rm sh -c 'mount --bind "$1" "$2" && "$3" --root "$4" --set current_storage=0' sh "$card" "$memory" "$config" "$dev" \
    > "$dir/out.txt" 2> "$dir/err.txt"
  code=$?
  [ $code = 1 ] || fail "a bind mount: exit $code, 1 expected"
  said "the two folders are one" "$dir/err.txt" "a bind mount"
  tree | cmp -s - "$dir/before.txt" || fail "a bind mount: the device changed"
  echo "a bind mount: nothing moved"
else
  echo "a bind mount: not tried (no user namespace with mounts here)"
fi

# A setting changed where the two storage folders are one: the one settings file written is the one
# the device reads first, under whichever name: saved=1, exit 0, nothing said, one file (both names
# reach the same one), the change read back. A bind mount where one can be made.
# changed NAME [RUN...]: velko-config --set map_view_mode=0 on the device, run through RUN.
changed() {
  what="$1, velko-config --set map_view_mode=0"
  shift
  "$@" "$config" --root "$dev" --set map_view_mode=0 > "$dir/out.txt" 2> "$dir/err.txt"
  code=$?
  [ $code = 0 ] || fail "$what: exit $code, 0 expected"
  grep -qx saved=1 "$dir/out.txt" || fail "$what: $(grep '^saved=' "$dir/out.txt"), saved=1 expected"
  [ ! -s "$dir/err.txt" ] || fail "$what: said $(head -2 "$dir/err.txt")"
  "$@" "$config" --root "$dev" > "$dir/out.txt" 2> /dev/null
  grep -qx setting.map_view_mode=0 "$dir/out.txt" || fail "$what: read back $(grep '^setting.map_view_mode=' "$dir/out.txt")"
}
one_file() { # WHAT: the settings file under both names is one
  [ "$(stat -L -c %d:%i "$memory/config.bin")" = "$(stat -L -c %d:%i "$card/config.bin")" ] ||
    fail "$1: two settings files: $(ls -liL "$memory" "$card" | grep config)"
}
for name in card-link memory-link card-named-my-documents; do
  fresh
  layout "$name"
  changed "$name"
  [ $name = card-named-my-documents ] || one_file "$name"
done
if unshare -rm true 2> /dev/null; then
  fresh
  mkdir -p "$memory"
  changed "a bind mount" unshare -rm sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh "$card" "$memory"
  [ ! -e "$memory/config.bin" ] || fail "a bind mount: a settings file left under the memory's folder"
fi
echo "one folder under two names: a change saved there is saved"

# A settings file read with damage keeps the storage whose folder holds it: zero-filled, and its first
# sector zeroed, on the card in use; velko-config and velko start there, and no memory folder is made.
for damage in zero sector; do
  fresh
  rm -rf "$memory"
  if [ $damage = zero ]; then
    head -c 1004 /dev/zero > "$card/config.bin"
  else
    dd if=/dev/zero of="$card/config.bin" bs=512 count=1 conv=notrunc 2> /dev/null
  fi
  "$config" --root "$dev" > "$dir/out.txt" 2> "$dir/err.txt" || fail "$damage: velko-config exit $?"
  grep -qx setting.current_storage=1 "$dir/out.txt" || fail "$damage: velko-config reads $(grep current_storage "$dir/out.txt")"
  rm -rf "$dir/out"
  # (The start says the damaged file was kept aside: one notice.)
  printf 'answer ok\nwait 500\ntap 144 249\nwait 200\nquit\n' > "$dir/start.script"
  "$velko" --root "$dev" --headless "$dir/start.script" --out "$dir/out" --builtin-font > /dev/null 2> "$dir/err.txt" ||
    fail "$damage: velko exit $?"
  said "config.bin.bad" "$dir/out/msgbox.log" "$damage: velko"
  [ ! -e "$memory" ] || [ -z "$(ls "$memory")" ] || fail "$damage: files in the memory's folder: $(ls "$memory")"
  [ "$(inforce)" = 1 ] || fail "$damage: the storage in use moved to $(inforce)"
  [ -e "$card/config.bin.bad" ] || fail "$damage: the damaged file not kept"
done
echo "a damaged settings file: the card stays in use"

# A damaged record left in the card's folder: velko-config --set and velko's start keep it aside and
# say so; the files outside the two storage folders keep their bytes.
for program in config velko; do
  fresh
  mkdir -p "$memory"
  printf 'memory points' > "$memory/position"
  printf 'velko storage change from 1 to 0\nmoved\t..\\..\\registry.reg\t\nend 1\n' > "$card/StorageChange.txt"
  cp "$card/StorageChange.txt" "$dir/record"
  outside > "$dir/outside.txt"
  cp "$dev/registry.reg" "$dir/registry" || fail "the sample has no registry"
  if [ $program = config ]; then
    "$config" --root "$dev" --set 199=0 > "$dir/out.txt" 2> "$dir/err.txt" || fail "a damaged record, $program: exit $?"
    grep -qxF "storage_record_kept=$card/StorageChange.txt.bad" "$dir/out.txt" || fail "a damaged record: not said on standard output"
    said "is damaged: kept as $card/StorageChange.txt.bad" "$dir/err.txt" "a damaged record, $program"
  else
    rm -rf "$dir/out"
    printf 'answer ok\nwait 500\ntap 144 249\nwait 200\nquit\n' > "$dir/start.script"
    "$velko" --root "$dev" --headless "$dir/start.script" --out "$dir/out" --builtin-font > /dev/null 2> "$dir/err.txt" ||
      fail "a damaged record, velko: exit $?"
    said "손상되어" "$dir/out/msgbox.log" "a damaged record, velko"
  fi
  cmp -s "$card/StorageChange.txt.bad" "$dir/record" || fail "a damaged record, $program: not kept as it was"
  outside | cmp -s - "$dir/outside.txt" || fail "a damaged record, $program: a file outside the storage folders changed"
  [ -s "$dev/registry.reg" ] || fail "a damaged record, $program: the registry the record names is gone"
  [ $program = velko ] || cmp -s "$dev/registry.reg" "$dir/registry" || fail "a damaged record, $program: the registry changed"
  [ "$(cat "$card/position(2)")" = "memory points" ] || fail "a damaged record, $program: the memory's points did not join the card's"
done
echo "a damaged record: kept aside and said, nothing outside the storage folders touched"

# A storage change under another device type than the device's is refused, the device as it was.
fresh
tree > "$dir/before.txt"
"$config" --root "$dev" --device 9 --set current_storage=0 > "$dir/out.txt" 2> "$dir/err.txt"
code=$?
[ $code = 2 ] || fail "--device 9 --set current_storage=0: exit $code, 2 expected"
said "is changed only under the device's own type" "$dir/err.txt" "--device 9"
tree | cmp -s - "$dir/before.txt" || fail "--device 9: the device changed"
echo "a storage change under another device type: refused"
