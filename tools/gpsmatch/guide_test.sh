#!/bin/sh
# Guidance along a drive on the sample device: a route from the eastbound 누리고속도로,
# 2 km from its western end, into 가람시 (past 누리휴게소, out at 가람IC, up 국도43호선 and into
# the city's streets), a receiver log synthesised along it at 60 km/h, and velko-gpsmatch --guide
# on that log.
set -eu
dev=$1
route=$2
synth=$3
match=$4
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# The goal: on the city's street at 12.2 km east, 10.04 km north of the region's corner (net units
# 45720000 + 12.2 km / 0.27654 m, 13470000 + 10.04 km / 0.30879 m), one of the side streets laid
# every 100 m between the main streets (국도43호선 at 11.8 km, 시장로 at 12.4 km), 40 m north of
# 남부대로 (10.0 km).
# velko-route saves into a device of its own: the shared sample device is only read.
cp -r "$dev" "$dir/dev"
"$route" --root "$dir/dev" --net --from 45729040,13495908 --to 45764117,13502514 --save guidecheck \
  > "$dir/plan.txt" 2> /dev/null || fail "velko-route"
saved="$dir/drive.vkp"
cp "$dir/dev/Storage Card/VelkoData/guidecheckR.vkp" "$saved"
# The route: 누리휴게소 (rest area 1) on its first item, out at 가람IC (exit right, code 3, with
# interchange 3 on the same item), left at 가람IC남 onto 국도43호선, then right off it onto the main
# road 남부대로, left into the goal's street at 12.2 km and the goal a few tens of metres after
# that last turn, close enough for the turn's prompt to name it and for the goal to be reached on
# the link before the turn's.
grep -q '^facility value=1 code=2 pos=0$' "$dir/plan.txt" || fail "the route does not pass 누리휴게소"
exit_item=$(grep '^item .* name=가람IC$' "$dir/plan.txt" | sed 's/^item i=\([0-9]*\) .*/\1/')
[ -n "$exit_item" ] || fail "no item at 가람IC"
grep -q "^guide .* pos=$exit_item code=3\$" "$dir/plan.txt" || fail "the route does not leave at 가람IC"
grep -q "^facility value=3 code=4 pos=$exit_item\$" "$dir/plan.txt" || fail "no interchange at the exit"
left=$(grep '^item .* name=가람IC남$' "$dir/plan.txt" | sed 's/^item i=\([0-9]*\) .*/\1/')
grep -q "^guide .* pos=$left code=12\$" "$dir/plan.txt" || fail "no left turn onto 국도43호선"
after=$(grep '^guide ' "$dir/plan.txt" | sed 's/.* pos=\([0-9]*\) code=\([0-9]*\)$/\1:\2/' |
  awk -F: -v left="$left" '$1 > left { printf "%s%s", sep, $2; sep = " " }')
[ "$after" = "13 12 60" ] || fail "after 가람IC남 the route does not turn right, left and reach the goal: $after"
last_turn=$(grep '^guide .* code=12$' "$dir/plan.txt" | tail -1 | sed 's/.* pos=\([0-9]*\) .*/\1/')
to_goal=$(grep "^item i=$((last_turn + 1)) " "$dir/plan.txt" | sed 's/.* remain=\([0-9]*\) .*/\1/')
[ "$to_goal" -gt 0 ] && [ "$to_goal" -lt 71 ] || fail "the goal is $to_goal m after the last turn, not within 70 m"

"$synth" --route "$saved" --speed 60 --seed 3 --out "$dir/drive.nmea" 2> /dev/null || fail "velko-gpssynth"
mkdir "$dir/wav"
"$match" --root "$dev" --route "$saved" --guide --wav "$dir/wav" "$dir/drive.nmea" \
  > "$dir/match.txt" || fail "velko-gpsmatch --guide exit code"
grep -q '^guide_load=0$' "$dir/match.txt" || fail "the voice files, facility tables and guide points did not all load"
grep '^prompt ' "$dir/match.txt" > "$dir/prompts.txt" || fail "no prompts"
[ "$(ls "$dir/wav" | wc -l)" = "$(wc -l < "$dir/prompts.txt")" ] || fail "--wav did not write every sound"

