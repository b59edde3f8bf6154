#!/bin/sh
# `cmake --install` gives a tree that stands alone after it is moved: the programs find their
# versioned shared libraries relative to themselves, no installed file names the build folder or
# the source tree, and with the build folder moved out of the way velko-mkdevice builds a device
# from the tree's own skin manifests (its spoken clips in the user's cache folder), velko-route
# plans on it and velko runs on $VELKO_ROOT or on PREFIX/device (without one it names the tree's
# velko-mkdevice, the command that makes it).
# The build folder is renamed while the moved tree runs: the test runs alone (RUN_SERIAL), every
# program run meanwhile is bounded by `timeout` well within the test's own time, and the folder
# is put back whatever happens.
set -u
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
hidden="$build.hidden-by-install-test"
put_back() { if [ -d "$hidden" ] && [ ! -e "$build" ]; then mv "$hidden" "$build"; fi; }
trap 'put_back; rm -rf "$dir"' EXIT
trap 'exit 1' INT TERM HUP
fail() { echo "FAIL: $*"; exit 1; }
cmake --install "$build" --prefix "$dir/first" > "$dir/install.txt" 2>&1 || { cat "$dir/install.txt"; fail "cmake --install"; }
mv "$dir/first" "$dir/moved"
tree=$(cd "$dir/moved" && pwd -P)
unset LD_LIBRARY_PATH VELKO_ROOT VELKO_VOICE_CACHE

[ -x "$tree/bin/velko" ] || fail "no bin/velko"
[ -x "$tree/bin/velko-route" ] || fail "no bin/velko-route"
[ -f "$tree/share/velko/skin/core.txt" ] || fail "no skin manifests in share/velko/skin"
# Versioned libraries: the file, and the name the programs ask for (its SONAME) beside it.
lib=$(ls "$tree"/lib/libvelkobase.so.*.*.* 2> /dev/null | head -1)
[ -n "$lib" ] || fail "no versioned libvelkobase"
soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
case "$soname" in libvelkobase.so.[0-9]*) ;; *) fail "libvelkobase's SONAME is '$soname'" ;; esac
[ -e "$tree/lib/$soname" ] || fail "no $soname in lib/"
readelf -d "$tree/bin/velko-mapshot" | grep -q 'R.*PATH.*\$ORIGIN/\.\./lib' || fail "velko-mapshot does not look in \$ORIGIN/../lib"
# No installed file names the build folder or the source tree: not a library search path, not a
# default folder built in. (A test build says where its sources were compiled, for a debugger and
# in the sanitizers' reports: its debugging information and the names of its source files, which
# the program never opens, are left out of the search.)
find "$tree" -type f | while IFS= read -r f; do
  if [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ]; then
    objcopy --strip-debug "$f" "$dir/stripped" || fail "objcopy --strip-debug $f"
    strings -a "$dir/stripped" > "$dir/strings.txt"
  else
    cp "$f" "$dir/strings.txt"
  fi
  named=$(grep -aF -e "$build" -e "$source" "$dir/strings.txt" | grep -avE '\.(c|cc|cpp|cxx|h|hh|hpp|inl|tcc)$' | head -3)
  [ -z "$named" ] || fail "${f#"$tree"/} names the build or source tree: $named"
done || exit 1
# Every library a program needs is found, and each of ours in the moved tree.
ldd "$tree/bin/velko-mapshot" > "$dir/ldd.txt"
grep -q 'not found' "$dir/ldd.txt" && { cat "$dir/ldd.txt"; fail "velko-mapshot: a library is not found"; }
grep 'libvelkobase' "$dir/ldd.txt" | grep -qF -e "$tree/lib/" -e "$tree/bin/../lib/" || { cat "$dir/ldd.txt"; fail "libvelkobase not taken from the moved tree"; }
# velko-route holds the project's code it runs: it loads none of the shared libraries (so none of
# the platform's process-wide objects a second time), and finds every system library it needs
# (a release build links it wholly static: ldd then finds nothing to load).
ldd "$tree/bin/velko-route" > "$dir/ldd-route.txt" 2>&1 || grep -q 'not a dynamic executable' "$dir/ldd-route.txt" ||
  fail "ldd cannot read velko-route"
readelf -d "$tree/bin/velko-route" | grep -q 'R.*PATH' && fail "velko-route carries a library search path it never uses"
# So does velko-search; its screens, in libexec/, load the tree's libraries.
readelf -d "$tree/bin/velko-search" | grep -q 'R.*PATH' && fail "velko-search carries a library search path it never uses"
ldd "$tree/bin/velko-search" 2>&1 | grep -q -e 'not found' -e "$tree/" -e 'libpng' -e 'libfreetype' -e 'libfontconfig' &&
  fail "velko-search loads a library of the tree or of the screens' drawing, or misses one"
ldd "$tree/libexec/velko-search-screens" > "$dir/ldd-screens.txt" || fail "no libexec/velko-search-screens"
grep -q 'not found' "$dir/ldd-screens.txt" && { cat "$dir/ldd-screens.txt"; fail "velko-search-screens: a library is not found"; }
grep -q -e 'not found' -e "$tree/" "$dir/ldd-route.txt" && { cat "$dir/ldd-route.txt"; fail "velko-route loads a library of the tree or misses one"; }

[ "$("$tree/bin/velko-route" --version)" = "velko-route $(sed -n 's/.*project(Velko VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")" ] ||
  fail "velko-route --version"

