#!/bin/sh
# What a program finds where it starts never holds it or makes it write where it should not:
# - velko pointed at a folder that is no device (--root, a stray VELKO_ROOT: a home folder, one with
#   a device.ini but no map data) stops with its message and writes nothing there;
# - a pipe at any file velko reads as it starts (device.ini, the registry, an object store, the
#   settings and the user's lists, the program's resources, the map data, the start sound, the
#   remembered fonts), at a file the drawing tools and velko-mkdevice read as they start, or named
#   as the font (VELKO_FONT), never holds the program: each ends in time, no fault reported, and
#   the pipe is left as it was.
#   start_files_test.sh DEVICE BIN
set -u
dev=$1
bin=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Every entry in a folder: the bytes of each file, the kind of anything else and where a link leads.
snapshot() {
  (cd "$1" && { find . -type f -exec sha256sum {} +; find . ! -type f -printf '%y %p -> %l\n'; } | LC_ALL=C sort)
}
printf 'answer ok\nwait 1000\nquit\n' > "$dir/quit.script"

# ---- A folder that is no device.
mkdir -p "$dir/home/Documents" "$dir/bare"
echo "the user's notes" > "$dir/home/Documents/notes.txt"
echo 'export EDITOR=vi' > "$dir/home/.profile"
ln -s Documents "$dir/home/docs"
printf 'card=Storage Card\n' > "$dir/bare/device.ini"
mkdir -p "$dir/bare/Storage Card/VelkoData"
for case in "root|home" "env|home" "root|bare" "env|bare"; do
  how=${case%|*}
  root=$dir/${case#*|}
  snapshot "$root" > "$dir/before"
  rm -rf "$dir/run"
  if [ "$how" = root ]; then
    timeout 60 "$bin/velko" --root "$root" --headless "$dir/quit.script" --out "$dir/run" --no-audio > /dev/null 2> "$dir/err"
  else
    VELKO_ROOT=$root timeout 60 "$bin/velko" --headless "$dir/quit.script" --out "$dir/run" --no-audio > /dev/null 2> "$dir/err"
  fi
  code=$?
  [ $code = 1 ] || [ $code = 2 ] || fail "velko on $case: exit $code, 1 or 2 expected: $(cat "$dir/err")"
  grep -qF "$root" "$dir/err" || fail "velko on $case: the folder is not named: $(cat "$dir/err")"
  snapshot "$root" | cmp -s "$dir/before" - ||
    fail "velko on $case wrote there: $(snapshot "$root" | diff "$dir/before" - | head -5)"
done

# ---- A pipe at a file read at start, in a copy of the device (the file set aside and put back).
cp -a "$dev" "$dir/d"
mkdir -p "$dir/cache/velko"
export XDG_CACHE_HOME="$dir/cache"
# A start on the device makes the remembered fonts' file, which the later starts read.
timeout 120 "$bin/velko" --root "$dir/d" --headless "$dir/quit.script" --out "$dir/run" --no-audio > /dev/null 2>&1
[ -f "$dir/cache/velko/font" ] || fail "no remembered fonts' file was made"
# runs NAME COMMAND...: within the time, no fault reported (an exit code of a signal, a sanitizer).
runs() {
  name=$1
  shift
  timeout 60 "$@" > /dev/null 2> "$dir/err" < /dev/null
  code=$?
  [ $code -lt 124 ] || fail "$name: exit $code (held by the pipe, or ended by a signal): $(tail -3 "$dir/err")"
  grep -q 'Sanitizer' "$dir/err" && fail "$name: $(grep -m1 Sanitizer "$dir/err")"
}
velko_run() { runs "$1" "$bin/velko" --root "$dir/d" --headless "$dir/quit.script" --out "$dir/run" --no-audio; }
draw_runs() {
  runs "velko-mapshot, $1" "$bin/velko-mapshot" --root "$dir/d" --out "$dir/map.png"
  runs "velko-dialog, $1" "$bin/velko-dialog" --root "$dir/d" --dialog volume --script "$dir/quit.script" --out "$dir/frames"
}
while IFS='|' read -r file tools; do
  path=$dir/d/$file
  case $file in /*) path=$file ;; esac
  [ -e "$path" ] || { fail "$file: not in the device (the list is stale)"; continue; }
  mv "$path" "$dir/aside"
  mkfifo "$path"
  velko_run "velko, a pipe at $file"
  [ "$tools" = draw ] && draw_runs "a pipe at $file"
  [ -p "$path" ] || fail "the pipe at $file was replaced"
  rm -f "$path"
  mv "$dir/aside" "$path"
done << EOT
device.ini|draw
registry.reg|draw
objectstore/velko900%20pilot1.cedb|
Storage Card/VelkoData/config.bin|draw
Storage Card/VelkoData/position|
Storage Card/VelkoData/출장.pos|
Storage Card/VelkoData/guidepoint|
Storage Card/VelkoData/Dguidepoint|
My Documents/Velko/DestPosition|
Program Files/Velko/PDAGPSConfig.bin|
Program Files/Velko/res/ResData.bin|draw
Storage Card/MapData/Wave/VelkoStart.wav|
Storage Card/MapData/level.bin|draw
Storage Card/MapData/MRData/MRLink.bin|
$dir/cache/velko/font|draw
EOT
# The font named: refused in words, the built-in font or the one found drawn instead.
mkfifo "$dir/font.ttf"
VELKO_FONT="$dir/font.ttf" runs "velko, VELKO_FONT a pipe" "$bin/velko" --root "$dir/d" --headless "$dir/quit.script" \
  --out "$dir/run" --no-audio
grep -qF "$dir/font.ttf) is a pipe, not a file" "$dir/err" || fail "VELKO_FONT a pipe: not said: $(cat "$dir/err")"
VELKO_FONT="$dir/font.ttf" runs "velko-mapshot, VELKO_FONT a pipe" "$bin/velko-mapshot" --root "$dir/d" --out "$dir/map.png"
# velko-mkdevice draws the skin's captions with the remembered fonts too.
mv "$dir/cache/velko/font" "$dir/aside"
mkfifo "$dir/cache/velko/font"
runs "velko-mkdevice, a pipe at the remembered fonts" "$bin/velko-mkdevice" --out "$dir/new" --network fixture:tiny --quiet
[ -p "$dir/cache/velko/font" ] || fail "velko-mkdevice replaced the pipe at the remembered fonts"

[ $failures = 0 ] || exit 1
echo "no device: nothing written; a pipe at a file read at start holds no program"
