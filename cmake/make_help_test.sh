#!/bin/sh
# `make` alone and `make help` list every target of the Makefile, a line each, and do nothing else.
set -u
src=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; cat "$dir/plain.txt"; exit 1; }
make -s --no-print-directory -C "$src" > "$dir/plain.txt" 2>&1 || fail "make alone failed"
make -s --no-print-directory -C "$src" help > "$dir/help.txt" 2>&1 || fail "make help failed"
cmp -s "$dir/plain.txt" "$dir/help.txt" || fail "make alone differs from make help"
targets=$(sed -n 's/^\([a-z][a-z-]*\):.*/\1/p' "$src/Makefile")
[ -n "$targets" ] || fail "no targets found in the Makefile"
for t in $targets; do
  [ "$(grep -c "^make $t  *[^ ]" "$dir/help.txt")" = 1 ] || fail "target $t is not listed once with a line saying what it does"
done
echo "make help: every target listed"
