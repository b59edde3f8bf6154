#!/bin/sh
# velko-darcsynth and velko-darc on a freshly built sample device: a recorded stream, a corrupted
# one, a stream merged into a receiver-unit log, a live unit on a pseudo-terminal that the
# receiver tunes away from a silent station, and velko-route with a jam from the store.
set -eu
mkdevice=$1
synth=$2
darc=$3
gpssynth=$4
gpsdecode=$5
route=$6
dir=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2> /dev/null; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
sh "$(dirname "$0")/../mkdevice/testing/sample_device.sh" "$mkdevice" "$dir/root" > /dev/null
save="$dir/root/My Documents/Velko/STIStore.bin"
value() { sed -n "s/^$1=//p" "$2"; }
links() { grep '^link ' "$1" | sed 's/^link/sent/; s/ colour=.*//'; }

# A recorded stream: every link the synthesiser sent arrives with its last speed. The sample's
# table (some 700 links) takes several seconds of the stream: 12 carry all of it.
"$synth" --root "$dir/root" --seconds 12 --seed 7 --out "$dir/s.bin" > "$dir/sent.txt" || fail "synth"
n=$(grep -c '^sent ' "$dir/sent.txt")
"$darc" --root "$dir/root" --stream "$dir/s.bin" --links > "$dir/got.txt" || fail "darc --stream"
[ "$(value links "$dir/got.txt")" = "$n" ] || fail "every link of the table was sent"
[ "$(value received "$dir/got.txt")" = "$n" ] || fail "received count"
[ "$(value version "$dir/got.txt")" = K1.23 ] || fail "version"
[ "$(value freq "$dir/got.txt")" = 36 ] && [ "$(value rate "$dir/got.txt")" = 80 ] || fail "rate report"
[ "$(value connected "$dir/got.txt")" = 1 ] || fail "connected"
# Packets: the stream's data sentences (type 0x30) and receive-rate reports (0x40), counted from
# the file (payload bytes 02 are escaped, so each 02 starts a sentence); the version reports
# (0x41) are read but not counted.
sentences=$(python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); print(d.count(b"\x02\x30") + d.count(b"\x02\x40"))' "$dir/s.bin")
[ "$(value packets "$dir/got.txt")" = "$sentences" ] || fail "packet count $(value packets "$dir/got.txt"), $sentences sent"
links "$dir/got.txt" | cmp -s - "$dir/sent.txt" || fail "link lines differ from the sent speeds"
grep -q '^link .* speed=[0-9] colour=0x8000FF$' "$dir/got.txt" || fail "a congested link"
# The traffic packets, read from the stream file, go round the link table in its order, four links
# a packet, with no link left out where a second ended.
python3 - "$dir/s.bin" "$dir/root/Storage Card/MapData/MRData/DARCLINK.bin" << 'PY' || fail "the links' cycle"
import struct, sys
stream = open(sys.argv[1], "rb").read()
table = open(sys.argv[2], "rb").read()
ids = [struct.unpack_from("<I", table, k)[0] for k in range(0, len(table), 4)]
sent = []
at = stream.find(b"\x02")
while at >= 0:
    end = stream.find(b"\x03", at)
    body, k = bytearray(), at + 2
    while k < end:
        if stream[k] == 0x1B:
            body.append(~stream[k + 1] & 0xFF)
            k += 2
        else:
            body.append(stream[k])
            k += 1
    if stream[at + 1] == 0x30 and body[:2] == b"\x17\x00":
        sent += [struct.unpack_from(">I", body, 2 + 5 * j)[0] for j in range(4)]
    at = stream.find(b"\x02", end)
want = [ids[k % len(ids)] for k in range(len(sent))]
if len(sent) < len(ids) or sent != want:
    first = next((k for k in range(len(sent)) if sent[k] != want[k]), len(sent))
    sys.exit("%d link entries; the first out of order at %d" % (len(sent), first))
PY
[ -s "$save" ] || fail "the store's save file"
# Every run dates the stores' save files with its close, also those it found holding their bytes
# already, which it leaves as they are (the same file): a save file is taken back only while its
# time is fresh. The same stream read again: the four content stores hold what they held, the
# traffic store its speeds with their new times; all five newer than the second run's start.
stores="STIStore SIMStore MDSStore STSStore WIMStore"
old=$(($(date +%s) - 600))
for s in $stores; do
  touch -d "@$old" "$dir/root/My Documents/Velko/$s.bin" || fail "no $s.bin after a run"
  cp "$dir/root/My Documents/Velko/$s.bin" "$dir/$s.first"
  stat -c %i "$dir/root/My Documents/Velko/$s.bin" > "$dir/$s.inode"
done
began=$(date +%s)
"$darc" --root "$dir/root" --stream "$dir/s.bin" > /dev/null || fail "darc --stream, the second run"
for s in $stores; do
  f="$dir/root/My Documents/Velko/$s.bin"
  [ "$(stat -c %Y "$f")" -ge "$began" ] || fail "$s.bin keeps the first run's time"
  [ $s = STIStore ] && continue
  cmp -s "$f" "$dir/$s.first" || fail "$s.bin changed on the same stream"
  [ "$(stat -c %i "$f")" = "$(cat "$dir/$s.inode")" ] || fail "$s.bin written again with the same bytes"