# velko without a device says how one comes there: in a build folder, the working copy that make
# run makes (looked at only while the build has none).
printf 'wait 500\nsnapshot start\nquit\n' > "$dir/start.script"
built=$(cd "$build" && pwd -P)
if [ ! -e "$built/device" ]; then
  timeout 60 "$built/bin/velko" --headless "$dir/start.script" --out "$dir/run0" > "$dir/velko.txt" 2>&1 &&
    fail "the build's velko ran without a device"
  grep -qF "velko: no device in $built/device (make run makes a working copy of the sample there); " "$dir/velko.txt" ||
    { cat "$dir/velko.txt"; fail "the build's velko without a device does not name make run"; }
fi

# ---- The moved tree alone: the build folder is out of the way while it runs.
# The spoken clips go to the user's cache folder; the build's own clips are put there first, so
# that nothing has to be spoken again.
export XDG_CACHE_HOME="$dir/cache"
mkdir -p "$XDG_CACHE_HOME/velko"
[ -d "$build/voice-cache" ] && cp -r "$build/voice-cache" "$XDG_CACHE_HOME/velko/voice"
mv "$build" "$hidden" || fail "the build folder cannot be moved out of the way"
timeout 300 "$tree/bin/velko-mkdevice" --out "$dir/device" > "$dir/mkdevice.txt" 2>&1 || { cat "$dir/mkdevice.txt"; fail "velko-mkdevice from the moved tree"; }
[ -e "$build" ] && fail "velko-mkdevice wrote into the build folder's place"
grep -q '^voice: ' "$dir/mkdevice.txt" || fail "velko-mkdevice wrote no voice clips"
[ -n "$(ls "$XDG_CACHE_HOME/velko/voice" 2> /dev/null)" ] || fail "no spoken clips in the user's cache folder"
timeout 60 "$tree/bin/velko-route" --root "$dir/device" --net --from 45735368,13536388 --to 45807691,13542865 > "$dir/route.txt" ||
  fail "velko-route from the moved tree"
head -1 "$dir/route.txt" | grep -q '^result=0 length=[1-9]' || fail "no route planned from the moved tree"
timeout 60 "$tree/bin/velko-mapshot" --root "$dir/device" --builtin-font --out "$dir/map.png" > "$dir/mapshot.txt" 2>&1 ||
  { cat "$dir/mapshot.txt"; fail "velko-mapshot from the moved tree"; }
[ -s "$dir/map.png" ] || fail "velko-mapshot from the moved tree wrote no picture"
# velko-search runs its search screens from the tree's libexec/, the searches without them.
timeout 60 "$tree/bin/velko-search" --root "$dir/device" name 가람시청 > "$dir/search.txt" 2>&1 ||
  { cat "$dir/search.txt"; fail "velko-search from the moved tree"; }
printf 'wait 300\nsnapshot name\ntap 175 18\nwait 100\n' > "$dir/search.script"
timeout 60 "$tree/bin/velko-search" --root "$dir/device" --ui name --script "$dir/search.script" --out "$dir/screens" \
  > "$dir/search.txt" 2>&1 || { cat "$dir/search.txt"; fail "velko-search --ui from the moved tree"; }
[ -s "$dir/screens/frames/name.png" ] || fail "velko-search --ui from the moved tree drew no screen"
# velko on $VELKO_ROOT, then, without it, on PREFIX/device, where it says it looked when there is
# none. Its first screen comes out from the device's skin.
VELKO_ROOT="$dir/device" timeout 60 "$tree/bin/velko" --headless "$dir/start.script" --out "$dir/run1" --builtin-font \
  > "$dir/velko.txt" 2>&1 || { cat "$dir/velko.txt"; fail "velko on \$VELKO_ROOT"; }
[ -s "$dir/run1/frames/start.png" ] || fail "velko on \$VELKO_ROOT drew no first screen"
timeout 60 "$tree/bin/velko" --headless "$dir/start.script" --out "$dir/run2" > "$dir/velko.txt" 2>&1 &&
  fail "velko ran without a device"
# It names where it looked and the command that makes a device there, the tree's own velko-mkdevice
# (an installed tree has no Makefile); so it does for a $VELKO_ROOT without a device.
grep -qF "velko: no device in $tree/device ($tree/bin/velko-mkdevice --out $tree/device makes one there); " "$dir/velko.txt" ||
  { cat "$dir/velko.txt"; fail "velko without a device does not name where it looked and velko-mkdevice"; }
grep -q 'make run' "$dir/velko.txt" && fail "velko in an installed tree names make run"
VELKO_ROOT="$dir/nowhere" timeout 60 "$tree/bin/velko" --headless "$dir/start.script" --out "$dir/run2" > "$dir/velko.txt" 2>&1 &&
  fail "velko ran on a \$VELKO_ROOT without a device"
grep -qF "velko: no device in $dir/nowhere ($tree/bin/velko-mkdevice --out $dir/nowhere makes one there); " "$dir/velko.txt" ||
  { cat "$dir/velko.txt"; fail "velko on a \$VELKO_ROOT without a device does not name velko-mkdevice"; }
# The command it names makes the device it then runs on.
timeout 300 "$tree/bin/velko-mkdevice" --out "$tree/device" > "$dir/mkdevice.txt" 2>&1 ||
  { cat "$dir/mkdevice.txt"; fail "the command velko names, velko-mkdevice --out $tree/device"; }
timeout 60 "$tree/bin/velko" --headless "$dir/start.script" --out "$dir/run3" --builtin-font > "$dir/velko.txt" 2>&1 ||
  { cat "$dir/velko.txt"; fail "velko on PREFIX/device"; }
[ -s "$dir/run3/frames/start.png" ] || fail "velko on PREFIX/device drew no first screen"
[ -e "$build" ] && fail "something wrote into the build folder's place"
put_back
echo "install: the moved tree stands alone"
