#!/bin/sh
# velko-mkdevice builds the same device however its root is named and wherever it is stopped, and
# the user's files come through it byte for byte.
# Names of the root R: as given; relative, with a ".."; through a link to it; a ".." after a link
# into its "My Documents" (which the build sets aside while it works); ".." from inside "My
# Documents"; a bind mount of it.
# Stops: none; velko-mkdevice killed (SIGKILL, by strace) as it enters each of its own renames,
# removals and folder makings in turn, until a run passes them all; killed so, again, in the run
# that puts back what a killed run left aside; its build killed as it writes; a full disk at
# several fillings.
# After a stop the user (velko) saves the registry, which the build writes too, while the user's own
# waited aside (written aside and renamed, as the program saves). The next build, by another name,
# must leave what a fresh build leaves with the user's files in its user folders, every file's
# bytes compared: nothing left aside, nothing kept beside but the user's registry beside the one
# saved since.
# Bind mounts and the full disk (a small tmpfs) are made in a mount namespace of the test's own (as
# root); where none can be made, the rest is tried and the test ends with the skip code 77.
#   root_names_test.sh MKDEVICE VOICE_CACHE
set -u
if [ -z "${VELKO_OWN_MOUNTS:-}" ] && unshare -m --propagation private true 2> /dev/null; then
  VELKO_OWN_MOUNTS=1 exec unshare -m --propagation private sh "$0" "$@"
fi
mkdevice=$1
export VELKO_VOICE_CACHE=$2
dir=$(mktemp -d)
mounts=
cleanup() {
  for m in $mounts; do umount "$m" 2> /dev/null; done
  rm -rf "$dir"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
stop() { echo "FAIL: $*"; exit 1; }
command -v strace > /dev/null || { echo "(no strace: the kills at each step are not tried)"; }

# tree DIR: every entry below DIR, a folder as "PATH/", a file as "PATH SHA256", a link as
# "PATH -> TARGET", in byte order.
tree() {
  (cd "$1" && {
    find . -mindepth 1 -type d -printf '%P/\n'
    find . -type f -exec sha256sum {} + | sed -E 's|^([0-9a-f]+)  \./(.*)$|\2 \1|'
    find . -type l -printf '%P -> %l\n'
  } | LC_ALL=C sort)
}

# The fresh device, twice: a build leaves the same bytes every time.
build() { "$mkdevice" --network fixture:tiny --quiet "$@"; }
build --out "$dir/fresh" > /dev/null 2> "$dir/err.txt" || stop "a fresh build: $(cat "$dir/err.txt")"
build --out "$dir/fresh2" > /dev/null 2> "$dir/err.txt" || stop "a second fresh build: $(cat "$dir/err.txt")"
tree "$dir/fresh" > "$dir/fresh.tree"
tree "$dir/fresh2" > "$dir/fresh2.tree"
cmp -s "$dir/fresh.tree" "$dir/fresh2.tree" ||
  stop "two fresh builds differ: $(diff "$dir/fresh.tree" "$dir/fresh2.tree" | head -5)"
rm -rf "$dir/fresh2"

# The device the user has used (kept as $dir/used): settings and a recent destination over the
# build's, a route and registered points of the user's own, the registry, an object store, the flash
# disk, and a server of the user's in device.ini.
cp -a "$dir/fresh" "$dir/used"
u=$dir/used
mkdir -p "$u/Storage Card/VelkoData"
printf 'user settings' > "$u/Storage Card/VelkoData/config.bin"
printf 'user route' > "$u/Storage Card/VelkoData/퇴근길R.vkp"
printf 'user recent' > "$u/My Documents/Velko/DestPosition"
printf 'user registry' > "$u/registry.reg"
mkdir -p "$u/objectstore" "$u/Flash Disk"
printf 'user store' > "$u/objectstore/pilot1.cedb"
printf 'user notes' > "$u/Flash Disk/notes.txt"
echo 'busserver=10.1.2.4' >> "$u/device.ini"
# What every build over it must leave: the fresh device outside the user's folders, the user's in
# them, the user's device.ini (it holds every line of the build's).
users='^(My Documents|Flash Disk|objectstore|registry\.reg|Storage Card/VelkoData)([/ ]|$)'
{ grep -vE "$users" "$dir/fresh.tree" | grep -v '^device\.ini '; tree "$u" | grep -E "$users"
  tree "$u" | grep '^device\.ini '; } | LC_ALL=C sort > "$dir/expected.tree"

# The root and its names. name N sets cwd and out: --out $out from the folder $cwd, the Nth name
# (from 0, round); a name that cannot be used as things stand (its folder, or the user folder its
# link leads into, set aside by a run cut short) is the root as given.
R=$dir/R
mkdir "$R" "$dir/sub"
ln -s R "$dir/link"
ln -s "R/My Documents" "$dir/docs"
count=5
nomount=0
if [ -n "${VELKO_OWN_MOUNTS:-}" ] && mkdir "$dir/B" && mount --bind "$R" "$dir/B" 2> /dev/null; then
  mounts="$dir/B"
  count=6
else
  nomount=1
fi
name() {
  cwd=$dir out=$R
  case $(($1 % count)) in
  1) cwd=$dir/sub out=../R ;;
  2) out=link ;;
  3) [ -d "$dir/docs" ] && out=docs/.. ;;
  4) [ -d "$R/My Documents" ] && cwd="$R/My Documents" out=.. ;;
  5) out=$dir/B ;;
  esac
}

