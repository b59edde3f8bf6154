#!/bin/sh
# One owner of a device root at a time, tried as a user would meet it: every program that writes
# into a device root, started while velko runs on it, while velko-mkdevice builds it, and beside a
# second writer of its kind, the root named by the holder one way and by the writer another
# (relative, through a link, a ".." after a link into it, a separator at its end, a bind mount).
# Each either refuses with exit 5, naming the root and writing nothing, or saves, and what it saved
# is there afterwards, whole. The bind mounts are made in a mount namespace of the test's own (as
# root); where none can be made, everything else is tried and the test ends with the skip code 77.
#   root_owner_test.sh DEVICE BIN
set -u
if [ -z "${VELKO_OWN_MOUNTS:-}" ] && unshare -m --propagation private true 2> /dev/null; then
  VELKO_OWN_MOUNTS=1 exec unshare -m --propagation private sh "$0" "$@"
fi
shared=$1
bin=$2
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
pids=
stopped=
mounts=
cleanup() {
  for p in $stopped; do kill -CONT "$p" 2> /dev/null; done
  for p in $pids $stopped; do kill "$p" 2> /dev/null; done
  for m in $mounts; do umount "$m" 2> /dev/null; done
  rm -rf "$dir"
}
trap cleanup EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
stop() { echo "FAIL: $*"; exit 1; }
copy() { mkdir -p "$1" && cp -R "$shared/." "$1/"; }
dev=$dir/dev
copy "$dev" || stop "the sample device"

# Servers the network writers ask: transit routes, highway traffic (named in the copy's device.ini).
mkfifo "$dir/transitd.in"
"$bin/velko-transitd" --bus-port 0 --subway-port 0 < "$dir/transitd.in" > "$dir/transitd.txt" 2>&1 &
pids="$pids $!"
exec 8> "$dir/transitd.in"
"$bin/velko-trafficd" --port 0 --sample > "$dir/trafficd.txt" 2>&1 &
pids="$pids $!"
for _ in $(seq 150); do
  grep -q '^bus_port=' "$dir/transitd.txt" 2> /dev/null && grep -q '^port=' "$dir/trafficd.txt" 2> /dev/null && break
  sleep 0.2
done
bus=$(sed -n 's/^bus_port=\([0-9]*\) .*/\1/p' "$dir/transitd.txt")
traffic=$(sed -n 's/^port=//p' "$dir/trafficd.txt")
[ -n "$bus" ] && [ -n "$traffic" ] || stop "the servers did not start"
sed -i "s/^trafficserver=.*/trafficserver=127.0.0.1:$traffic/" "$dev/device.ini"
"$bin/velko-darcsynth" --root "$dev" --seconds 3 --out "$dir/darc.bin" > /dev/null || stop "velko-darcsynth"
cat > "$dir/poi.script" << 'SCRIPT'
wait 300
tap 91 302
wait 100
tap 45 268
wait 100
answer yes
tap 175 18
wait 100
SCRIPT