# Line numbers of prompts, by their clips (additional clip a1 is 가람, a2 누리).
at() { grep -n -- "kind=prompt clips=$1 " "$dir/prompts.txt" | head -1 | cut -d: -f1; }
rest=$(at '23,36,a2,198,191,194,119')
[ -n "$rest" ] || fail "no announcement of 누리휴게소 with LPG and SK at 1 km"
[ "$(grep -c 'clips=[0-9]*,*36,a2,198' "$dir/prompts.txt")" = 1 ] || fail "the rest area was announced more than once"
# The exit, worked out by hand: 1 km (23), "에" (36), 가람 (a1), 나들목 (187), row 66 (54 185 68 70).
exit1=$(at '23,36,a1,187,54,185,68,70')
[ -n "$exit1" ] && [ "$exit1" -gt "$rest" ] || fail "no exit prompt naming 가람 after the rest area"
exit0=$(at '34,a1,187,54,185,68,70')
[ -n "$exit0" ] && [ "$exit0" -gt "$exit1" ] || fail "no close exit prompt"
# The last two turns, worked out by hand: close (34) with row 12's 74 and row 13's 75.
turn1=$(at '34,74')
turn2=$(at '34,75')
[ -n "$turn1" ] && [ "$turn1" -gt "$exit0" ] || fail "no close left turn after the exit"
[ -n "$turn2" ] && [ "$turn2" -gt "$turn1" ] || fail "no close right turn after the left turn"
# The right turn's prompts come in falling distance bands and end with 34.
bands=$(sed -n "$((turn1 + 1)),${turn2}p" "$dir/prompts.txt" | grep -E 'clips=[0-9]+,(37,)?75 ' |
  sed 's/.*clips=\([0-9]*\),.*/\1/' | tr '\n' ' ')
echo "$bands" | awk '{ for (i = 2; i < NF; i++) if ($i >= $(i - 1)) exit 1; if ($NF != 34 || NF < 3) exit 1 }' ||
  fail "right-turn bands do not fall to 34: $bands"
# Cameras: the limit (146 n 134) is said once per point, so never after a nearer band of the same point.
awk '/clips=[0-9]+,(37,)?82/ {
    split($0, a, "clips="); split(a[2], c, ","); r = c[1] == 34 ? 0 : c[1] == 16 ? 1 : c[1] == 18 ? 2 : c[1] == 20 ? 3 : 4
    limit = index($0, ",146,") > 0
    if (limit) said++
    if (limit && seen && r < prev) exit 1
    prev = r; seen = 1 }
  END { if (said < 2) exit 1 }' "$dir/prompts.txt" || fail "camera limits not said once per point"
# The destination: named by the last turn's close prompt ("잠시 후 좌회전입니다 이어서 목적지
# 부근입니다": 34 74, then 38 84 85), then 61 as 84 87 86 once the goal is under 70 m ahead, and
# nothing after it.
goal60=$(grep -n -E 'kind=prompt clips=34,74,38,84,85 ' "$dir/prompts.txt" | head -1 | cut -d: -f1)
[ -n "$goal60" ] && [ "$goal60" -gt "$turn2" ] || fail "no destination prompt after the last turn"
last=$(wc -l < "$dir/prompts.txt")
[ "$(at '84,87,86')" = "$last" ] || fail "the drive does not end with the goal ahead (84 87 86)"
# No manoeuvre prompt is said twice for the same guide item.
awk '/^guide / { split($3, n, "="); next_item = n[2] }
  /^prompt .*kind=prompt/ && !/clips=[0-9]+,(37,)?82/ { k = next_item " " $4; if (k in seen) { print k; exit 1 } seen[k] = 1 }' \
  "$dir/match.txt" || fail "a prompt repeated for one guide item"
# Every prompt's clips were recovered and have a text.
if grep -q 'clips= \|text=""' "$dir/prompts.txt"; then fail "a sound whose clips were not recovered"; fi
# --voice names the same clips and words from the images --wav wrote: each prompt and message
# whole; a beep (a file of its own) is no clip of the voice files.
ls "$dir"/wav/prompt-*.wav > "$dir/wavs.txt"
# shellcheck disable=SC2046
"$match" --root "$dev" --voice $(cat "$dir/wavs.txt") > "$dir/voice.txt" || fail "velko-gpsmatch --voice"
[ "$(wc -l < "$dir/voice.txt")" = "$(wc -l < "$dir/prompts.txt")" ] || fail "--voice: one line a file expected"
paste -d '\t' "$dir/prompts.txt" "$dir/voice.txt" | while IFS="$(printf '\t')" read -r p v; do
  kind=$(echo "$p" | sed 's/.* kind=\([a-z]*\) .*/\1/')
  if [ "$kind" = beep ]; then
    echo "$v" | grep -q ' whole=0 ' || echo "a beep named as clips: $v"
  else
    [ "$(echo "$p" | sed 's/.* clips=//')" = "$(echo "$v" | sed 's/.* clips=//')" ] && echo "$v" | grep -q ' whole=1 ' ||
      echo "$p against $v"
  fi