# The root's lock, by what the folder is (as every writer takes it): free once a killed run's build
# has ended too.
lock=$(python3 - "$R" << 'PY'
import os, sys
st = os.stat(sys.argv[1])
h = 14695981039346656037
for c in ("inode:%d:%d" % (st.st_dev, st.st_ino)).encode() + b"\0Velko":
    h = ((h ^ c) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
print("velko-mutex-%016x" % h)
PY
)
settle() {
  for _ in $(seq 200); do grep -q "@$lock\$" /proc/net/unix || return 0; sleep 0.05; done
  stop "the root is still held after a run ended"
}

# run N [WRAPPER...]: velko-mkdevice builds R by name N (run through WRAPPER, as strace); its exit
# code in $code, what it said in $dir/out.txt and $dir/err.txt.
run() {
  name "$1"
  shift
  (cd "$cwd" && "$@" "$mkdevice" --network fixture:tiny --quiet --out "$out"; exit $?) > "$dir/out.txt" 2> "$dir/err.txt"
  code=$?
  settle
}

# reset: R is the used device again, nothing aside.
reset() {
  find "$R" -mindepth 1 -maxdepth 1 -exec rm -rf {} +
  cp -a "$dir/used/." "$R/"
  rm -rf "$R.user-files"
}

# kept WHAT [ROOT]: after a stop, every user file is in ROOT (R) or waits aside, byte for byte.
kept() {
  root=${2:-$R}
  (cd "$dir/used" && find "My Documents" "Flash Disk" objectstore registry.reg "Storage Card/VelkoData" -type f) |
    while IFS= read -r p; do
      cmp -s "$dir/used/$p" "$root/$p" || cmp -s "$dir/used/$p" "$root.user-files/$p" || echo "$p"
    done > "$dir/lost"
  [ -s "$dir/lost" ] && fail "$1: the user's files lost: $(head -3 "$dir/lost" | tr '\n' ' ')"
  grep -qx 'busserver=10.1.2.4' "$root/device.ini" 2> /dev/null ||
    grep -qx 'busserver=10.1.2.4' "$root.user-files/device.ini" 2> /dev/null || fail "$1: the user's device.ini lost"
}

# save WHAT: the user (velko) saves the registry, which the build writes, while the user's waits
# aside (written aside and renamed, as the program saves); $saved holds its bytes (empty: nothing
# saved).
save() {
  saved=
  if [ -f "$R.user-files/registry.reg" ]; then
    saved="registry saved after $1"
    printf '%s' "$saved" > "$R/registry.reg.saving" && mv "$R/registry.reg.saving" "$R/registry.reg"
  fi
}

# check WHAT [ROOT]: the build ended with 0 and ROOT (R) is the fresh device with the user's files,
# every file's bytes, and with $saved in place of the user's settings where a setting was saved
# since, the user's kept beside it (said); nothing waits aside.
check() {
  root=${2:-$R}
  [ $code = 0 ] || { fail "$1: exit $code ($(head -c 300 "$dir/err.txt"))"; return; }
  if [ -n "$saved" ]; then
    { grep -v '^registry\.reg ' "$dir/expected.tree"
      echo "registry.reg $(printf '%s' "$saved" | sha256sum | cut -d' ' -f1)"
      echo "registry(2).reg $(printf 'user registry' | sha256sum | cut -d' ' -f1)"
    } | LC_ALL=C sort > "$dir/want.tree"
  else
    cp "$dir/expected.tree" "$dir/want.tree"
  fi
  tree "$root" > "$dir/got.tree"
  cmp -s "$dir/want.tree" "$dir/got.tree" ||
    fail "$1: not the fresh device with the user's files: $(diff "$dir/want.tree" "$dir/got.tree" | head -6)"
  beside=$(grep -c '^displaced=' "$dir/out.txt")
  if [ -n "$saved" ]; then
    [ "$beside" = 1 ] && grep -q '^displaced=.*/registry(2)\.reg$' "$dir/out.txt" ||
      fail "$1: the user's registry kept beside the one saved since is not said: $(grep '^displaced=' "$dir/out.txt")"
  else
    [ "$beside" = 0 ] || fail "$1: files kept beside: $(grep '^displaced=' "$dir/out.txt" | head -3)"
  fi
  aside=$(find "$dir" -path "$dir/B" -prune -o -name '*.user-files' -print)
  [ -z "$aside" ] || fail "$1: left aside: $aside"
}

# ---- Each name, no stop: the same device.
saved=
n=0
while [ $n -lt $count ]; do
  reset
  run $n
  check "built by name $n ($cwd: --out $out)"
  n=$((n + 1))
done

# ---- Killed at each step: velko-mkdevice (not its build, which ends with it) killed (SIGKILL, by
# strace) as it enters its Kth call of one kind. Over a used device: K = 1, 2, ... for every rename
# and folder making; for the removals, which empty the map data and the program folder one file
# after another before the build, the first three, every 16th, and the last four (those after the
# build). In the run that puts back what a run killed while its build wrote had left
# aside: every rename and removal until that is done. After each kill the user (velko) saves the
# registry; the next run, by the next name, must leave the whole device.
# killed_building N: a run by name N killed (SIGKILL) while its build writes.
killed_building() {
  name "$1"
  (cd "$cwd" && exec "$mkdevice" --network fixture:tiny --quiet --out "$out") > /dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1000); do [ -s "$R.user-files/.built-files" ] && break; sleep 0.01; done
  kill -KILL "$pid"
  wait "$pid" 2> /dev/null
  settle
}
# killed STEP KIND CALLS K: over the state reset leaves (a run killed while building first, for
# KIND aside), a run killed at its Kth call of CALLS, the registry saved, the next run checked. The
# killed run's exit code stays in $killed (0: it was not killed).
killed() {
  reset
  what="$2: killed at $3 call $4"
  if [ "$2" = aside ]; then
    killed_building "$1"
    [ -d "$R.user-files" ] || { fail "$what: the run killed while it built left nothing aside"; killed=0; return; }
  fi
  # (LeakSanitizer cannot work under strace.)
  run "$1" env ASAN_OPTIONS=detect_leaks=0 strace -qq -o /dev/null -e trace="$3" -e inject="$3:signal=SIGKILL:when=$4"
  killed=$code
  if [ $code = 0 ]; then
    saved=
    check "$2: not killed, fewer than $4 calls of $3"
    return
  fi
  [ $code = 137 ] || { fail "$what: exit $code, 137 expected ($(head -c 300 "$dir/err.txt"))"; return; }
  cp "$dir/out.txt" "$dir/killed.txt"
  kept "$what"
  save "$what"
  run $(($1 + 1))
  check "$what (by $out), then rebuilt by the next name"
}
steps=0
if command -v strace > /dev/null; then
  # How many calls of each kind a run over a used device makes (strace's count, its 4th column).
  reset
  run 0 env ASAN_OPTIONS=detect_leaks=0 strace -qq -c -o "$dir/calls.txt" -e trace=rename,mkdir,rmdir,unlink,unlinkat
  saved=
  check "counted"
  total() { awk -v c="$1" '$NF == c { print $4 }' "$dir/calls.txt"; }
  for calls in rename mkdir rmdir unlink unlinkat; do
    t=$(total $calls)
    [ -n "$t" ] && [ "$t" -gt 0 ] || { fail "no $calls calls counted: $(cat "$dir/calls.txt")"; continue; }
    case $calls in
    rename | mkdir) points=$(seq 1 "$t") ;;
    *) points=$({ seq 1 3; seq 1 16 "$t"; seq $((t > 4 ? t - 3 : 1)) "$t"; } | sort -nu) ;;
    esac
    echo "$calls: $t calls, killed at $(echo $points | tr ' ' ',')"
    for k in $points; do
      killed $steps used $calls "$k"
      steps=$((steps + 2))
    done
  done
  for calls in rename unlink; do
    k=1
    while :; do
      killed $steps aside $calls $k
      steps=$((steps + 2))
      # Until the kill comes after the files left aside are back (device.ini is the last).
      [ "$killed" = 137 ] && ! grep -q '^restored=.*device\.ini"\?$' "$dir/killed.txt" || break
      k=$((k + 1))
    done
  done
  [ $steps -gt 60 ] || fail "only $((steps / 2)) kills were tried"
