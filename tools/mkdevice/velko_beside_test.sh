#!/bin/sh
# velko-mkdevice and a running velko never write one device root at once. A velko on a copy of the
# sample device, which waits and then registers a point: velko-mkdevice asked to build over that
# root meanwhile refuses with the reason and exit 5, writes nothing, and the point velko saved is
# there afterwards. A velko started while velko-mkdevice builds refuses as a second velko does
# (exit 5), as does a second velko-mkdevice, and the build keeps the point.
#   velko_beside_test.sh MKDEVICE VELKO
set -u
mkdevice=$1
velko=$2
dir=$(mktemp -d)
navigator=
builder=
cleanup() {
  if [ -n "$navigator" ]; then kill -CONT "$navigator" 2> /dev/null; kill "$navigator" 2> /dev/null; fi
  if [ -n "$builder" ]; then kill -CONT "$builder" 2> /dev/null; kill "$builder" 2> /dev/null; fi
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$dir/out.txt" "$dir/err.txt" "$dir/velko.txt" 2> /dev/null | tail -20; exit 1; }
sh "$(dirname "$0")/testing/sample_device.sh" "$mkdevice" "$dir/dev" > /dev/null 2>&1 || fail "the sample device"
points="$dir/dev/Storage Card/VelkoData/position"
# Point files: a 4-byte count, then 30-byte records.
count() { od -An -t d4 -N 4 "$points" | tr -d ' '; }
[ "$(count)" = 3 ] || fail "the sample holds $(count) registered points, 3 expected"
# The name a velko holds on its root: an abstract socket "velko-mutex-" and the FNV-1a hash of the
# canonical root, a zero byte and "Velko" (the program's single-instance name).
name=$(python3 - "$dir/dev" << 'PY'
import os, sys
h = 14695981039346656037
for c in os.path.realpath(sys.argv[1]).encode() + b"\0Velko":
    h = ((h ^ c) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
print("velko-mutex-%016x" % h)
PY
)
held() { grep -q "@$name\$" /proc/net/unix; }

# ---- velko runs: it closes the start-up warning, waits (two minutes of its simulated time), then
# registers the map centre with "지점등록" and "저장" (the map moved off the car first: the
# launcher "메뉴" (21, 299), "메뉴전환" (172, 221), "메뉴닫기" (60, 308), a tap on the map) and quits.
cat > "$dir/register.script" << 'SCRIPT'
wait 500
tap 144 249
wait 200
wait 120000
tap 21 299
wait 200
tap 172 221
wait 200
tap 60 308
wait 200
tap 150 170
wait 300
tap 189 299
wait 300
tap 185 66
wait 300
quit
SCRIPT
"$velko" --root "$dir/dev" --headless "$dir/register.script" --out "$dir/run" --builtin-font 2> "$dir/velko.txt" &
navigator=$!
for _ in $(seq 600); do held && break; sleep 0.05; done
held || fail "velko does not hold its name on the device root"
# Held still while velko-mkdevice is asked to build: however slow the machine, velko runs meanwhile.
kill -STOP "$navigator"
touch "$dir/asked"
"$mkdevice" --out "$dir/dev" --quiet > "$dir/out.txt" 2> "$dir/err.txt"
code=$?
[ $code = 5 ] || fail "velko-mkdevice beside a running velko: exit $code, 5 expected"
grep -qF "velko-mkdevice: the device root $dir/dev is held by another program (a velko running on it," "$dir/err.txt" ||
    fail "the reason is not said: $(cat "$dir/err.txt")"
[ -s "$dir/out.txt" ] && fail "velko-mkdevice beside a running velko printed $(cat "$dir/out.txt")"
[ -e "$dir/dev.user-files" ] && fail "the user's files were set aside"
[ -z "$(find "$dir/dev" -newer "$dir/asked")" ] || fail "velko-mkdevice wrote into the device: $(find "$dir/dev" -newer "$dir/asked")"
kill -CONT "$navigator"
wait "$navigator"
code=$?
navigator=
[ $code = 0 ] || fail "velko registering a point: exit $code"
[ "$(count)" = 4 ] && [ "$(wc -c < "$points")" = 124 ] || fail "the point velko registered is not saved: $(count) points"
cp "$points" "$dir/saved-points"

# ---- velko-mkdevice builds: a velko started meanwhile refuses (exit 5) and runs nothing; the
# build keeps the point.
"$mkdevice" --out "$dir/dev" --quiet > "$dir/out.txt" 2> "$dir/err.txt" &
builder=$!
for _ in $(seq 600); do [ -d "$dir/dev.user-files" ] && break; sleep 0.05; done
[ -d "$dir/dev.user-files" ] || fail "velko-mkdevice did not begin its build"
held || fail "velko-mkdevice does not hold velko's name on the device root while it builds"
# Held still (its build may go on) while the others are tried: however fast the machine, it builds.
kill -STOP "$builder"
printf 'wait 500\nsnapshot start\nquit\n' > "$dir/quit.script"
rm -rf "$dir/run"
"$velko" --root "$dir/dev" --headless "$dir/quit.script" --out "$dir/run" --builtin-font 2> "$dir/velko.txt"
code=$?
[ $code = 5 ] || fail "velko started while velko-mkdevice builds: exit $code, 5 expected"
grep -qF "velko: the device root $dir/dev is being built by velko-mkdevice" "$dir/velko.txt" ||
  fail "velko did not say why it refused: $(cat "$dir/velko.txt")"
[ -e "$dir/run/frames/start.png" ] && fail "velko ran its script during the build"
# Nor does a second velko-mkdevice build the same root meanwhile.
"$mkdevice" --out "$dir/dev" --quiet > "$dir/out2.txt" 2> "$dir/err2.txt"
code=$?
[ $code = 5 ] || fail "a second velko-mkdevice on the root: exit $code, 5 expected"
grep -qF "velko-mkdevice: the device root $dir/dev is held by another program (a velko running on it, a velko-mkdevice building it" "$dir/err2.txt" ||
    fail "the second velko-mkdevice did not say why: $(cat "$dir/err2.txt")"
kill -CONT "$builder"
wait "$builder"
code=$?
builder=
[ $code = 0 ] || fail "velko-mkdevice: exit $code"
cmp -s "$points" "$dir/saved-points" || fail "the rebuild lost the point velko registered"
held && fail "velko-mkdevice still holds the name after it ended"
echo "velko-mkdevice beside velko: refused while velko runs, velko refused while it builds"
