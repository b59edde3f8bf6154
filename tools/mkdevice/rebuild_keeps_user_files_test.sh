#!/bin/sh
# velko-mkdevice rebuilding a device whatever state the user left it in keeps every user file byte
# for byte where the device reads it:
# - a root without device.ini (deleted; the navigator and the tools run on such a root): the
#   user's position with bytes appended, registry.reg, a route of a name the build writes too;
# - user folders spelled in another case ("Storage Card/velkodata", "my documents"), which the
#   device reads as its own (its paths ignore case): the rebuilt device holds one spelling of each,
#   with the user's files in it;
# - a build whose standard output is cut (`| head -1`): it goes on, puts every user file back,
#   and ends with 1 saying why; nothing waits aside;
# - a voice cache whose clips were cut short (and one that is a pipe): every clip is spoken again,
#   the build neither hangs nor takes them, and the device has the whole voice of a clean cache.
#   rebuild_keeps_user_files_test.sh MKDEVICE CLEAN_DEVICE VOICE_CACHE
set -u
mkdevice=$1
clean=$2
cache=$3
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
fail() {
  echo "FAIL: $*"
  cat "$dir/out.txt" "$dir/err.txt" 2> /dev/null | tail -20
  exit 1
}
build() { "$mkdevice" --out "$dir/dev" --quiet "$@" > "$dir/out.txt" 2> "$dir/err.txt"; }

# used: a fresh device the user has used. The settings folder's position gets bytes appended, a
# route the build also writes (이전경로R.vkp) and one of the user's own are saved, the recent
# destinations and the registry changed.
used() {
  rm -rf "$dir/dev"
  build || fail "velko-mkdevice of a fresh device: exit $?"
  vd="$dir/dev/Storage Card/VelkoData"
  [ -f "$vd/position" ] || fail "the fresh device has no position file"
  printf 'appended by the navigator' >> "$vd/position"
  printf 'the user route' > "$vd/이전경로R.vkp"
  printf 'another route' > "$vd/퇴근길R.vkp"
  printf 'user recent' > "$dir/dev/My Documents/Velko/DestPosition"
  printf '[HKEY_CURRENT_USER\\Velko]\n"Mine"=dword:7\n' > "$dir/dev/registry.reg"
}

# snapshot NAME: every file of the user's folders as relative path and checksum, in the device's
# own spelling of the folders.
snapshot() {
  (cd "$dir/dev" && find "Storage Card/VelkoData" "My Documents" registry.reg -type f -exec sha256sum {} + |
    LC_ALL=C sort -k 2) > "$dir/$1"
}

# spellings PATTERN: how many entries of the device match the path pattern ignoring case.
spellings() { (cd "$dir/dev" && find . -ipath "./$1" | wc -l); }

# ---- No device.ini.
used
snapshot before
rm "$dir/dev/device.ini"
build || fail "a root without device.ini: exit $?"
snapshot after
cmp -s "$dir/before" "$dir/after" || fail "a root without device.ini lost user files: $(diff "$dir/before" "$dir/after")"
grep -qxF "kept=\"$dir/dev/Storage Card/VelkoData\"" "$dir/out.txt" || fail "the kept card folder is not said, quoted"
grep -qxF "kept=$dir/dev/registry.reg" "$dir/out.txt" || fail "the kept registry is not said"
[ -f "$dir/dev/device.ini" ] || fail "the rebuilt device has no device.ini"
grep -q '^displaced=' "$dir/out.txt" && fail "files of a root without device.ini were displaced"
[ -e "$dir/dev.user-files" ] && fail "files were left aside"

# ---- User folders spelled in another case.
used
snapshot before
mv "$dir/dev/Storage Card/VelkoData" "$dir/dev/Storage Card/velkodata"
mv "$dir/dev/My Documents" "$dir/dev/my documents"
build || fail "a root with folders in another case: exit $?"
snapshot after
cmp -s "$dir/before" "$dir/after" || fail "user files in folders of another case were not kept where the device reads them: $(diff "$dir/before" "$dir/after")"
for p in "storage card/velkodata" "my documents" "my documents/velko"; do
  [ "$(spellings "$p")" = 1 ] || fail "$p is spelled more than once: $(cd "$dir/dev" && find . -ipath "./$p")"
done
grep -q '^displaced=' "$dir/out.txt" && fail "files of folders in another case were displaced"

# ---- Output cut by head -1: exit 1 with the reason, every user file back.
used
snapshot before
{ "$mkdevice" --out "$dir/dev" 2> "$dir/err.txt"; echo $? > "$dir/code"; } | head -1 > "$dir/out.txt"
[ "$(cat "$dir/code")" = 1 ] || fail "a build cut by head -1: exit $(cat "$dir/code"), 1 expected"
grep -q "standard output could not be written: Broken pipe" "$dir/err.txt" || fail "the cut output's reason is not said"
[ -e "$dir/dev.user-files" ] && fail "a build cut by head -1 left the user's files aside"
snapshot after
cmp -s "$dir/before" "$dir/after" || fail "a build cut by head -1 lost user files: $(diff "$dir/before" "$dir/after")"
# The device it wrote is whole: the next build keeps the same files and says nothing of them.
build || fail "a build after the cut one: exit $?"
grep -q '^displaced=' "$dir/out.txt" && fail "the build after a cut one displaced files"

# ---- A voice cache of cut clips, and a pipe among them: the whole voice again.
[ -d "$cache" ] && [ -n "$(ls "$cache")" ] || fail "no voice cache at $cache: the sample device was not written"
mkdir "$dir/cache"
n=0
for clip in "$cache"/*.wav; do
  n=$((n + 1))
  if [ $n = 1 ]; then
    mkfifo "$dir/cache/$(basename "$clip")"
  else
    head -c 2 "$clip" > "$dir/cache/$(basename "$clip")"
  fi
done
[ $n -gt 100 ] || fail "the voice cache holds $n clips"
timeout 600 "$mkdevice" --out "$dir/voice" --voice-cache "$dir/cache" > "$dir/out.txt" 2> "$dir/err.txt" ||
  fail "the sample device with a cache of cut clips: exit $?"
grep -q "spoken by espeak-ng (.* of them again: the cache held them cut short or not as files)" "$dir/out.txt" ||
  fail "the clips spoken again are not said"
for f in AddWav.dat AddWav.idx Wav.dat Wav.idx; do
  cmp -s "$clean/Storage Card/MapData/Wave/$f" "$dir/voice/Storage Card/MapData/Wave/$f" ||
    fail "Wave/$f differs from a clean cache's: $(stat -c %s "$clean/Storage Card/MapData/Wave/$f" \
      "$dir/voice/Storage Card/MapData/Wave/$f" | tr '\n' ' ')"
done
[ -p "$dir/cache/$(basename "$(ls "$cache"/*.wav | head -1)")" ] || fail "the pipe in the cache was replaced"
echo "rebuilds keep the user files"
