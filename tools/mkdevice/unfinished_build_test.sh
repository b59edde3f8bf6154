#!/bin/sh
# A device build either finishes or changes nothing, and a root whose build did not finish is never
# taken as a device:
# - without a font that has Hangul (the skin's captions are drawn with one) velko-mkdevice refuses
#   before it writes anything, naming the fix, on a new folder and over a device alike;
# - a build whose writes fail (a file size limit stands in for a full disk) and one that is killed
#   leave the root marked: velko and every tool that takes a device root refuse it (exit 2), saying
#   that its build did not finish and the command that finishes it; while the velko-mkdevice that
#   marked it still runs they say it is being written (exit 5); the command named finishes the
#   device, which every tool then takes;
# - a build of the sample killed on a new root, run again as velko says (the command names the
#   voice cache the build was given): the finished device holds every file a fresh build holds,
#   its saved routes and recent destinations among them, none of them taken for the user's.
#   unfinished_build_test.sh MKDEVICE BIN VOICE_CACHE
set -u
mkdevice=$1
bin=$2
voices=$3
dir=$(mktemp -d)
builder=
cleanup() {
  [ -n "$builder" ] && kill -KILL "-$builder" 2> /dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# What a folder holds: every path with its size and time of change.
listing() { (cd "$1" && find . -printf '%p %s %T@\n' | sort); }

# ---- No font with Hangul: refused before anything is written.
mkdir "$dir/fonts"
cat > "$dir/fonts.conf" << EOF
<?xml version="1.0"?>
<fontconfig><dir>$dir/fonts</dir><cachedir>$dir/fccache</cachedir></fontconfig>
EOF
nofont() { env -u VELKO_FONT -u VELKO_FONT_BOLD FONTCONFIG_FILE="$dir/fonts.conf" "$@"; }
"$mkdevice" --out "$dir/grid" --network fixture:grid3x3 --quiet > /dev/null 2> "$dir/err" ||
  fail "velko-mkdevice --network fixture:grid3x3: $(cat "$dir/err")"
listing "$dir/grid" > "$dir/before"
for out in "$dir/new" "$dir/grid"; do
  nofont "$mkdevice" --out "$out" --quiet > "$dir/out" 2> "$dir/err"
  code=$?
  [ $code = 1 ] || fail "no Korean font, --out $out: exit $code, 1 expected"
  for words in "velko-mkdevice: the skin's images carry Korean captions" "no font with Korean letters (Hangul) was found" \
    "fontconfig's fonts for the language ko" "nothing was written" "apt-get install fonts-nanum" "VELKO_FONT=FILE"; do
    grep -qF "$words" "$dir/err" || fail "no Korean font, --out $out: '$words' not said: $(cat "$dir/err")"
  done
  grep -q "built-in font" "$dir/err" && fail "no Korean font: velko-mkdevice says it draws with the built-in font"
  [ "$(wc -l < "$dir/err")" = 1 ] || fail "no Korean font: more than one line said: $(cat "$dir/err")"
  [ -e "$out.user-files" ] && fail "no Korean font, --out $out: files were set aside"
done
[ -e "$dir/new" ] && fail "no Korean font: the new folder was made"
listing "$dir/grid" | cmp -s - "$dir/before" || fail "no Korean font: the device there was changed"

# Every program that takes a device root, refusing ROOT (the first word is the program).
refused_by_all() {
  root=$1
  shift
  want=$1
  mkdir -p "$dir/work"
  printf 'quit\n' > "$dir/work/quit.script"
  : > "$dir/work/drive.log"
  while IFS='|' read -r name args; do
    # shellcheck disable=SC2086
    (cd "$dir/work" && "$bin/$name" $args > "$dir/out" 2> "$dir/err")
    code=$?
    if [ "$want" = written ]; then
      [ $code = 5 ] || fail "$name on a root being built: exit $code, 5 expected: $(cat "$dir/err")"
      grep -qF "$name: the device root $root is being built by velko-mkdevice (process " "$dir/err" ||
        fail "$name on a root being built: not said: $(cat "$dir/err")"
    else
      [ $code = 2 ] || fail "$name on an unfinished root: exit $code, 2 expected: $(cat "$dir/err")"
      grep -qF "$name: the device in $root is not whole: its build did not finish" "$dir/err" ||
        fail "$name on an unfinished root: not said: $(cat "$dir/err")"
      grep -qF "; $bin/velko-mkdevice --out $root$want finishes it" "$dir/err" ||
        fail "$name on an unfinished root: the command is not named: $(cat "$dir/err")"
    fi
    [ -s "$dir/out" ] && fail "$name on an unfinished root wrote on standard output: $(cat "$dir/out")"
  done << EOT
velko|--root $root --headless quit.script --out run --no-audio
velko-area|--root $root 203143,531663
velko-config|--root $root
velko-darc|--root $root --stream drive.log
velko-darcsynth|--root $root --seconds 1 --out synth.bin
velko-darcview|--root $root --road none
velko-dialog|--root $root --dialog volume --script quit.script --out frames
velko-gpsmatch|--root $root drive.log
velko-gpsreader|--root $root --seconds 1
velko-gpsreplay|--port COM1: --root $root drive.log
velko-mapshot|--root $root --out map.png
velko-mdcdump|--root $root layer.mdc
velko-mrdump|--root $root
velko-route|--root $root --from 203143,531663 --to 203300,531700
velko-search|--root $root versions
velko-skinshot|--root $root --list
velko-traffic|--root $root
EOT
  # The root taken without --root: $VELKO_ROOT.
  if [ "$want" != written ]; then
    VELKO_ROOT=$root "$bin/velko-config" > "$dir/out" 2> "$dir/err"
    code=$?
    [ $code = 2 ] && grep -qF "the device in $root is not whole" "$dir/err" ||
      fail "velko-config on VELKO_ROOT=$root: exit $code: $(cat "$dir/err")"
  fi
}

# Runs the command the refusal names (from a velko-mrdump on ROOT); then every tool takes ROOT.
finish() {
  root=$1
  "$bin/velko-mrdump" --root "$root" > /dev/null 2> "$dir/err"
  command=$(sed -n 's/^velko-mrdump: .*; \(.*\) finishes it$/\1/p' "$dir/err")
  [ -n "$command" ] || { fail "no command named to finish $root: $(cat "$dir/err")"; return; }
  sh -c "$command --quiet" > "$dir/out" 2> "$dir/err" || fail "$command: $(cat "$dir/err")"
  [ -e "$root/device.unfinished" ] && fail "$command left the root marked"
  "$bin/velko-mrdump" --root "$root" > /dev/null 2> "$dir/err" || fail "velko-mrdump on the finished $root: $(cat "$dir/err")"
  "$bin/velko-search" --root "$root" versions > /dev/null 2> "$dir/err" ||
    fail "velko-search on the finished $root: $(cat "$dir/err")"
}

# ---- Writes that fail part way (a file size limit, as a full disk refuses a write): the root is
# marked. A limit of a few blocks lets the mark and device.ini through and stops the network files.
(trap '' XFSZ; ulimit -f 256; exec "$mkdevice" --out "$dir/full" --network fixture:centre --quiet) > "$dir/out" 2> "$dir/err"
code=$?
[ $code = 1 ] || fail "velko-mkdevice with its writes refused: exit $code, 1 expected: $(cat "$dir/err")"
[ -f "$dir/full/device.ini" ] || fail "the refused writes did not get as far as device.ini"
[ -f "$dir/full/device.unfinished" ] || fail "a build whose writes failed left no mark"
refused_by_all "$dir/full" " --network fixture:centre"
finish "$dir/full"

# ---- Killed: a build of the sample waits in its voice stage (an espeak-ng that never answers,
# with an empty voice cache), is refused as being built, and is killed.
mkdir "$dir/fake" "$dir/empty-voices"
printf '#!/bin/sh\n: > "%s/speaking"\nexec sleep 600\n' "$dir" > "$dir/fake/espeak-ng"
chmod +x "$dir/fake/espeak-ng"
# In a process group of its own, so that it is killed with every process it started.
PATH="$dir/fake:$PATH" VELKO_VOICE_CACHE="$dir/empty-voices" setsid "$mkdevice" --out "$dir/killed" --quiet \
  > "$dir/build.out" 2> "$dir/build.err" < /dev/null &
builder=$!
for _ in $(seq 3000); do [ -e "$dir/speaking" ] && break; sleep 0.2; done
[ -e "$dir/speaking" ] || fail "the build did not reach its voice stage: $(cat "$dir/build.err")"
refused_by_all "$dir/killed" written
kill -KILL "-$builder"
wait "$builder" 2> /dev/null
builder=
refused_by_all "$dir/killed" " --voice-cache $dir/empty-voices"
# The cache the command names now holds the clips (the build would otherwise speak every one).
cp -R "$voices/." "$dir/empty-voices/"
finish "$dir/killed"
grep -q '^kept=\|^restored=\|^displaced=' "$dir/out" && fail "the killed build's own files were taken for the user's: $(cat "$dir/out")"
# Every file a fresh build holds, the same bytes where they are the user's to change.
sample=$dir/fresh
"$mkdevice" --out "$sample" --voice-cache "$voices" --quiet > /dev/null 2> "$dir/err" || fail "a fresh build: $(cat "$dir/err")"
(cd "$sample" && find . -mindepth 1 | LC_ALL=C sort) > "$dir/fresh.list"
(cd "$dir/killed" && find . -mindepth 1 | LC_ALL=C sort) > "$dir/finished.list"
cmp -s "$dir/fresh.list" "$dir/finished.list" ||
  fail "the finished device is not a fresh one: $(diff "$dir/fresh.list" "$dir/finished.list" | head -8)"
for f in "Storage Card/VelkoData/메모R.vkp" "Storage Card/VelkoData/이전경로R.vkp" "Storage Card/VelkoData/가람-나루R.vkp" \
  "My Documents/Velko/DestPosition" "Storage Card/VelkoData/position" "Storage Card/VelkoData/config.bin"; do
  cmp -s "$sample/$f" "$dir/killed/$f" || fail "the finished device's $f is not the fresh build's"
done

[ $failures = 0 ] || exit 1
echo "a build refused for want of a font wrote nothing; unfinished builds are refused by every tool until finished"