fi

# ---- The build killed as it writes: velko-mkdevice puts the user's files back and says so (1).
reset
name 0
(cd "$cwd" && exec "$mkdevice" --network fixture:tiny --quiet --out "$out") > "$dir/out.txt" 2> "$dir/err.txt" &
pid=$!
for _ in $(seq 400); do [ -s "$R.user-files/.built-files" ] && break; sleep 0.01; done
build_pid=$(cat /proc/$pid/task/*/children 2> /dev/null | tr ' ' '\n' | head -1)
[ -n "$build_pid" ] && kill -KILL "$build_pid"
wait "$pid"
code=$?
settle
[ -n "$build_pid" ] || fail "the build was done before it could be killed"
[ $code = 1 ] || fail "the build killed: exit $code, 1 expected"
grep -q "the build ended by signal 9" "$dir/err.txt" || fail "the killed build is not said: $(cat "$dir/err.txt")"
[ -e "$R.user-files" ] && fail "the build killed: the user's files were left aside"
kept "the build killed"
saved=
run 1
check "the build killed, then rebuilt"

# ---- A full disk (a small file system holding the root and what waits aside) at several
# fillings: the run fails, saying why, and loses nothing; once there is room the next run leaves
# the whole device.
if [ $nomount = 0 ] && mkdir "$dir/small" && mount -t tmpfs -o size=64m tmpfs "$dir/small" 2> /dev/null; then
  mounts="$dir/small $mounts"
  used=$(du -sk "$dir/used" | cut -f1)
  fresh=$(du -sk "$dir/fresh" | cut -f1)
  for extra in 0 8 32 $((fresh / 4)) $((fresh / 2)) $((fresh * 3 / 4)) $fresh; do
    S=$dir/small/R
    rm -rf "$S" "$S.user-files"
    mount -o remount,size=64m "$dir/small"
    cp -a "$dir/used" "$S"
    mount -o remount,size=$((used + extra + 16))k "$dir/small"
    "$mkdevice" --network fixture:tiny --quiet --out "$S" > "$dir/out.txt" 2> "$dir/err.txt"
    code=$?
    what="a full disk at $extra KB beyond the used device"
    [ $code = 0 ] || [ $code = 1 ] || fail "$what: exit $code"
    if [ $code = 1 ]; then
      grep -q 'No space left on device\|no room\|full' "$dir/err.txt" || fail "$what: the reason is not said: $(head -c 300 "$dir/err.txt")"
    fi
    kept "$what" "$S"
    mount -o remount,size=64m "$dir/small"
    saved=
    "$mkdevice" --network fixture:tiny --quiet --out "$S" > "$dir/out.txt" 2> "$dir/err.txt"
    code=$?
    check "$what, then rebuilt with room" "$S"
  done
else
  nomount=1
fi

[ $failed = 0 ] || exit 1
if [ $nomount = 1 ]; then
  echo "(no mount can be made here: the bind mount and the full disk were not tried)"
  exit 77
fi
echo "every name builds the same device; after $((steps / 2)) kills, a killed build and a full disk nothing of the user's was lost"