# The writers. write KIND ROOT TAG runs one, its outputs in $dir/KIND.TAG.out and .err; saved KIND
# ROOT TAG says whether what it saved is there, whole (read back through the tools that read it).
write() {
  kind=$1 root=$2 tag=$3
  o="$dir/$kind.$tag"
  case $kind in
  route) "$bin/velko-route" --root "$root" --from 203143,531663 --to 210000,540000 --save "r$tag" ;;
  config) "$bin/velko-config" --root "$root" --set night_start_hour="$4" ;;
  darc) "$bin/velko-darc" --root "$root" --stream "$dir/darc.bin" ;;
  dialog) "$bin/velko-dialog" --root "$root" --page display --set 3=-3 --script "$dir/poi.script" --out "$o.frames" ;;
  darcview) "$bin/velko-darcview" --root "$root" --stream "$dir/darc.bin" --script "$here/darcview/browse.script" \
    --out "$o.run" ;;
  transit) "$bin/velko-transit" bus --port "$bus" --from 203378,532090 --to 215625,523778 \
    --save "$root/Storage Card/VelkoData/t${tag}R.vkp" ;;
  traffic) "$bin/velko-traffic" --root "$root" --answer yes ;;
  esac > "$o.out" 2> "$o.err"
}
saved() {
  kind=$1 root=$2 tag=$3
  o="$dir/$kind.$tag"
  case $kind in
  route) "$bin/velko-route" --dump "$root/Storage Card/VelkoData/r${tag}R.vkp" | grep -q '^result=0 ' ;;
  config) "$bin/velko-config" --root "$root" | grep -qx "setting.night_start_hour=$4" ;;
  darc) [ -s "$root/My Documents/Velko/STIStore.bin" ] && grep -q '^received=[1-9]' "$o.out" ;;
  dialog) "$bin/velko-config" --root "$root" | grep -qx 'setting.3=2' ;;
  darcview) [ "$(wc -c < "$root/Storage Card/VelkoData/itraffic.bin")" -eq 1040 ] ;;
  transit) grep -qx 'saved=1' "$o.out" &&
    "$bin/velko-transit" open "$root/Storage Card/VelkoData/t${tag}R.vkp" | grep -q '^route i=0 ' ;;
  traffic) [ "$(wc -c < "$root/My Documents/Velko/Traffic.bin")" -gt 0 ] && grep -q '^result=13$' "$o.out" ;;
  esac
}
writers="route config darc dialog darcview transit traffic"

