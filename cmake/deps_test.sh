#!/bin/sh
# The dependency step that every make target but help, clean and format runs first asks apt-get
# for the missing packages alone, for nothing (and needs no root) when all are installed, and is
# skipped with VELKO_SKIP_DEPS=1 or where there is no dpkg; formatting does not run it. A plain
# `cmake -B` build without a build type is a release build; a type given is kept.
#   deps_test.sh SOURCE
set -u
src=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Stand-ins for dpkg-query, apt-get, sudo and id: dpkg-query answers "installed" for every package
# but those named in $dir/missing; apt-get and sudo write their words to $dir/calls.
mkdir "$dir/bin" "$dir/nodpkg"
cat > "$dir/bin/dpkg-query" << STUB
#!/bin/sh
for p; do :; done
grep -qx "\$p" "$dir/missing" 2> /dev/null && exit 1
printf 'install ok installed'
STUB
printf '#!/bin/sh\necho "apt-get $*" >> %s/calls\n' "$dir" > "$dir/bin/apt-get"
printf '#!/bin/sh\necho "sudo" >> %s/calls\nexec "$@"\n' "$dir" > "$dir/bin/sudo"
chmod +x "$dir/bin/"*
for t in bash grep id cat; do ln -s "$(command -v $t)" "$dir/nodpkg/$t"; done
deps() { PATH="$dir/bin:$PATH" "$@" bash "$src/cmake/install-deps.sh" > "$dir/out.txt" 2>&1; }

# All installed: apt-get is not called.
: > "$dir/missing"
rm -f "$dir/calls"
deps env || fail "all installed: the step failed: $(cat "$dir/out.txt")"
[ -e "$dir/calls" ] && fail "all installed, yet it ran: $(cat "$dir/calls")"

# Two missing: those two alone are installed (after the package lists are read).
printf 'fusefat\nxdotool\n' > "$dir/missing"
rm -f "$dir/calls"
deps env || fail "two missing: the step failed: $(cat "$dir/out.txt")"
grep -q "^apt-get update$" "$dir/calls" || fail "the package lists were not read: $(cat "$dir/calls")"
grep -q "^apt-get install -y --no-install-recommends xdotool fusefat$" "$dir/calls" ||
  fail "not the two missing packages alone: $(cat "$dir/calls")"

# VELKO_SKIP_DEPS=1: nothing asked, whatever is missing; said.
rm -f "$dir/calls"
deps env VELKO_SKIP_DEPS=1 || fail "VELKO_SKIP_DEPS=1: the step failed"
[ -e "$dir/calls" ] && fail "VELKO_SKIP_DEPS=1, yet it ran: $(cat "$dir/calls")"
grep -q "skipped" "$dir/out.txt" || fail "the skip is not said: $(cat "$dir/out.txt")"

# No dpkg (not Debian): the packages are named, nothing is run, the step does not fail.
rm -f "$dir/calls"
PATH="$dir/nodpkg" "$dir/nodpkg/bash" "$src/cmake/install-deps.sh" > "$dir/out.txt" 2>&1 ||
  fail "without dpkg the step failed: $(cat "$dir/out.txt")"
[ -e "$dir/calls" ] && fail "without dpkg, yet it ran: $(cat "$dir/calls")"
grep -q "libcli11-dev" "$dir/out.txt" || fail "without dpkg the packages are not named: $(cat "$dir/out.txt")"

# Through make: VELKO_SKIP_DEPS=1 on its command line reaches the step; format does not run it.
make -s --no-print-directory -C "$src" deps VELKO_SKIP_DEPS=1 > "$dir/out.txt" 2>&1 ||
  fail "make deps VELKO_SKIP_DEPS=1 failed: $(cat "$dir/out.txt")"
grep -q "skipped" "$dir/out.txt" || fail "make deps VELKO_SKIP_DEPS=1 did not skip: $(cat "$dir/out.txt")"
make -n --no-print-directory -C "$src" format format-check > "$dir/out.txt" 2>&1
grep -q "install-deps" "$dir/out.txt" && fail "make format runs the dependency step: $(cat "$dir/out.txt")"

# The README names how many packages the step looks after.
count=$(sed -n '/^packages=(/,/)/p' "$src/cmake/install-deps.sh" | sed 's/packages=(//; s/)//' | wc -w)
grep -q "whichever are missing of the $count Debian packages" "$src/README.md" ||
  fail "the README does not say the $count packages of cmake/install-deps.sh"

# A plain cmake -B: a release build; a type given is kept.
if command -v cmake > /dev/null && command -v ninja > /dev/null; then
  for given in "" Debug; do
    rm -rf "$dir/b"
    cmake -S "$src" -B "$dir/b" -G Ninja -DVELKO_TESTS=OFF ${given:+-DCMAKE_BUILD_TYPE=$given} > "$dir/out.txt" 2>&1 ||
      fail "cmake -B ${given:+with $given }failed: $(tail -5 "$dir/out.txt")"
    got=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$dir/b/CMakeCache.txt")
    [ "$got" = "${given:-Release}" ] || fail "cmake -B ${given:+-DCMAKE_BUILD_TYPE=$given }gives build type '$got'"
  done
fi
echo "deps: only the missing packages, skipped on request; a plain cmake build is a release build"
