#!/bin/sh
# What the user saved on a device is never replaced by the build's tools and targets:
# velko-mkdevice refuses an --out where no folder can be and leaves it as it is; written over an
# existing device it keeps its user files (and says which) and the user's lines of device.ini, and
# nothing else of the old device (rebuilt with another network, it is that network's fresh device
# with the user's files), also where the storage card lies on another file system and where
# the build is stopped by a signal; files a killed run left aside come back at the next run;
# velko without --root runs only on the working copy (never on the sample), and "make clean" keeps
# the working copy, the builds' voice caches and the grown fuzz corpora.
set -u
mkdevice=$1
velko=$2
makefile=$3
dir=$(mktemp -d)
card=
trap 'rm -rf "$dir" ${card:+"$card"}' EXIT
fail() { echo "FAIL: $*"; cat "$dir/out.txt" "$dir/err.txt" 2> /dev/null | tail -20; exit 1; }

# ---- --out where no folder can be: a file, a pipe, a device, a path under a file. Refused as a
# wrong command line (exit 2) before any work, naming the path and what stands there, which is
# left as it is.
echo "the user's notes" > "$dir/notes"
mkfifo "$dir/pipe"
for case in "notes|is a file" "pipe|is a pipe" "/dev/null|is a device" "notes/dev|lies under a file"; do
  out=${case%%|*}
  what=${case#*|}
  case $out in /*) ;; *) out="$dir/$out" ;; esac
  "$mkdevice" --out "$out" --quiet > "$dir/out.txt" 2> "$dir/err.txt"
  code=$?
  [ $code = 2 ] || fail "--out $out: exit $code, 2 expected"
  grep -qF "velko-mkdevice: --out $out: $what" "$dir/err.txt" || fail "--out $out: not said: $(cat "$dir/err.txt")"
  [ -e "$out.user-files" ] && fail "--out $out: files were set aside"
done
[ "$(cat "$dir/notes")" = "the user's notes" ] || fail "the file named as --out was changed"
[ -p "$dir/pipe" ] || fail "the pipe named as --out was replaced"
[ -c /dev/null ] || fail "/dev/null was replaced"
rm -f "$dir/notes" "$dir/pipe"

# ---- velko-mkdevice over a device the user has used.
"$mkdevice" --out "$dir/dev" --quiet > "$dir/out.txt" 2> "$dir/err.txt" || fail "first velko-mkdevice"
grep -q '^kept=' "$dir/out.txt" && fail "a new device reports kept files"
cp "$dir/dev/Storage Card/MapData/level.bin" "$dir/level.bin"
echo "user recent" > "$dir/dev/My Documents/Velko/DestPosition"
echo "user registry" > "$dir/dev/registry.reg"
echo "user settings" > "$dir/dev/Storage Card/VelkoData/config.bin"
mkdir -p "$dir/dev/objectstore" && echo "user store" > "$dir/dev/objectstore/pilot1.cedb"
echo "damaged map" > "$dir/dev/Storage Card/MapData/level.bin"
# The user's own servers, dial-up and a second card in device.ini (the traffic server in place of
# the sample's).
sed -i '/^trafficserver=/d' "$dir/dev/device.ini"
printf 'trafficserver=10.1.2.3:15006\nbusserver=10.1.2.4\ndialup=fail:KT\ncard=SD Card\n' >> "$dir/dev/device.ini"
mkdir -p "$dir/dev/SD Card/VelkoData" && echo "user card" > "$dir/dev/SD Card/VelkoData/config.bin"
"$mkdevice" --out "$dir/dev" --quiet > "$dir/out.txt" 2> "$dir/err.txt" || fail "velko-mkdevice over the device"
[ "$(cat "$dir/dev/My Documents/Velko/DestPosition")" = "user recent" ] || fail "DestPosition was replaced"
[ "$(cat "$dir/dev/registry.reg")" = "user registry" ] || fail "registry.reg was replaced"
[ "$(cat "$dir/dev/Storage Card/VelkoData/config.bin")" = "user settings" ] || fail "config.bin was replaced"
[ "$(cat "$dir/dev/objectstore/pilot1.cedb")" = "user store" ] || fail "the object store was replaced"
cmp -s "$dir/dev/Storage Card/MapData/level.bin" "$dir/level.bin" || fail "the map data was not written again"
# A path with a blank is quoted, as every key=value line of the tools quotes a value.
for line in "kept=\"$dir/dev/My Documents\"" "kept=$dir/dev/registry.reg" "kept=\"$dir/dev/Storage Card/VelkoData\"" \
  "kept=$dir/dev/objectstore"; do
  grep -qxF "$line" "$dir/out.txt" || fail "$line not said"
done
[ -e "$dir/dev.user-files" ] && fail "the folder the user files waited in was left"
[ "$(cat "$dir/dev/SD Card/VelkoData/config.bin")" = "user card" ] || fail "the second card's user folder was replaced"
for line in 'trafficserver=10.1.2.3:15006' 'busserver=10.1.2.4' 'dialup=fail:KT' 'card=SD Card' 'card=Storage Card' \
  'oem=hp iPAQ h2200'; do
  grep -qxF "$line" "$dir/dev/device.ini" || fail "device.ini lost '$line': $(cat "$dir/dev/device.ini")"
done
[ "$(grep -c '^trafficserver=' "$dir/dev/device.ini")" = 1 ] || fail "device.ini sets the traffic server twice"

# ---- Rebuilt with another network: nothing of the sample's map is left (its search databases,
# broadcast tables, land layers, clips), only what a fresh build of that network writes and the
# user's files, byte for byte.
rm -rf "$dir/used"
cp -a "$dir/dev" "$dir/used"
(cd "$dir/used" && for p in "My Documents" "Flash Disk" objectstore registry.reg "Storage Card/VelkoData" \
  "SD Card/VelkoData"; do [ -e "$p" ] && find "$p"; done) > "$dir/user-paths"
"$mkdevice" --out "$dir/dev" --network fixture:tiny --quiet > "$dir/out.txt" 2> "$dir/err.txt" ||
  fail "velko-mkdevice --network fixture:tiny over the sample"
"$mkdevice" --out "$dir/fresh" --network fixture:tiny --quiet > "$dir/out.txt" 2> "$dir/err.txt" ||
  fail "velko-mkdevice --network fixture:tiny"
# The fresh device's entries, the user's and the folder of the user's second card.
(cd "$dir/fresh" && find . -mindepth 1 | sed 's|^\./||'; cat "$dir/user-paths"; echo "SD Card") | LC_ALL=C sort -u \
  > "$dir/expected"
(cd "$dir/dev" && find . -mindepth 1 | sed 's|^\./||') | LC_ALL=C sort > "$dir/found"
cmp -s "$dir/expected" "$dir/found" ||
  fail "the rebuilt device differs from a fresh one with the user's files: $(diff "$dir/expected" "$dir/found" | head -20)"
while IFS= read -r p; do
  [ -f "$dir/used/$p" ] || continue
  cmp -s "$dir/used/$p" "$dir/dev/$p" || fail "the user's $p was not kept byte for byte"
done < "$dir/user-paths"
rm -rf "$dir/fresh" "$dir/used"

# ---- Stopped by SIGTERM while it writes the device: the user's files are put back at once.
"$mkdevice" --out "$dir/dev" --quiet > "$dir/out.txt" 2> "$dir/err.txt" &
pid=$!
for _ in $(seq 200); do [ -d "$dir/dev.user-files" ] && break; sleep 0.05; done
[ -d "$dir/dev.user-files" ] || fail "the user's files were not set aside"
sleep 1
kill -TERM "$pid"
wait "$pid"
code=$?
[ $code = 143 ] || fail "velko-mkdevice stopped by SIGTERM: exit $code"
grep -q "stopped by signal" "$dir/err.txt" || fail "the stop is not said"
[ -e "$dir/dev.user-files" ] && fail "the user's files were left aside after SIGTERM"
[ "$(cat "$dir/dev/My Documents/Velko/DestPosition")" = "user recent" ] || fail "DestPosition lost after SIGTERM"
[ "$(cat "$dir/dev/registry.reg")" = "user registry" ] || fail "registry.reg lost after SIGTERM"
grep -qxF 'busserver=10.1.2.4' "$dir/dev/device.ini" || fail "device.ini lost the user's lines after SIGTERM"

# ---- Killed where nothing could put them back (SIGKILL): they wait aside, the build stops with
# it, and the next run puts them back first.
"$mkdevice" --out "$dir/dev" --quiet > "$dir/out.txt" 2> "$dir/err.txt" &
pid=$!
for _ in $(seq 200); do [ -d "$dir/dev.user-files" ] && break; sleep 0.05; done
sleep 1
kill -KILL "$pid"
wait "$pid" 2> /dev/null
[ "$(cat "$dir/dev.user-files/My Documents/Velko/DestPosition" 2> /dev/null)" = "user recent" ] ||
  fail "the killed run did not leave the user's files aside"
sleep 1
"$mkdevice" --out "$dir/dev" --network fixture:grid3x3 --quiet > "$dir/out.txt" 2> "$dir/err.txt" ||
  fail "velko-mkdevice after a killed run: $(cat "$dir/err.txt")"
grep -qxF "restored=\"$dir/dev/My Documents\"" "$dir/out.txt" || fail "the files of the killed run were not said restored"
# What the killed run's build wrote is known as its own: none of it is kept beside the user's files.
grep -q '^displaced=' "$dir/out.txt" && fail "the killed run's own files were kept beside: $(grep '^displaced=' "$dir/out.txt")"
[ "$(cat "$dir/dev/My Documents/Velko/DestPosition")" = "user recent" ] || fail "DestPosition not restored"
[ "$(cat "$dir/dev/Storage Card/VelkoData/config.bin")" = "user settings" ] || fail "config.bin not restored"
[ -e "$dir/dev.user-files" ] && fail "the user's files were left aside after the restoring run"

# ---- The storage card on another file system: its user folder is copied aside and back.
shm=/dev/shm
if [ -d "$shm" ] && [ "$(stat -c %d "$shm")" != "$(stat -c %d "$dir")" ]; then
  card=$(mktemp -d "$shm/velko-card-XXXXXX")
  rm -rf "$card"
  mv "$dir/dev/Storage Card" "$card"
  ln -s "$card" "$dir/dev/Storage Card"
  "$mkdevice" --out "$dir/dev" --network fixture:grid3x3 --quiet > "$dir/out.txt" 2> "$dir/err.txt" ||
    fail "velko-mkdevice with the card on another file system: $(cat "$dir/err.txt")"
  [ "$(cat "$card/VelkoData/config.bin")" = "user settings" ] || fail "the card's config.bin was not kept"
  [ -L "$dir/dev/Storage Card" ] || fail "the card's link was replaced"
  [ -e "$dir/dev.user-files" ] && fail "the user's files were left aside with the card on another file system"
  ls -d "$card"/*.copying "$dir"/dev/*.copying 2> /dev/null && fail "a copy was left"
else
  echo "(no second file system at $shm: the copy across file systems is not tried)"
fi

# ---- velko without --root: only on the working copy; without one it says so and writes nothing.
printf 'quit\n' > "$dir/quit.script"
"$velko" --headless "$dir/quit.script" --out "$dir/out" > /dev/null 2> "$dir/err.txt"
code=$?
if [ $code = 2 ]; then
  grep -q "working copy" "$dir/err.txt" || fail "velko without --root and no working copy: not said"
  [ -e "$dir/out/frames" ] && fail "velko without a device wrote frames"
else
  # A working copy exists in this build: the run was on it (exit 0), not on the sample.
  [ $code = 0 ] || fail "velko without --root: exit $code"
fi

# ---- make clean keeps the working copy, the voice caches and the fuzz corpora and findings.
mkdir -p "$dir/tree/build/release/device" "$dir/tree/build/release/app" "$dir/tree/build/test/tools/sample-device" \
  "$dir/tree/build/release/voice-cache" "$dir/tree/build/test/voice-cache" \
  "$dir/tree/build/fuzz-corpus/t" "$dir/tree/build/fuzz-crashes/t" "$dir/tree/build/fuzz" "$dir/tree/build/tsan"
echo user > "$dir/tree/build/release/device/DestPosition"
echo grown > "$dir/tree/build/fuzz-corpus/t/input"
echo fault > "$dir/tree/build/fuzz-crashes/t/crash"
echo spoken > "$dir/tree/build/release/voice-cache/0123456789abcdef.pcm"
echo spoken > "$dir/tree/build/test/voice-cache/0123456789abcdef.pcm"
echo bin > "$dir/tree/build/release/app/velko"
echo bin > "$dir/tree/build/release/CMakeCache.txt"
echo bin > "$dir/tree/build/test/x"
echo bin > "$dir/tree/build/tsan/x"
make -s -f "$makefile" -C "$dir/tree" clean > "$dir/out.txt" 2> "$dir/err.txt" || fail "make clean"
[ "$(cat "$dir/tree/build/release/device/DestPosition")" = user ] || fail "make clean removed the working copy"
[ -f "$dir/tree/build/fuzz-corpus/t/input" ] || fail "make clean removed the fuzz corpus"
[ -f "$dir/tree/build/fuzz-crashes/t/crash" ] || fail "make clean removed the fuzz findings"
for b in release test; do
  [ -f "$dir/tree/build/$b/voice-cache/0123456789abcdef.pcm" ] || fail "make clean removed the $b build's voice cache"
done
# Of the builds nothing else is left.
[ "$(cd "$dir/tree/build" && find release test -mindepth 1 -maxdepth 1 | sort | tr '\n' ' ')" = \
  "release/device release/voice-cache test/voice-cache " ] ||
  fail "make clean left of the builds: $(cd "$dir/tree/build" && find release test -mindepth 1 -maxdepth 1)"
[ -e "$dir/tree/build/tsan" ] && fail "make clean left the tsan build"
[ -e "$dir/tree/build/fuzz" ] && fail "make clean left the fuzz build"
grep -q "release/device" "$dir/out.txt" && grep -q "test/voice-cache" "$dir/out.txt" ||
  fail "make clean did not say what it kept: $(cat "$dir/out.txt")"
echo "user files kept"
