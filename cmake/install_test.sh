#!/bin/sh
# `cmake --install` gives a tree that runs after it is moved: the programs find their versioned
# shared libraries relative to themselves (no build path left in them), and velko-mkdevice builds
# a device that velko-route plans on, from the moved tree alone.
set -u
build=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cmake --install "$build" --prefix "$dir/first" > "$dir/install.txt" 2>&1 || { cat "$dir/install.txt"; fail "cmake --install"; }
mv "$dir/first" "$dir/moved"
tree=$dir/moved
unset LD_LIBRARY_PATH

[ -x "$tree/bin/velko" ] || fail "no bin/velko"
[ -x "$tree/bin/velko-route" ] || fail "no bin/velko-route"
# Versioned libraries: the file, and the name the programs ask for (its SONAME) beside it.
lib=$(ls "$tree"/lib/libvelkobase.so.*.*.* 2> /dev/null | head -1)
[ -n "$lib" ] || fail "no versioned libvelkobase"
soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
case "$soname" in libvelkobase.so.[0-9]*) ;; *) fail "libvelkobase's SONAME is '$soname'" ;; esac
[ -e "$tree/lib/$soname" ] || fail "no $soname in lib/"
for f in "$tree"/bin/* "$tree"/lib/*.so.*.*.*; do
  readelf -d "$f" | grep -q "$build" && fail "$(basename "$f") still names the build folder"
done
readelf -d "$tree/bin/velko-mapshot" | grep -q 'R.*PATH.*\$ORIGIN/\.\./lib' || fail "velko-mapshot does not look in \$ORIGIN/../lib"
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
grep -q -e 'not found' -e "$tree/" "$dir/ldd-route.txt" && { cat "$dir/ldd-route.txt"; fail "velko-route loads a library of the tree or misses one"; }

[ "$("$tree/bin/velko-route" --version)" = "velko-route $(sed -n 's/.*project(Velko VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt")" ] ||
  fail "velko-route --version"
"$tree/bin/velko-mkdevice" --out "$dir/device" --quiet > "$dir/mkdevice.txt" 2>&1 || { cat "$dir/mkdevice.txt"; fail "velko-mkdevice from the moved tree"; }
"$tree/bin/velko-route" --root "$dir/device" --net --from 45735368,13536388 --to 45807691,13542865 > "$dir/route.txt" ||
  fail "velko-route from the moved tree"
head -1 "$dir/route.txt" | grep -q '^result=0 length=[1-9]' || fail "no route planned from the moved tree"
echo "install: the moved tree runs"
