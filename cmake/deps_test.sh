#!/bin/sh
# The dependency step that make targets run first asks apt-get for the missing packages alone, for
# nothing (and needs no root) when all are installed; without root and without sudo it names the
# one command to run as root and how to skip the step, and fails with exit 1; VELKO_SKIP_DEPS skips
# it only for 1 (yes, true, on); without dpkg it names the packages and goes on; it waits a bounded
# time for another program's lock on the package manager. Each make target installs what it uses,
# not the tests' tools. make fuzz fails without clang, and the fuzz build's configuration fails
# without clang's libFuzzer runtime, each naming what is missing. A plain `cmake -B` build without a
# build type is a release build; a type given is kept.
#   deps_test.sh SOURCE
set -u
src=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Stand-ins for dpkg-query, apt-get, sudo and id on a PATH of their own (so that the machine's own
# sudo and apt-get are never reached): dpkg-query answers "installed" for every package but those
# named in $dir/missing ("*": none is installed); apt-get and sudo write their words to $dir/calls;
# id -u says $dir/uid; apt-get fails when $dir/aptfails exists.
mkdir "$dir/bin" "$dir/nodpkg" "$dir/nosudo"
cat > "$dir/bin/dpkg-query" << STUB
#!/bin/sh
for p; do :; done
grep -qx "\$p\|\*" "$dir/missing" 2> /dev/null && exit 1
printf 'install ok installed'
STUB
# While $dir/lockheld holds a number above 0, apt-get update finds the package lists locked (as
# when the system's own upgrades run) and takes one off it; "always": it is never let go.
cat > "$dir/bin/apt-get" << STUB
#!/bin/sh
echo "apt-get \$*" >> "$dir/calls"
case "\$*" in
  *update*)
    held=\$(cat "$dir/lockheld" 2> /dev/null || echo 0)
    if [ "\$held" = always ] || [ "\$held" -gt 0 ]; then
      [ "\$held" = always ] || echo \$((held - 1)) > "$dir/lockheld"
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
      exit 100
    fi ;;
esac
[ ! -e "$dir/aptfails" ]
STUB
printf '#!/bin/sh\necho "sudo" >> %s/calls\nexec "$@"\n' "$dir" > "$dir/bin/sudo"
printf '#!/bin/sh\ncat %s/uid\n' "$dir" > "$dir/bin/id"
chmod +x "$dir/bin/"*
for t in bash grep cat env mktemp tee sleep rm; do
  ln -s "$(command -v $t)" "$dir/nodpkg/$t"
  ln -s "$(command -v $t)" "$dir/nosudo/$t"
done
for t in dpkg-query apt-get id; do ln -s "$dir/bin/$t" "$dir/nosudo/$t"; done
# deps PATHDIR UID [VAR=VALUE...] -- [SET...]: the step run with those stand-ins, its exit code in $rc.
deps() {
  path=$1 uid=$2
  shift 2
  echo "$uid" > "$dir/uid"
  rm -f "$dir/calls"
  vars=
  while [ "$1" != -- ]; do vars="$vars $1"; shift; done
  shift
  # shellcheck disable=SC2086
  env -i PATH="$path" $vars "$dir/nodpkg/bash" "$src/cmake/install-deps.sh" "$@" > "$dir/out.txt" 2> "$dir/err.txt"
  rc=$?
}
said() { cat "$dir/out.txt" "$dir/err.txt" "$dir/calls" 2> /dev/null; }

# All installed: apt-get is not called, as root or not.
: > "$dir/missing"
for uid in 0 1000; do
  deps "$dir/nosudo" $uid -- build test
  [ $rc = 0 ] || fail "all installed (uid $uid): exit $rc: $(said)"
  [ -e "$dir/calls" ] && fail "all installed (uid $uid), yet it ran: $(said)"
done

