#!/bin/sh
# A damaged settings file is read as if it were missing, in velko-config and in velko (headless) on
# copies of the sample device. One table: the damage a device meets (zeroed by a power cut, cut
# short, another version's mark, a byte short of its end) x where it lies (the memory's folder, the
# card's) x what the other folder holds (a whole settings file beside the user's routes and points;
# those files without a settings file; nothing, the user's files lying beside the damaged file).
# Each row checks the values read (the other folder's file, or every default: never what the
# damage left), the storage in use (the folder of the whole file, else the folder that holds the
# user's files), what velko says, and that its saved-route list shows the user's routes; then the
# next start reads a whole file there without a word. velko-dialog's pages read the settings the
# same way, and say the damaged file they set aside. A file longer than the 1004 bytes the store
# writes (bytes past its end) is no damage: every program reads its values and leaves it as it is.
#   damaged_settings_test.sh DEVICE VELKO-CONFIG VELKO VELKO-DIALOG
set -u
shared=$(cd "$1" && pwd)
config=$2
velko=$3
dialog=$4
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
fail() {
  echo "FAIL: $row: $*"
  cat "$dir/out.txt" "$dir/err.txt" "$dir/out/msgbox.log" 2> /dev/null | tail -20
  exit 1
}
row="setting up"
dev=$dir/dev
folders="My Documents/VelkoData|Storage Card/VelkoData"
folder() { echo "$folders" | cut -d'|' -f$(($1 + 1)); }
device_path() { folder "$1" | tr / '\\'; }
# The user's files of the sample (its routes and points), without its settings file.
user=$dir/user
mkdir -p "$user" && cp -R "$shared/Storage Card/VelkoData/." "$user/" && rm -f "$user/config.bin" ||
  fail "copy the sample's user files"