done
rm -f "$save"

# Given speeds: the links at those indices go at the speeds given, each time they are sent, and
# the other links at the speeds the same seed gives them without --traffic. An index outside the
# table and a speed that is no number are refused (exit 2).
"$synth" --root "$dir/root" --seconds 12 --seed 7 --traffic 3=7 --traffic 10=120 --out "$dir/t.bin" \
  > "$dir/tsent.txt" || fail "synth --traffic"
grep -q '^sent idx=3 .* speed=7$' "$dir/tsent.txt" || fail "link 3 not sent at 7 km/h"
grep -q '^sent idx=10 .* speed=120$' "$dir/tsent.txt" || fail "link 10 not sent at 120 km/h"
grep -Ev '^sent idx=(3|10) ' "$dir/tsent.txt" > "$dir/tothers.txt"
grep -Ev '^sent idx=(3|10) ' "$dir/sent.txt" | cmp -s - "$dir/tothers.txt" || fail "--traffic changed other links"
"$darc" --root "$dir/root" --stream "$dir/t.bin" --links > "$dir/tgot.txt" || fail "darc --stream with --traffic"
links "$dir/tgot.txt" | cmp -s - "$dir/tsent.txt" || fail "the given speeds did not arrive"
rm -f "$save"
for args in "--traffic $n=5" "--traffic 3=x" "--traffic 3=256"; do
  code=0
  # shellcheck disable=SC2086
  "$synth" --root "$dir/root" --seconds 1 $args --out "$dir/x.bin" > /dev/null 2>&1 || code=$?
  [ $code = 2 ] || fail "$args: exit $code, 2 expected"
done

# Corrupted sentences are dropped; the speeds that got through are the last ones sent.
"$synth" --root "$dir/root" --seconds 6 --seed 3 --corrupt 200 --out "$dir/c.bin" > "$dir/csent.txt" || fail "synth --corrupt"
"$darc" --root "$dir/root" --stream "$dir/c.bin" --links > "$dir/cgot.txt" || fail "darc corrupted"
[ "$(grep -c '^sent ' "$dir/csent.txt")" -gt 0 ] || fail "nothing got through the corruption"
links "$dir/cgot.txt" | cmp -s - "$dir/csent.txt" || fail "corrupted stream"
rm -f "$save"

# Merged into a receiver-unit log: the same speeds come through the unit's frames, and the
# GPS records are those of the log without the broadcast.
"$gpssynth" --points "0,0;0,1000" --speed 36 --unit --out "$dir/unit.log" 2> /dev/null ||
  fail "gpssynth --unit"
"$synth" --root "$dir/root" --seed 5 --merge "$dir/unit.log" --out "$dir/m.bin" > "$dir/msent.txt" || fail "synth --merge"
"$darc" --root "$dir/root" --stream "$dir/m.bin" --unit --links > "$dir/mgot.txt" || fail "darc --unit"
[ "$(grep -c '^sent ' "$dir/msent.txt")" = "$n" ] || fail "the merged stream carries every link"
links "$dir/mgot.txt" | cmp -s - "$dir/msent.txt" || fail "merged stream speeds"
"$gpsdecode" --unit "$dir/unit.log" > "$dir/fix1.txt"
"$gpsdecode" --unit "$dir/m.bin" > "$dir/fix2.txt"
[ "$(wc -l < "$dir/fix1.txt")" -gt 10 ] || fail "too few fixes"
cmp -s "$dir/fix1.txt" "$dir/fix2.txt" || fail "the merged log decodes to other fixes"
rm -f "$save"
# A log cut short is still a unit log; stray frame starts, random bytes and a file of another
# kind are refused at once: exit 1, the file named.
head -c 1000 "$dir/unit.log" > "$dir/cut.log"
timeout 60 "$synth" --root "$dir/root" --merge "$dir/cut.log" --out "$dir/x.bin" > /dev/null ||
  fail "a log cut short was refused"
rm -f "$save"
i=0
while [ $i -lt 500 ]; do printf '\002\001\377'; i=$((i + 1)); done > "$dir/stray.log"
head -c 65536 /dev/urandom > "$dir/random.log"
head -c 3000 "$dir/root/Storage Card/MapData/MRData/DARCLINK.bin" > "$dir/table.log"
for bad in stray random table; do
  code=0
  timeout 60 "$synth" --root "$dir/root" --merge "$dir/$bad.log" --out "$dir/x.bin" > /dev/null 2> "$dir/err.txt" ||
    code=$?
  [ $code = 1 ] || fail "--merge of $bad bytes: exit $code, 1 expected"
  grep -q "$bad.log: not a receiver-unit log" "$dir/err.txt" || fail "--merge of $bad bytes: $(cat "$dir/err.txt")"
done
rm -f "$save"

