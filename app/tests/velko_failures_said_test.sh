#!/bin/sh
# Failures of velko that must not look like success, headless on copies of the sample device: a
# scripted run that finds another velko on its device root says so and ends with exit 5 (it ran
# nothing), a script that does not answer a message box ends with 3, an --out folder that cannot
# be made with 2; a damaged object-store database (also one cut short inside a line) is kept aside,
# made again and said once, instead of being refused with the same message at every start; a
# registry with lines it cannot read is kept aside before it is written again, and said; a
# driving trail that cannot be saved as the program ends is said with a non-zero exit, and so are
# the broadcast stores that cannot be; a device without "My Documents" gets the folders the
# program writes into; and a start that stops on the device's data (a file where the storage
# folder should be, map data it cannot use) says why.
set -u
dev=$1
velko=$2
config=$3
dir=$(mktemp -d)
holder=
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2> /dev/null
  rm -rf "$dir"
}
[ -n "${KEEP:-}" ] || trap cleanup EXIT
. "$(dirname "$0")/velko_menu_common.sh"
start() {
  rm -rf "$dir/out"
  "$velko" --root "$dir/dev" --headless "$dir/$1.script" --out "$dir/out" --builtin-font 2> "$dir/err.txt"
  code=$?
}
printf 'answer ok\nwait 500\ntap 144 249\nwait 200\nsnapshot start\nquit\n' > "$dir/told.script"

# ---- Another velko on the device root: the instance name is held here the way a running velko
# holds it (an abstract socket named after the canonical root and the instance name), so that
# the run under test meets it.
fresh
python3 - "$dir/dev" "$dir/held" << 'PY' &
import os, socket, sys, time
key = os.path.realpath(sys.argv[1]).encode() + b"\0" + "Velko".encode()
h = 14695981039346656037
for c in key:
    h ^= c
    h = (h * 1099511628211) & 0xFFFFFFFFFFFFFFFF
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(b"\0" + ("velko-mutex-%016x" % h).encode())
open(sys.argv[2], "w").close()
time.sleep(120)
PY
holder=$!
for i in $(seq 100); do [ -e "$dir/held" ] && break; sleep 0.1; done
[ -e "$dir/held" ] || fail "the instance name could not be held"
start told
[ $code = 5 ] || fail "a run beside another velko: exit $code, 5 expected"
grep -q "another velko runs on" "$dir/err.txt" || fail "a run beside another velko did not say so"
[ -e "$dir/out/frames/start.png" ] && fail "a run beside another velko wrote frames"
kill "$holder" 2> /dev/null
wait "$holder" 2> /dev/null
holder=
start told
[ $code = 0 ] || fail "the run after the other velko ended: exit $code"
has_frame start

# ---- An --out folder that cannot be made (a file stands where it would be): exit 2 at once, said
# with the reason, and nothing run.
: > "$dir/file"
"$velko" --root "$dir/dev" --headless "$dir/told.script" --out "$dir/file/out" --builtin-font 2> "$dir/err.txt"
code=$?
[ $code = 2 ] || fail "an --out folder that cannot be made: exit $code, 2 expected"
grep -q "^velko: cannot create $dir/file/out/frames: " "$dir/err.txt" || fail "the --out folder was not said"

# ---- A damaged object-store database (made by a first start): kept aside, made again, said once.
fresh
start told
[ $code = 0 ] || fail "first start: exit $code"
db="$dir/dev/objectstore/velko900%20pilot1.cedb"
[ -f "$db" ] || fail "no Pilot1 database after a start"
printf 'velko-cedb 1\nname Velko900 Pilot1\nrecord 0\n' > "$db"
cp "$db" "$dir/damaged"
start told
[ $code = 0 ] || fail "start with a damaged database: exit $code"
grep -qF "Velko900 Pilot1: 손상되어 새로 만들었습니다." "$dir/out/msgbox.log" || fail "the damaged database was not said"
grep -qF "'\\objectstore\\velko900%20pilot1.cedb.bad'" "$dir/out/msgbox.log" ||
  fail "where it was kept is not said as a path of the device: $(grep -F Pilot1 "$dir/out/msgbox.log")"