# The lock velko holds on a root by what the root is: an abstract socket named after the FNV-1a
# hash of "inode:DEVICE:INODE" of the root folder, a zero byte and "Velko".
lock_name() {
  python3 - "$1" << 'PY'
import os, sys
st = os.stat(sys.argv[1])
h = 14695981039346656037
for c in ("inode:%d:%d" % (st.st_dev, st.st_ino)).encode() + b"\0Velko":
    h = ((h ^ c) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
print("velko-mutex-%016x" % h)
PY
}
# bind FOLDER AT: FOLDER shown at AT too (a bind mount); false where none can be made.
bind() {
  [ -n "${VELKO_OWN_MOUNTS:-}" ] && mkdir -p "$2" && mount --bind "$1" "$2" 2> /dev/null && mounts="$2 $mounts"
}
unmounted=0
held() { grep -q "@$1\$" /proc/net/unix; }

# refused HOLDER ROOT QUIET [FOLDER [WRITERS]]: every writer (of WRITERS), the root held meanwhile
# (its holder stopped, so that it holds it however slow the machine), refuses with exit 5 and the
# root named (as given, or as the file system resolves it), and writes nothing: with QUIET (the
# holder writes nothing meanwhile) nothing in the root's FOLDER (ROOT where not given) changes,
# else none of the files the writers save appears.
refused() {
  holder=$1 name=$2 quiet=$3 folder=${4:-$2}
  for kind in ${5:-$writers}; do
    touch "$dir/mark"
    sleep 1
    write "$kind" "$name" "$holder" 21
    code=$?
    [ $code = 5 ] || fail "$kind on $name while $holder holds the root: exit $code, 5 expected ($(head -c 300 "$dir/$kind.$holder.err"))"
    grep -qF -e "the device root $name" -e "the device root $folder" "$dir/$kind.$holder.err" ||
      fail "$kind on $name while $holder holds the root does not name it: $(head -c 300 "$dir/$kind.$holder.err")"
    if [ "$quiet" = quiet ]; then
      written=$(find "$folder" -newer "$dir/mark" 2> /dev/null | head -3)
    else
      written=$(find "$folder" -name "[rt]${holder}R.vkp" 2> /dev/null | head -3)
    fi
    [ -z "$written" ] || fail "$kind on $name while $holder holds the root wrote $written"
  done
}

# ---- velko runs: it closes the start-up warning, waits (ten minutes of its simulated time), then
# registers the map centre ("메뉴" (21, 299), "메뉴전환" (172, 221), "메뉴닫기" (60, 308), a tap on the
# map, "지점등록", "저장") and quits. Every writer tried meanwhile is refused; velko's point is saved.
points="$dev/Storage Card/VelkoData/position"
count() { od -An -t d4 -N 4 "$points" | tr -d ' '; }
before=$(count)
printf 'wait 500\ntap 144 249\nwait 200\nwait 600000\ntap 21 299\nwait 200\ntap 172 221\nwait 200\ntap 60 308\nwait 200\ntap 150 170\nwait 300\ntap 189 299\nwait 300\ntap 185 66\nwait 300\nquit\n' > "$dir/register.script"
"$bin/velko" --root "$dev" --headless "$dir/register.script" --out "$dir/velko" --builtin-font 2> "$dir/velko.err" &
navigator=$!
pids="$pids $navigator"
name=$(lock_name "$dev")
for _ in $(seq 600); do held "$name" && break; sleep 0.05; done
held "$name" || stop "velko does not hold its device root ($(cat "$dir/velko.err"))"
kill -STOP "$navigator"
stopped=$navigator
refused velko "$dev" quiet
# The root named another way by the writers, one of each way a writer takes the lock (the root as
# given: velko-config, velko-darcview; as the file system resolves it: velko-dialog; the folders
# above a file: velko-transit): relative, through a link to it, by a ".." after a link into it,
# with a separator at its end; and by every writer through a bind mount (a path no link resolves
# to it).
ln -s "$dev" "$dir/link"
ln -s "$dev/Storage Card" "$dir/card"
for name in "$(realpath --relative-to=. "$dev")" "$dir/link" "$dir/card/.." "$dev/"; do
  refused velko "$name" quiet "$dev" "config darcview dialog transit"
done
if bind "$dev" "$dir/bound"; then
  refused velko "$dir/bound" quiet "$dev"
else
  unmounted=1
fi
# velko-transit names no root: the folders above its file are held as written and as the file
# system resolves them, so a link into the root, or a ".." after one, is refused as well.
for file in "$dir/card/VelkoData/tlinkR.vkp" "$dir/card/../My Documents/tdotR.vkp"; do
  "$bin/velko-transit" bus --port "$bus" --from 203378,532090 --to 215625,523778 --save "$file" \
    > "$dir/link.out" 2> "$dir/link.err"
  code=$?
  [ $code = 5 ] || fail "velko-transit --save $file while velko holds the root: exit $code, 5 expected"
done
[ -z "$(find "$dev" -name 'tlinkR.vkp' -o -name 'tdotR.vkp')" ] || fail "velko-transit saved through a link into the held root"
kill -CONT "$navigator"
stopped=
wait "$navigator"
code=$?
[ $code = 0 ] || fail "velko with writers refused beside it: exit $code ($(cat "$dir/velko.err"))"
[ "$(count)" = $((before + 1)) ] || fail "the point velko registered is not saved: $(count) points, $((before + 1)) expected"

# ---- velko-mkdevice builds another copy: every writer is refused; the build (which goes on in a
# process of its own while the one holding the root is stopped), ended by SIGTERM, puts the user's
# files back as they were.
build=$dir/build
copy "$build" || stop "a second copy"
sed -i "s/^trafficserver=.*/trafficserver=127.0.0.1:$traffic/" "$build/device.ini"
(cd "$build" && find . -type f -path './Storage Card/VelkoData/*' -exec cksum {} + | sort) > "$dir/user.before"
# It builds the copy named through a bind mount where one can be made: every writer naming the copy
# itself is refused all the same.
out=$build
bind "$build" "$dir/bbound" && out=$dir/bbound
"$bin/velko-mkdevice" --out "$out" --quiet > "$dir/mkdevice.out" 2> "$dir/mkdevice.err" &
builder=$!
pids="$pids $builder"
name=$(lock_name "$build")
for _ in $(seq 600); do held "$name" && break; sleep 0.05; done
held "$name" || stop "velko-mkdevice does not hold the root it builds ($(cat "$dir/mkdevice.err"))"
kill -STOP "$builder"
stopped=$builder
refused mkdevice "$build" building
kill -CONT "$builder"
stopped=
kill -TERM "$builder"
wait "$builder"
(cd "$build" && find . -type f -path './Storage Card/VelkoData/*' -exec cksum {} + | sort) > "$dir/user.after"
cmp -s "$dir/user.before" "$dir/user.after" || fail "the user's files changed around a build: $(diff "$dir/user.before" "$dir/user.after" | head -5)"

# ---- A root held before it has anything in it (as velko-mkdevice holds a folder it is about to
# build in): every writer is told the root is held, not that it has no map data or no folder to
# save in, and nothing appears in it. The holder here binds the root's lock name itself.
fresh=$dir/fresh
mkdir "$fresh"
name=$(lock_name "$fresh")
python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind("\0" + sys.argv[1])
time.sleep(600)' "$name" &
lockholder=$!
pids="$pids $lockholder"
for _ in $(seq 600); do held "$name" && break; sleep 0.05; done
held "$name" || stop "the empty folder's lock could not be taken"
refused fresh "$fresh" quiet
kill "$lockholder"
wait "$lockholder" 2> /dev/null

# ---- Two writers of one kind at once, on velko's root: each saves (short writers wait their turn)
# or refuses with exit 5; what each saved is there afterwards.
for kind in $writers; do
  write "$kind" "$dev" a 20 &
  first=$!
  write "$kind" "$dev" b 22 &
  second=$!
  wait $first
  code_a=$?
  wait $second
  code_b=$?
  for pair in "a $code_a 20" "b $code_b 22"; do
    set -- $pair
    case $2 in
    0) [ "$kind" = config ] || [ "$kind" = dialog ] || saved "$kind" "$dev" "$1" "$3" ||
         fail "$kind $1 beside another said it saved, but its save is not there: $(head -c 300 "$dir/$kind.$1.out")" ;;
    5) grep -qF "the device root $dev" "$dir/$kind.$1.err" || fail "$kind $1 refused without naming the root" ;;
    *) fail "$kind $1 beside another: exit $2 ($(head -c 300 "$dir/$kind.$1.err"))" ;;
    esac
  done
  [ "$code_a" = 0 ] || [ "$code_b" = 0 ] || fail "$kind: neither of two writers at once saved"