# A live unit: a silent station, then one at 60 %; the receiver searches and settles.
"$synth" --root "$dir/root" --serve --seconds 7 --station 36:5:- --station 62:60:0x80 > "$dir/serve.txt" &
pid=$!
i=0
while ! grep -q '^device=' "$dir/serve.txt" 2> /dev/null; do
  i=$((i + 1)); [ $i -lt 100 ] || fail "no pseudo-terminal"; sleep 0.1
done
dev=$(value device "$dir/serve.txt")
"$darc" --root "$dir/root" --port COM5: --com "5=$dev" --seconds 5 > "$dir/live.txt" || fail "darc --port"
wait "$pid"; pid=
grep -q '^command code=62$' "$dir/serve.txt" || fail "the unit did not see the tuning command"
[ "$(value freq "$dir/live.txt")" = 62 ] && [ "$(value rate "$dir/live.txt")" = 60 ] || fail "not settled on 62"
[ "$(value scan "$dir/live.txt")" = 0 ] && [ "$(value searching "$dir/live.txt")" = 0 ] || fail "still searching"
[ "$(value commands "$dir/live.txt")" = 1 ] || fail "one tuning command"
rm -f "$save"

# Served at its pace and heard to the end: the link lines are the sent lines.
"$synth" --root "$dir/root" --serve --seconds 12 --seed 9 > "$dir/serve2.txt" &
pid=$!
i=0
while ! grep -q '^device=' "$dir/serve2.txt" 2> /dev/null; do
  i=$((i + 1)); [ $i -lt 100 ] || fail "no pseudo-terminal"; sleep 0.1
done
dev=$(value device "$dir/serve2.txt")
"$darc" --root "$dir/root" --port COM5: --com "5=$dev" --seconds 14 --links > "$dir/live2.txt" || fail "darc --port"
wait "$pid"; pid=
grep '^sent ' "$dir/serve2.txt" > "$dir/sent2.txt"
[ "$(grep -c '^sent ' "$dir/sent2.txt")" = "$n" ] || fail "the served stream carries every link"
links "$dir/live2.txt" | cmp -s - "$dir/sent2.txt" || fail "live link lines differ from the sent speeds"
[ "$(value commands "$dir/live2.txt")" = 0 ] || fail "a good station was left"
rm -f "$save"

# velko-route: 5 km/h on an expressway link (ids with bit 31) moves the route where a detour
# exists.
from=45762670,13476477
to=45821251,13495908
"$route" --root "$dir/root" --net --from $from --to $to > "$dir/r0.txt" 2> /dev/null || fail "route"
base=$(head -1 "$dir/r0.txt")
moved=0
for idx in $(grep '^link ' "$dir/got.txt" | awk '{ split($2, a, "="); split($3, b, "="); if (b[2] >= 2147483648) print a[2] }'); do
  "$route" --root "$dir/root" --net --from $from --to $to --traffic "$idx=5" > "$dir/r.txt" 2> /dev/null ||
    fail "route with traffic"
  head -1 "$dir/r.txt" | grep -q '^result=0 ' || fail "traffic route result"
  l0=$(echo "$base" | sed 's/.* length=\([0-9]*\).*/\1/')
  l1=$(head -1 "$dir/r.txt" | sed 's/.* length=\([0-9]*\).*/\1/')
  [ "$l0" != "$l1" ] && moved=$((moved + 1))
done
[ $moved -gt 0 ] || fail "no jam on an expressway moved the route"
if "$route" --root "$dir/root" --net --from $from --to $to --traffic 60000=5 > /dev/null 2>&1; then
  fail "an index outside the table was taken"
fi
[ ! -e "$save" ] || fail "velko-route wrote the store's save file"
# A folder is no stream: refused with exit code 2.
rc=0; "$darc" --root "$dir/root" --stream "$dir" > /dev/null 2>&1 || rc=$?
[ $rc = 2 ] || fail "a folder as the stream gave exit code $rc"
# Stores that cannot be written back (a file where their folder should be): each is named with
# the reason on standard error, and the run fails (exit 1), its report still printed.
mv "$dir/root/My Documents/Velko" "$dir/velko-folder"
touch "$dir/root/My Documents/Velko"
rc=0; "$darc" --root "$dir/root" --stream "$dir/s.bin" > "$dir/unsaved.txt" 2> "$dir/unsaved.err" || rc=$?
rm "$dir/root/My Documents/Velko"
mv "$dir/velko-folder" "$dir/root/My Documents/Velko"
[ $rc = 1 ] || fail "stores that cannot be written gave exit code $rc"
for store in MDSStore STSStore SIMStore WIMStore STIStore; do
  grep -qxF "velko-darc: the broadcast store $dir/root/My Documents/Velko/$store.bin could not be written (Not a directory)" \
    "$dir/unsaved.err" || fail "$store not said: $(cat "$dir/unsaved.err")"
done
grep -q '^received=[1-9]' "$dir/unsaved.txt" || fail "the report of a run whose stores were not saved"
echo "velko-darc checks passed"