cmp -s "$db.bad" "$dir/damaged" || fail "the damaged database was not kept as it was"
start told
[ $code = 0 ] || fail "the start after: exit $code"
grep -qF "손상" "$dir/out/msgbox.log" && fail "the database is damaged again at the next start"
grep -qF "위치" "$dir/out/msgbox.log" && fail "a database message at the next start"
# Cut short inside its id's line (1048576 would read as 10): damaged as well, not another database.
head -c "$(($(grep -b '^oid ' "$db" | cut -d: -f1) + 6))" "$db" > "$dir/cut" && mv "$dir/cut" "$db"
cp "$db" "$dir/damaged"
start told
[ $code = 0 ] || fail "start with a database cut short: exit $code"
grep -qF "Velko900 Pilot1: 손상되어 새로 만들었습니다." "$dir/out/msgbox.log" || fail "the database cut short was not said"
cmp -s "$db.bad2" "$dir/damaged" || fail "the database cut short was not kept as it was"

# ---- A script that leaves a message box unanswered (the damaged database said at the start) did
# not run through: exit 3, said.
cp "$dir/damaged" "$db"
printf 'wait 500\ntap 144 249\nwait 200\nsnapshot start\nquit\n' > "$dir/silent.script"
start silent
[ $code = 3 ] || fail "a message box the script does not answer: exit $code, 3 expected"
grep -q "a message box the script does not answer" "$dir/err.txt" || fail "the unanswered box was not said"

# ---- A registry with a line it cannot read: the program writes the registry at start (the
# Bluetooth browser setting), so the file as it was is kept aside first, and said once.
fresh
printf '"Broken"=dword:zz\n' >> "$dir/dev/registry.reg"
cp "$dir/dev/registry.reg" "$dir/damaged"
start told
[ $code = 0 ] || fail "start with a damaged registry: exit $code"
grep -qF "레지스트리: 읽을 수 없는 줄이 있어 읽은 값으로 새로 썼습니다." "$dir/out/msgbox.log" ||
  fail "the damaged registry was not said"
# Named as the device names it, as every other notice names a file: "\registry.reg.bad".
grep -qF "손상된 파일은 '\\registry.reg.bad'에 보관하였습니다." "$dir/out/msgbox.log" ||
  fail "where the damaged registry was kept is not said as a path of the device: $(grep -F 레지스트리 "$dir/out/msgbox.log")"
cmp -s "$dir/dev/registry.reg.bad" "$dir/damaged" || fail "the damaged registry was not kept as it was"
grep -q 'Generic Serial' "$dir/dev/registry.reg" || fail "the registry lost the values it could read"
start told
grep -qF "레지스트리" "$dir/out/msgbox.log" && fail "the registry is said again at the next start"

# ---- No "My Documents" on the device: the program makes the folders it writes into, runs and
# saves its driving trail there.
fresh
rm -rf "$dir/dev/My Documents"
start told
[ $code = 0 ] || fail "a device without My Documents: exit $code"
has_frame start
[ -s "$dir/dev/My Documents/Velko/locus.bin" ] || fail "no trail saved on a device without My Documents"
# ---- The driving trail cannot be saved as the program ends (a folder stands where its new file
# is written, as a full or locked storage would refuse it): said with the reason, and the run ends
# non-zero. (No trail file before: a save of the bytes a file holds already writes nothing.)
fresh
rm -f "$dir/dev/My Documents/Velko/locus.bin"
mkdir -p "$dir/dev/My Documents/Velko/locus.bin.new"
start told
[ $code = 4 ] || fail "a trail that could not be saved: exit $code, 4 expected"
grep -q "driving trail could not be saved (.*locus.bin): File exists$" "$dir/err.txt" ||
  fail "the failed trail save was not said with its reason: $(cat "$dir/err.txt")"