# Two missing, run as root: those two alone are installed, after the package lists are read.
printf 'fusefat\nxdotool\n' > "$dir/missing"
deps "$dir/nosudo" 0 -- build test
[ $rc = 0 ] || fail "two missing as root: exit $rc: $(said)"
# apt-get waits for another program's lock on the package manager, a bounded time, and says so.
[ "$(cat "$dir/calls")" = "apt-get -o DPkg::Lock::Timeout=600 update
apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends xdotool fusefat" ] ||
  fail "two missing as root: $(said)"
grep -q "waits up to 600 s" "$dir/out.txt" || fail "two missing as root: the wait for the lock is not said: $(said)"

# Not root, with sudo: through sudo.
deps "$dir/bin:$dir/nosudo" 1000 -- build test
[ $rc = 0 ] || fail "two missing through sudo: exit $rc: $(said)"
[ "$(grep -c '^sudo$' "$dir/calls")" = 2 ] && grep -q "apt-get .*install -y --no-install-recommends xdotool fusefat" \
  "$dir/calls" || fail "two missing, not root: not installed through sudo: $(said)"

# The package lists locked by another program: apt-get update is tried again until the lock is let
# go, within VELKO_DEPS_LOCK_WAIT seconds; a lock held for longer fails the step (exit 1, saying so
# and the command to run), and a wait that is not a number of seconds is refused.
# held | VELKO_DEPS_LOCK_WAIT | exit | updates tried | words said
while IFS='|' read -r held lockwait want updates words; do
  echo "$held" > "$dir/lockheld"
  deps "$dir/nosudo" 0 ${lockwait:+VELKO_DEPS_LOCK_WAIT=$lockwait} -- build test
  tried=$(cat "$dir/calls" 2> /dev/null | grep -c "update")
  [ $rc = "$want" ] && [ "$tried" = "$updates" ] && said | grep -q "$words" ||
    fail "lists locked $held times, VELKO_DEPS_LOCK_WAIT=$lockwait: exit $rc, $tried updates: $(said)"
  [ "$want" = 0 ] && { grep -q "install -y --no-install-recommends xdotool fusefat" "$dir/calls" ||
    fail "lists locked $held times: not installed once the lock was let go: $(said)"; }
done << TABLE
1|8|0|2|trying again
always|2|1|2|held the package lists' lock for 2 s
always|0|1|1|held the package lists' lock for 0 s
0|soon|2|0|VELKO_DEPS_LOCK_WAIT=soon is not a number
TABLE
rm -f "$dir/lockheld"

# Not root and no sudo, or apt-get failing: exit 1 (not sudo's 127), the one command to run as
# root with the missing packages, and how to skip the step.
command="apt-get update \&\& apt-get install -y --no-install-recommends xdotool fusefat"
for case in "no-sudo 1000" "apt-fails 0"; do
  set -- $case
  rm -f "$dir/aptfails"
  [ "$1" = apt-fails ] && touch "$dir/aptfails"
  deps "$dir/nosudo" "$2" -- build test
  [ $rc = 1 ] || fail "$1: exit $rc, wanted 1: $(said)"
  grep -qx "  $command" "$dir/err.txt" || fail "$1: the command to run as root is not said: $(said)"
  grep -q "VELKO_SKIP_DEPS=1" "$dir/err.txt" || fail "$1: how to skip the step is not said: $(said)"
  [ "$1" = no-sudo ] && [ -e "$dir/calls" ] && fail "$1: apt-get was called without root: $(said)"
done
rm -f "$dir/aptfails"

# VELKO_SKIP_DEPS: 1 and its like skip (nothing asked, whatever is missing; said), 0 and its like or
# empty run the step, anything else is refused.
for case in 1:skip yes:skip TRUE:skip on:skip 0:run no:run false:run off:run :run maybe:refuse 2:refuse; do
  value=${case%:*} want=${case#*:}
  deps "$dir/nosudo" 0 "VELKO_SKIP_DEPS=$value" -- build test
  case $want in
    skip) [ $rc = 0 ] && [ ! -e "$dir/calls" ] && grep -q "skipped" "$dir/out.txt" ||
      fail "VELKO_SKIP_DEPS=$value does not skip the step: exit $rc: $(said)" ;;
    run) [ $rc = 0 ] && grep -q "apt-get .*install -y" "$dir/calls" 2> /dev/null ||
      fail "VELKO_SKIP_DEPS=$value does not run the step: exit $rc: $(said)" ;;
    refuse) [ $rc = 2 ] && [ ! -e "$dir/calls" ] && grep -q "VELKO_SKIP_DEPS=$value" "$dir/err.txt" ||
      fail "VELKO_SKIP_DEPS=$value is not refused: exit $rc: $(said)" ;;
  esac
done

# No dpkg (not Debian): the packages are named, nothing is run, the step does not fail.
deps "$dir/nodpkg" 1000 -- build
[ $rc = 0 ] || fail "without dpkg the step failed: $(said)"
[ -e "$dir/calls" ] && fail "without dpkg, yet it ran: $(said)"
grep -q "libcli11-dev" "$dir/out.txt" || fail "without dpkg the packages are not named: $(said)"