done
# Two settings saves at once: the later one holds the last value saved, and the dialog's save holds.
"$bin/velko-config" --root "$dev" | grep -qE '^setting.night_start_hour=(20|22)$' || fail "night_start_hour after two saves"
saved dialog "$dev" a || fail "the settings page's save is not there"

# ---- Two velko-config --set of different settings at once, twenty times: no change is lost.
i=0
while [ $i -lt 20 ]; do
  "$bin/velko-config" --root "$dev" --set gps_port=$((i % 5 + 1)) > "$dir/one.out" 2> "$dir/one.err" &
  one=$!
  "$bin/velko-config" --root "$dev" --set night_start_hour=$((17 + i % 5)) > "$dir/two.out" 2> "$dir/two.err" &
  two=$!
  wait $one
  code_one=$?
  wait $two
  code_two=$?
  [ $code_one = 0 ] && [ $code_two = 0 ] || fail "run $i: exit $code_one and $code_two ($(cat "$dir/one.err" "$dir/two.err"))"
  grep -qx saved=1 "$dir/one.out" && grep -qx saved=1 "$dir/two.out" || fail "run $i: a save was not said"
  "$bin/velko-config" --root "$dev" > "$dir/now.out"
  grep -qx "setting.gps_port=$((i % 5 + 1))" "$dir/now.out" || fail "run $i: the gps_port change was lost"
  grep -qx "setting.night_start_hour=$((17 + i % 5))" "$dir/now.out" || fail "run $i: the night_start_hour change was lost"
  i=$((i + 1))
done

exec 8>&-
[ $failed = 0 ] || exit 1
if [ $unmounted = 1 ]; then
  echo "(no bind mount can be made here: a root named through one was not tried)"
  exit 77
fi
echo "one owner of a device root: every writer refused while velko runs or velko-mkdevice builds, or before a root has anything in it, however either names it, two at once both kept"
