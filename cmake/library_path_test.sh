#!/bin/sh
# The programs and libraries of a build look for shared libraries in the build's lib/ folder alone,
# as the installed tree does: a program started in a folder that holds files named like the
# libraries it needs (here empty ones) still starts, and no search path has an empty entry (which
# the loader takes for the working folder) or a second folder.
set -u
build=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
unset LD_LIBRARY_PATH

for lib in libstdc++.so.6 libc.so.6 libpng16.so.16 libfreetype.so.6 libvelkobase.so.0 libplatform.so.0; do
  : > "$dir/$lib"
done
for program in velko-route velko-search velko-mapshot; do
  out=$(cd "$dir" && "$build/bin/$program" --version 2>&1) || fail "$program does not start in a folder with files named like its libraries: $out"
  case "$out" in "$program "[0-9]*) ;; *) fail "$program --version: $out" ;; esac
done

for f in "$build"/bin/* "$build"/libexec/* "$build"/lib/*.so.*.*.*; do
  path=$(readelf -d "$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  case "$f" in
    */bin/velko-route|*/bin/velko-search) want='' ;; # load none of the build's libraries
    */bin/*|*/libexec/*) want='$ORIGIN/../lib' ;;
    *) want='$ORIGIN' ;;
  esac
  [ "$path" = "$want" ] || fail "$(basename "$f") looks for libraries in '$path', not '$want'"
done
echo "library paths: lib/ alone"