done > "$dir/voice-diff.txt"
[ -s "$dir/voice-diff.txt" ] && fail "--voice differs from the prompts: $(head -3 "$dir/voice-diff.txt")"
# An image with a stretch that is no clip: its clips up to there, not whole; a file that is no
# WAV image: not of the kind --voice reads, said (exit 1), the others named; a missing file: exit 2.
n=$(grep -n ' kind=prompt ' "$dir/prompts.txt" | head -1 | cut -d: -f1)
first=$(sed -n "${n}p" "$dir/wavs.txt")
{ cat "$first"; printf 'not a clip at all'; } > "$dir/tail.wav"
python3 - "$dir/tail.wav" << 'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
struct.pack_into("<I", data, 4, len(data) - 8)
struct.pack_into("<I", data, 40, len(data) - 44)
open(sys.argv[1], "wb").write(data)
PY
printf 'plain text' > "$dir/text.wav"
code=0
"$match" --root "$dev" --voice "$dir/tail.wav" "$dir/text.wav" > "$dir/odd.txt" 2> "$dir/odd.err" || code=$?
[ "$code" = 1 ] || fail "--voice on odd files: exit $code, 1 expected"
firstclips=$(sed -n "${n}p" "$dir/prompts.txt" | sed 's/.* clips=\([^ ]*\) .*/\1/')
grep -q "^voice file=$dir/tail.wav whole=0 clips=$firstclips text=" "$dir/odd.txt" ||
  fail "an image with a stretch of no clip: $(head -1 "$dir/odd.txt")"
[ "$(wc -l < "$dir/odd.txt")" = 1 ] || fail "a file of no WAV is named: $(tail -1 "$dir/odd.txt")"
grep -qx "velko-gpsmatch: $dir/text.wav holds no sound image: not a WAV file (.*)" "$dir/odd.err" ||
  fail "a file of no WAV is not said: $(cat "$dir/odd.err")"
code=0
"$match" --root "$dev" --voice "$dir/none.wav" > /dev/null 2>&1 || code=$?
[ "$code" = 2 ] || fail "--voice on a missing file: exit 2 expected, $code"
# A drive without a route to follow is refused.
if "$match" --root "$dev" --guide "$dir/drive.nmea" > /dev/null 2>&1; then fail "--guide without --route"; fi

# --wav writes each prompt whole or not at all. A link at a prompt's name is replaced, never written
# through; a pipe there is refused without waiting (exit 1, named); a full disk (the file-size limit,
# 200 kB: the first prompt is 150 kB, the second 280 kB) ends the drive with exit 1 and the reason,
# leaving the prompts written before whole and no cut prompt or ".tmp"; a --wav folder that cannot
# be made is refused before the drive (exit 2).
guide_wav() {
  timeout 120 "$match" --root "$dev" --route "$saved" --guide --wav "$dir/$1" "$dir/drive.nmea" > /dev/null \
    2> "$dir/err.txt"
}
[ "$(wc -c < "$dir/wav/prompt-001.wav")" -lt 200000 ] && [ "$(wc -c < "$dir/wav/prompt-002.wav")" -gt 210000 ] ||
  fail "the first two prompts are no longer one under 200 kB and one over it"
printf 'the user file\n' > "$dir/victim"
mkdir "$dir/linked" "$dir/piped"
ln -s "$dir/victim" "$dir/linked/prompt-001.wav"
ln -s "$dir/victim" "$dir/linked/prompt-002.wav.tmp"
guide_wav linked || fail "--wav with links at its names: exit $?"
[ "$(cat "$dir/victim")" = "the user file" ] || fail "--wav wrote through a link"
cmp -s "$dir/linked/prompt-001.wav" "$dir/wav/prompt-001.wav" && cmp -s "$dir/linked/prompt-002.wav" "$dir/wav/prompt-002.wav" ||
  fail "--wav did not replace the links with the prompts"
mkfifo "$dir/piped/prompt-003.wav"
code=0
guide_wav piped || code=$?
[ $code = 1 ] || fail "a pipe at a prompt's name: exit $code, 1 expected"
grep -qF "velko-gpsmatch: $dir/piped/prompt-003.wav: is a pipe" "$dir/err.txt" || fail "the pipe is not said: $(cat "$dir/err.txt")"
[ -p "$dir/piped/prompt-003.wav" ] || fail "the pipe at a prompt's name was replaced"
# ulimit -f counts blocks of 512 bytes in some shells, of 1024 in others: measured here.
block=$( (
  trap '' XFSZ
  ulimit -f 1
  head -c 4096 /dev/zero > "$dir/block" 2> /dev/null || true
  wc -c < "$dir/block"
))
code=0
(
  trap '' XFSZ
  ulimit -f $((200000 / block))
  guide_wav full
) || code=$?
[ $code = 1 ] || fail "prompts on a full disk: exit $code, 1 expected"
grep -qF "velko-gpsmatch: $dir/full/prompt-002.wav: cannot be written (File too large)" "$dir/err.txt" ||
  fail "the full disk is not said: $(cat "$dir/err.txt")"
[ "$(ls "$dir/full")" = prompt-001.wav ] || fail "a full disk left: $(ls "$dir/full" | tr '\n' ' ')"
cmp -s "$dir/full/prompt-001.wav" "$dir/wav/prompt-001.wav" || fail "the prompt before the full disk is not whole"
: > "$dir/file"
code=0
guide_wav file/wav || code=$?
[ $code = 2 ] || fail "a --wav folder under a file: exit $code, 2 expected"
grep -qF -- "--wav $dir/file/wav: the folder cannot be made" "$dir/err.txt" || fail "the --wav folder is not said"
echo "velko-gpsmatch --guide checks passed"
