#!/bin/sh
# make format-check and make format outside a git checkout (an exported archive) check and format
# every .cpp and .h but those of the build folders, and fail where they find no source at all
# rather than passing on no file.
#   format_check_test.sh SOURCE
set -u
src=$1
command -v clang-format > /dev/null || { echo "clang-format is not installed: nothing to try"; exit 0; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# An archive of a small tree: one source as .clang-format has it, one header not; a header in the
# build folder and one in a folder configured as a build elsewhere, neither formatted (and neither
# to be touched).
tree=$dir/tree
mkdir -p "$tree/cmake" "$tree/app/sub" "$tree/build/release" "$tree/mybuild"
cp "$src/Makefile" "$src/.clang-format" "$tree/"
cp "$src/cmake/install-deps.sh" "$tree/cmake/"
printf 'int main() { return 0; }\n' > "$tree/app/main.cpp"
printf 'int  width ;\n' > "$tree/app/sub/Wide.h"
printf 'int  generated ;\n' > "$tree/build/release/Gen.h"
touch "$tree/mybuild/CMakeCache.txt"
printf 'int  generated ;\n' > "$tree/mybuild/Gen.h"
# make GOAL in the tree: its exit code in $rc, what it said in $dir/out.txt.
run() {
  make -s --no-print-directory -C "$tree" "$1" VELKO_SKIP_DEPS=1 > "$dir/out.txt" 2>&1
  rc=$?
}

run format-check
[ $rc != 0 ] && grep -q "run make format" "$dir/out.txt" && grep -q "Wide.h" "$dir/out.txt" ||
  fail "format-check passed a header that differs from .clang-format (exit $rc): $(cat "$dir/out.txt")"
grep -q "Gen.h" "$dir/out.txt" && fail "format-check read a build folder's header: $(cat "$dir/out.txt")"

run format
[ $rc = 0 ] && [ "$(cat "$tree/app/sub/Wide.h")" = "int width;" ] ||
  fail "format did not format app/sub/Wide.h (exit $rc): $(cat "$dir/out.txt" "$tree/app/sub/Wide.h")"
for built in build/release/Gen.h mybuild/Gen.h; do
  [ "$(cat "$tree/$built")" = "int  generated ;" ] || fail "format changed $built: $(cat "$tree/$built")"
done

run format-check
[ $rc = 0 ] && grep -q "format-check: 2 sources" "$dir/out.txt" ||
  fail "format-check after format: exit $rc, not the two sources: $(cat "$dir/out.txt")"

# No source at all: both fail, saying so.
rm -rf "$tree/app"
for goal in format-check format; do
  run $goal
  [ $rc != 0 ] && grep -q "no C++ sources found" "$dir/out.txt" ||
    fail "$goal with no source: exit $rc: $(cat "$dir/out.txt")"
done
[ $failures = 0 ] || exit 1
echo "format-check: outside a git checkout every source but the builds', and no source fails"