# What each make goal installs, with none installed: the packages the step names for the goal (the
# command make runs for it, as make -n prints it). The release build and make run never take the
# tests' tools; each other goal adds its own.
echo '*' > "$dir/missing"
asked() {
  line=$(make -n --no-print-directory -C "$src" "$@" 2> /dev/null | grep 'install-deps.sh' | head -1)
  [ -n "$line" ] || { echo "(no dependency step)"; return; }
  # shellcheck disable=SC2086
  deps "$dir/nosudo" 1000 -- ${line#*install-deps.sh}
  sed -n 's/^  apt-get update && apt-get install -y --no-install-recommends //p' "$dir/err.txt" | tr ' ' '\n' | sort
}
build="cmake g++ libsdl2-dev fonts-nanum espeak-ng"
tests="libgtest-dev libgmock-dev xvfb xdotool x11-apps dosfstools fusefat time"
# goal | probes it installs | probes it leaves
while IFS='|' read -r goal installs leaves; do
  asked $goal > "$dir/$goal.txt"
  for p in $installs; do grep -qx "$p" "$dir/$goal.txt" || fail "make $goal does not install $p: $(tr '\n' ' ' < "$dir/$goal.txt")"; done
  for p in $leaves; do grep -qx "$p" "$dir/$goal.txt" && fail "make $goal installs $p: $(tr '\n' ' ' < "$dir/$goal.txt")"; done
done << TABLE
run|$build|$tests sqlite3 clang clang-format
build-release|$build|$tests sqlite3 clang clang-format
picture|$build|$tests sqlite3 clang clang-format
test|$build $tests|sqlite3 clang clang-format
build-test|$build $tests|sqlite3 clang clang-format
build-tsan|$build $tests|sqlite3 clang clang-format
bench|$build time sqlite3|libgtest-dev xvfb xdotool fusefat clang clang-format
fuzz|$build clang libclang-rt-dev|$tests sqlite3 clang-format
format|clang-format|$build $tests sqlite3 clang
format-check|clang-format|$build $tests sqlite3 clang
deps|$build $tests sqlite3 clang libclang-rt-dev clang-format|
TABLE
# make deps installs every package the step knows, which the README counts.
count=$(wc -l < "$dir/deps.txt")
[ "$count" -ge 20 ] || fail "make deps names only $count packages"
grep -q "the $count Debian packages" "$src/README.md" || fail "the README does not say the $count packages of make deps"
run=$(wc -l < "$dir/run.txt")
grep -q "the $run Debian packages" "$src/README.md" || fail "the README does not say the $run packages of make run"
# Through make: VELKO_SKIP_DEPS=1 on its command line reaches the step.
make -s --no-print-directory -C "$src" deps VELKO_SKIP_DEPS=1 > "$dir/out.txt" 2>&1 ||
  fail "make deps VELKO_SKIP_DEPS=1 failed: $(cat "$dir/out.txt")"
grep -q "skipped" "$dir/out.txt" || fail "make deps VELKO_SKIP_DEPS=1 did not skip: $(cat "$dir/out.txt")"

# make fuzz where there is no clang fails, saying so, and configures nothing (there is no cmake on
# its PATH to reach).
mkdir "$dir/noclang"
for t in make sh bash cat grep env nproc; do ln -s "$(command -v $t)" "$dir/noclang/$t"; done
env -i PATH="$dir/noclang" HOME="$dir" make -s --no-print-directory -C "$src" fuzz VELKO_SKIP_DEPS=1 > "$dir/out.txt" 2>&1
rc=$?
[ $rc != 0 ] && grep -q "clang++ is not installed" "$dir/out.txt" && grep -q "libclang-rt-dev" "$dir/out.txt" ||
  fail "make fuzz without clang: exit $rc, not a failure naming what is missing: $(cat "$dir/out.txt")"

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
# The fuzz build's configuration with a clang whose libFuzzer runtime is not installed (its resource
# folder holds the headers of clang's own package, not the runtimes' lib/) fails at once, naming the
# package; with the runtime it goes on.
if command -v clang++ > /dev/null && command -v cmake > /dev/null && command -v ninja > /dev/null; then
  mkdir "$dir/res"
  ln -s "$(clang++ -print-resource-dir)/include" "$dir/res/include"
  printf '#!/bin/sh\nexec clang++ -resource-dir %s/res "$@"\n' "$dir" > "$dir/clang-without-runtime"
  chmod +x "$dir/clang-without-runtime"
  for compiler in "$dir/clang-without-runtime" clang++; do
    rm -rf "$dir/f"
    cmake -S "$src" -B "$dir/f" -G Ninja -DVELKO_TESTS=OFF -DVELKO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER="$compiler" > "$dir/out.txt" 2>&1
    rc=$?
    if [ "$compiler" = clang++ ]; then
      [ $rc = 0 ] || fail "the fuzz build with clang and its runtime does not configure: $(tail -5 "$dir/out.txt")"
    else
      [ $rc != 0 ] && grep -q "cannot link a libFuzzer target" "$dir/out.txt" && grep -q "libclang-rt-dev" "$dir/out.txt" ||
        fail "the fuzz build with clang without its runtime: exit $rc, not refused naming the package: $(tail -5 "$dir/out.txt")"
    fi
  done
fi
[ $failures = 0 ] || exit 1
echo "deps: only the missing packages, each target's own; without root the command to run; skipped on request"