ls "$user"/*R.vkp > /dev/null 2>&1 || fail "the sample holds no saved route"
# The routes as the list shows them: their file names.
(cd "$user" && ls -- *R.vkp) | LC_ALL=C sort > "$dir/routes.txt"

# A whole file of the user's, naming storage N: the voice guidance off, the night from 22.
fresh() {
  rm -rf "$dev"
  cp -rs "$shared" "$dev" && rm -rf "$dev/My Documents" "$dev/Storage Card/VelkoData" &&
    cp -R "$shared/My Documents" "$dev/" || fail "copy the sample device"
}
fresh
cp -R "$user" "$dev/Storage Card/VelkoData" && cp "$shared/Storage Card/VelkoData/config.bin" "$dev/Storage Card/VelkoData/" ||
  fail "the sample's card folder"
"$config" --root "$dev" --set voice_guidance=0 --set night_start_hour=22 > "$dir/out.txt" 2> "$dir/err.txt" ||
  fail "velko-config --set"
cp "$dev/Storage Card/VelkoData/config.bin" "$dir/whole1"
[ "$(wc -c < "$dir/whole1")" = 1004 ] || fail "the whole file is $(wc -c < "$dir/whole1") bytes"
# Setting 64 (current_storage) is the int32 at byte 4 + 4 * 64 = 260.
cp "$dir/whole1" "$dir/whole0"
printf '\000' | dd of="$dir/whole0" bs=1 seek=260 conv=notrunc 2> /dev/null

# damage KIND FILE: FILE damaged as KIND.
damage() {
  case $1 in
  zeroed) head -c 1004 /dev/zero > "$2.new" ;;
  cut) head -c 600 "$2" > "$2.new" ;;
  version) { printf 'c'; tail -c +2 "$2"; } > "$2.new" ;; # the mark 99
  short) head -c 1003 "$2" > "$2.new" ;;
  esac
  mv "$2.new" "$2"
}

# The start: the notice answered, the start-up warning closed, the saved-route list opened.
. "$(dirname "$0")/saved_data_switch.sh"
{
  echo 'answer ok'
  saved_data_screen
  printf 'snapshot saved-routes\nquit\n'
} > "$dir/start.script"
start() {
  rm -rf "$dir/out"
  VELKO_DRAWLOG=1 "$velko" --root "$dev" --headless "$dir/start.script" --out "$dir/out" --builtin-font \
    > /dev/null 2> "$dir/err.txt" || fail "velko: exit $?"
  [ -z "${KEEP:-}" ] || cp -R "$dir/out" "$dir/kept-$n"
}
value() { sed -n "s/^$1=//p" "$dir/out.txt"; }
# The rows of the saved-route list, as drawn.
shown() {
  sed -n 's/^text .* owner="Dialog\/LISTBOX" hidden="" text="\([^"]*\)"$/\1/p' "$dir/out/frames/saved-routes.draw.txt" |
    LC_ALL=C sort
}

n=0
for kind in zeroed cut version short; do
  for place in 0 1; do
    for other in whole files nothing; do
      n=$((n + 1))
      there=$((1 - place))
      row="$kind in $(folder $place), the other folder: $other"
      fresh
      mkdir -p "$dev/$(folder $place)"
      cp "$dir/whole$place" "$dev/$(folder $place)/config.bin"
      damage "$kind" "$dev/$(folder $place)/config.bin"
      cp "$dev/$(folder $place)/config.bin" "$dir/damaged"
      # What an earlier start made where the storage was: empty point files.
      : > "$dev/$(folder $place)/guidepoint"
      : > "$dev/$(folder $place)/Dguidepoint"
      if [ $other = nothing ]; then
        files=$place
      else
        files=$there
      fi
      mkdir -p "$dev/$(folder $files)"
      cp -R "$user/." "$dev/$(folder $files)/"
      [ $other = whole ] && cp "$dir/whole$there" "$dev/$(folder $there)/config.bin"
      # The storage in use: the whole file's folder, else the one holding the user's files.
      inuse=$files
      kept="$(device_path $place)\\config.bin.bad"

      # velko-config prints what the device holds and moves nothing.
      "$config" --root "$dev" > "$dir/out.txt" 2> "$dir/err.txt" || fail "velko-config: exit $?"
      [ "$(value damaged)" = "$(device_path $place)\\config.bin" ] || fail "velko-config: damaged=$(value damaged)"
      cmp -s "$dev/$(folder $place)/config.bin" "$dir/damaged" || fail "velko-config moved the damaged file"
      if [ $other = whole ]; then
        expected="read 0 22"
      else
        expected="rejected 1 19"
      fi
      [ "$(value settings) $(value setting.voice_guidance) $(value setting.night_start_hour)" = "$expected" ] ||
        fail "velko-config: settings=$(value settings) voice_guidance=$(value setting.voice_guidance) night_start_hour=$(value setting.night_start_hour), $expected expected"
      [ "$(value setting.current_storage)" = $inuse ] || fail "velko-config: current_storage=$(value setting.current_storage), $inuse expected"
      [ "$(value 'path.현재저장위치')" = "$(device_path $inuse)" ] || fail "velko-config: the storage folder $(value 'path.현재저장위치')"

      # velko: said once, the damaged file kept aside, the user's routes listed.
      start
      if [ $other = whole ]; then
        said="환경설정: '$(device_path $there)\\config.bin'의 설정을 불러왔습니다. 손상된 파일은 '$kept'에 보관하였습니다."
      else
        said="환경설정: 읽을 수 있는 설정이 없어 기본값으로 시작합니다. 손상된 파일은 '$kept'에 보관하였습니다."
      fi
      grep -qF -- "$said" "$dir/out/msgbox.log" || fail "velko did not say: $said"
      cmp -s "$dev/$(folder $place)/config.bin.bad" "$dir/damaged" || fail "the damaged file was not kept as it was"
      shown > "$dir/shown.txt"
      cmp -s "$dir/shown.txt" "$dir/routes.txt" ||
        fail "the saved-route list shows $(tr '\n' ' ' < "$dir/shown.txt"), expected $(tr '\n' ' ' < "$dir/routes.txt")"
      [ ! -e "$dev/$(folder $((1 - inuse)))/config.bin" ] || fail "a settings file in the folder not in use"

      # The next start: a whole file read in the same storage, with the same values, and no word.
      "$config" --root "$dev" > "$dir/out.txt" 2> "$dir/err.txt" || fail "velko-config after the start: exit $?"
      case $other in whole) expected="read 0 22" ;; *) expected="read 1 19" ;; esac
      [ "$(value settings) $(value setting.voice_guidance) $(value setting.night_start_hour)" = "$expected" ] ||
        fail "after the start: settings=$(value settings) voice_guidance=$(value setting.voice_guidance) night_start_hour=$(value setting.night_start_hour), $expected expected"
      [ "$(value setting.current_storage)" = $inuse ] || fail "after the start: current_storage=$(value setting.current_storage)"
      grep -q '^damaged=' "$dir/out.txt" && fail "after the start: $(grep '^damaged=' "$dir/out.txt")"
      start
      grep -qF "환경설정" "$dir/out/msgbox.log" && fail "the next start said: $(cat "$dir/out/msgbox.log")"
      shown | cmp -s - "$dir/routes.txt" || fail "the next start's saved-route list differs"
    done
  done
done
echo "a damaged settings file: as if missing in $n rows, by velko-config and velko"

# velko-dialog's sound page over a zero-filled file on the card (what a power cut leaves): the voice
# guidance and the button sounds on, as the defaults have them; the damaged file kept aside and the
# defaults saved in its place are said as every file the run writes is (written=), and in words.
row="velko-dialog, a zero-filled file on the card"
fresh
cp -R "$user" "$dev/Storage Card/VelkoData" && head -c 1004 /dev/zero > "$dev/Storage Card/VelkoData/config.bin" ||
  fail "the card's folder"
printf 'wait 300\ntap 175 18\nwait 100\n' > "$dir/sound.script"
"$dialog" --root "$dev" --page sound --script "$dir/sound.script" --out "$dir/out" > "$dir/out.txt" 2> "$dir/err.txt" ||
  fail "exit $?"
[ "$(value setting.65) $(value setting.66)" = "1 1" ] ||
  fail "the sound page shows voice guidance $(value setting.65) and button sounds $(value setting.66)"
grep -qx 'written=\\Storage Card\\VelkoData\\config.bin size=1004' "$dir/out.txt" || fail "the defaults saved are not said"
grep -qx 'written=\\Storage Card\\VelkoData\\config.bin.bad size=1004' "$dir/out.txt" || fail "the damaged file kept is not said"
grep -qF "velko-dialog: the settings file Storage Card\\VelkoData\\config.bin is damaged and none of its values is read (kept as Storage Card\\VelkoData\\config.bin.bad); the defaults are taken" "$dir/err.txt" ||
  fail "not said in words: $(cat "$dir/err.txt")"
head -c 1004 /dev/zero | cmp -s - "$dev/Storage Card/VelkoData/config.bin.bad" || fail "the damaged file was not kept as it was"
echo "velko-dialog: the defaults for a zero-filled settings file, said"

# A file of the user's longer than the 1004 bytes the store writes (1007: three bytes past its end;
# written twice) is read, in velko-config, velko and velko-dialog: the user's values (voice guidance
# off, night from 22), nothing said damaged, the file left as it is; one a byte short is damage.
for tail in three twice; do
  row="a settings file with bytes past its end ($tail)"
  fresh
  cp -R "$user" "$dev/Storage Card/VelkoData" || fail "the card's folder"
  case $tail in
    three) { cat "$dir/whole1"; printf 'xyz'; } > "$dev/Storage Card/VelkoData/config.bin" ;;
    twice) cat "$dir/whole1" "$dir/whole1" > "$dev/Storage Card/VelkoData/config.bin" ;;
  esac
  cp "$dev/Storage Card/VelkoData/config.bin" "$dir/long"
  "$config" --root "$dev" > "$dir/out.txt" 2> "$dir/err.txt" || fail "velko-config: exit $?"
  [ "$(value settings) $(value setting.voice_guidance) $(value setting.night_start_hour)" = "read 0 22" ] ||
    fail "velko-config: settings=$(value settings) voice_guidance=$(value setting.voice_guidance) night_start_hour=$(value setting.night_start_hour), read 0 22 expected"
  grep -q '^damaged=' "$dir/out.txt" && fail "velko-config: $(grep '^damaged=' "$dir/out.txt")"
  "$dialog" --root "$dev" --page sound --script "$dir/sound.script" --out "$dir/out" > "$dir/out.txt" 2> "$dir/err.txt" ||
    fail "velko-dialog: exit $?"
  [ "$(value setting.65)" = 0 ] || fail "velko-dialog's sound page shows voice guidance $(value setting.65), 0 expected"
  grep -q '^written=.*config.bin' "$dir/out.txt" && fail "velko-dialog: $(grep '^written=.*config.bin' "$dir/out.txt")"
  [ -s "$dir/err.txt" ] && fail "velko-dialog said: $(head -2 "$dir/err.txt")"
  start
  grep -qF "환경설정" "$dir/out/msgbox.log" && fail "velko said: $(cat "$dir/out/msgbox.log")"
  cmp -s "$dev/Storage Card/VelkoData/config.bin" "$dir/long" || fail "the file was changed"
  [ ! -e "$dev/Storage Card/VelkoData/config.bin.bad" ] || fail "the file was set aside"
  "$config" --root "$dev" > "$dir/out.txt" 2> "$dir/err.txt" || fail "velko-config after velko: exit $?"
  [ "$(value setting.voice_guidance) $(value setting.night_start_hour)" = "0 22" ] || fail "velko-config after velko: the values changed"
done
echo "a settings file with bytes past its end: read and left as it is, by velko-config, velko-dialog and velko"