rmdir "$dir/dev/My Documents/Velko/locus.bin.new"
start told
[ $code = 0 ] || fail "the trail saved again: exit $code"
[ -s "$dir/dev/My Documents/Velko/locus.bin" ] || fail "no trail file after a good save"
# ---- The broadcast stores (the receiver unit on, setting 32) cannot be saved as the program ends:
# each is named on standard error with its file and reason, and the run fails. A folder at each
# store's name fails the stores alone (exit 1); a file where their folder should be fails the
# driving trail too, which keeps its own code (4). The markup store's box is answered.
# case | what stands in the way | exit | reason
printf 'wait 500\nsnapshot start\nanswer ok\nquit\n' > "$dir/stores.script"
stores="MDSStore STSStore SIMStore WIMStore STIStore"
for c in "folders|1|Is a directory" "file|4|Not a directory"; do
  what=${c%%|*} rest=${c#*|}
  expect=${rest%%|*} why=${rest#*|}
  fresh
  "$config" --root "$dir/dev" --set 32=1 > /dev/null 2>&1 || fail "velko-config"
  if [ "$what" = folders ]; then
    for s in $stores; do mkdir -p "$dir/dev/My Documents/Velko/$s.bin/in-the-way"; done
  else
    rm -rf "$dir/dev/My Documents/Velko"
    touch "$dir/dev/My Documents/Velko"
  fi
  start stores
  [ $code = "$expect" ] || fail "stores not saved ($what in the way): exit $code, $expect expected"
  for s in $stores; do
    grep -qxF "velko: the broadcast store $dir/dev/My Documents/Velko/$s.bin could not be written ($why)" \
      "$dir/err.txt" || fail "$s not said ($what in the way): $(cat "$dir/err.txt")"
  done
  if [ "$what" = file ]; then
    grep -q "driving trail could not be saved (.*locus.bin): Not a directory$" "$dir/err.txt" ||
      fail "the trail is not said beside the stores: $(cat "$dir/err.txt")"
  fi
done
# Nothing in the way: the stores are saved and the run succeeds, saying nothing of them.
fresh
"$config" --root "$dir/dev" --set 32=1 > /dev/null 2>&1 || fail "velko-config"
start stores
[ $code = 0 ] || fail "stores saved: exit $code"
grep -q "broadcast store" "$dir/err.txt" && fail "a saved store was said: $(cat "$dir/err.txt")"
for s in $stores; do
  [ -f "$dir/dev/My Documents/Velko/$s.bin" ] || fail "$s.bin not saved"
done
# ---- A start that stops on the device's data says why on standard error too (exit 1): the box
# that says it is gone with the program, and a headless run shows none.
for c in storage mapdata; do
  fresh
  case $c in
    storage)
      rm -rf "$dir/dev/Storage Card/VelkoData"
      : > "$dir/dev/Storage Card/VelkoData"
      why="the storage folder $dir/dev/Storage Card/VelkoData is not a folder and cannot be made" ;;
    mapdata)
      rm -f "$dir/dev/Storage Card/MapData/MRData/"*
      why="the map data $dir/dev/Storage Card/MapData cannot be used: " ;;
  esac
  start told
  [ $code = 1 ] || fail "a start on a device with $c unusable: exit $code, 1 expected"
  grep -qF "velko: cannot start on $dir/dev: $why" "$dir/err.txt" || fail "$c: the reason is not said: $(cat "$dir/err.txt")"
done
# ---- A root named that is no folder at all is a path that cannot be used (exit 2), said with how
# a device is made there; nothing is made in its place.
"$velko" --root "$dir/nowhere" --headless "$dir/told.script" --out "$dir/out" --builtin-font 2> "$dir/err.txt"
code=$?
[ $code = 2 ] || fail "a root that does not exist: exit $code, 2 expected"
grep -qF "velko: --root $dir/nowhere: no such folder (" "$dir/err.txt" || fail "the missing root is not said: $(cat "$dir/err.txt")"
[ -e "$dir/nowhere" ] && fail "a folder was made for the missing root"
echo "velko failures-said checks passed"
