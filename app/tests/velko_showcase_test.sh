#!/bin/sh
# The showcase that make run shows without a display (cmake/showcase.py with cmake/showcase.script)
# run on a copy of the tool tests' sample device, and its steps checked from what the program did:
# the sound log (each sound named by velko-gpsmatch --voice from the device's voice files), the
# message log and the frames, read with the skin's own images as the guidance test reads them,
# and every frame legible as velko-drawcheck judges it from the frames' draw logs; then run again,
# giving the same frames, sounds, logs and contact sheet byte for byte. The sheet is then kept as
# SHEET, which readme_showcase_picture_is_current holds docs/showcase.png to.
#   velko_showcase_test.sh DEVICE BUILD SOURCE SHEET
set -u
dev=$1
build=$2
source=$3
sheet=$4
rm -f "$sheet"
here=$(cd "$(dirname "$0")" && pwd)
check() { python3 "$here/guidance_check.py" "$@"; }
story() { python3 "$here/story_check.py" "$@"; }
dir=$(mktemp -d)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
run=$dir/run
fail() { echo "FAIL: $*"; tail -30 "$dir/out.txt" 2> /dev/null; exit 1; }

python3 "$source/cmake/showcase.py" --build "$build" --sample "$dev" --out "$run" > "$dir/out.txt" 2>&1 ||
  fail "the showcase ended with $?"
f=$run/frames
steps="01-warning 02-map 03-name-search 04-chosen 05-detail 06-on-map 07-route 08-route-info
09-route-summary 10-guidance 11-turn-prompt 12-off-route 13-re-route 14-highway 15-camera 16-arrival
17-birds-eye 18-night 19-traffic 20-bus"
for s in $steps; do [ -s "$f/$s.png" ] || fail "no frame $s"; done
[ "$(ls "$f"/*.png | wc -l)" = 20 ] || fail "frames besides the steps': $(ls "$f")"
grep -qx 'frames=20' "$dir/out.txt" && grep -qx 'exit=0' "$dir/out.txt" || fail "the summary lines"
# While velko runs, each frame the script snapshots is named as it is written, in the script's order.
[ "$(sed -n 's/^  frame //p' "$dir/out.txt" | tr '\n' ' ')" = "01-warning 02-map 03-name-search 04-chosen 05-detail \
06-on-map 07-route 08-route-info 09-route-summary 17-birds-eye 18-night 19-traffic 20-bus " ] ||
  fail "the frames were not named as the run took them: $(sed -n 's/^  frame //p' "$dir/out.txt" | tr '\n' ' ')"
grep -q '^  the drive: 1 min$' "$dir/out.txt" || fail "the drive's progress was not shown"
[ -s "$run/showcase.png" ] || fail "no contact sheet"
# No two frames in a row alike.
prev=""
for s in $steps; do
  sum=$(md5sum < "$f/$s.png")
  [ "$sum" = "$prev" ] && fail "$s is the frame before it again"
  prev=$sum
done
# No message box in the whole run.
[ -s "$run/msgbox.log" ] && fail "a message was shown: $(cat "$run/msgbox.log")"

# ---- what was said ----
"$build/bin/velko-gpsmatch" --root "$dev" --voice "$run"/sounds/*.wav > "$dir/voice.txt" ||
  fail "velko-gpsmatch --voice"
[ "$(wc -l < "$dir/voice.txt")" = "$(wc -l < "$run/sounds.log")" ] || fail "a sound without its image"
sed -n 's/^voice file=.* whole=1 clips=\([^ ]*\) .*/\1/p' "$dir/voice.txt" > "$dir/said.txt"
said() { grep -qx -- "$1" "$dir/said.txt"; }
# One route searched by the user, one turn off it, one arrival: each message said once.
for m in m17 m24 84,87,86; do
  [ "$(grep -cx -- "$m" "$dir/said.txt")" = 1 ] || fail "$m said $(grep -cx -- "$m" "$dir/said.txt") times, not once"
done
# A speed camera: a guide point (82) announced with its speed limit (146).
grep -qE '^([0-9]+,)*82(,[0-9]+)*,146,' "$dir/said.txt" || fail "no camera announced with its limit"
# Manoeuvre prompts, the last of all the arrival.
[ "$(grep -cvE '^m|(^|,)82(,|$)' "$dir/said.txt")" -ge 20 ] || fail "fewer than 20 manoeuvre prompts"
[ "$(tail -1 "$dir/said.txt")" = 84,87,86 ] || fail "the drive's last prompt is not the arrival: $(tail -1 "$dir/said.txt")"
# The route found before the drive's first prompt; the off-route message before the arrival.
[ "$(sed -n 1p "$dir/said.txt")" = m17 ] || fail "the route was not found first: $(head -3 "$dir/said.txt")"
# (The drive rejoins its first route further on: a re-route that takes another block than the
# drive does is left as well, a second departure with its own message.)
[ "$(grep -n -x m24 "$dir/said.txt" | head -1 | cut -d: -f1)" -lt "$(grep -n -x 84,87,86 "$dir/said.txt" | head -1 | cut -d: -f1)" ] ||
  fail "the off-route message after the arrival"

# ---- the same run again ----
# The run is in simulated time and its serial feeds are read in that time: the same script on the
# same device gives the same frames, sounds and logs, byte for byte, however busy the machine.
again=$dir/again
python3 "$source/cmake/showcase.py" --build "$build" --sample "$dev" --out "$again" > "$dir/again.txt" 2>&1 ||
  fail "the second showcase run ended with $?: $(tail -5 "$dir/again.txt")"
for part in frames drive sounds; do
  diff -r "$run/$part" "$again/$part" > "$dir/differ.txt" 2>&1 ||
    fail "the second run's $part differ: $(head -5 "$dir/differ.txt")"
done
for log in sounds.log msgbox.log prompts.txt; do
  cmp -s "$run/$log" "$again/$log" ||
    fail "the second run's $log differs ($(wc -l < "$run/$log") and $(wc -l < "$again/$log") lines): $(diff "$run/$log" "$again/$log" | head -4)"
done
cmp -s "$run/showcase.png" "$again/showcase.png" || fail "the second run's contact sheet differs"
# The host's log and the summary name the run's folder; otherwise the same (the progress lines shown
# while velko ran, led by two spaces, come as the machine's pace lets them).
sed "s|$run|RUN|g" "$run/host.log" > "$dir/host1.txt"
sed "s|$again|RUN|g" "$again/host.log" | cmp -s - "$dir/host1.txt" || fail "the second run's host.log differs"
sed "s|$run|RUN|g" "$dir/out.txt" | grep -v '^  ' > "$dir/out1.txt"
sed "s|$again|RUN|g" "$dir/again.txt" | grep -v '^  ' | diff "$dir/out1.txt" - > "$dir/differ.txt" ||
  fail "the second run's summary differs: $(cat "$dir/differ.txt")"

# ---- what the frames show, read with the skin's images ----
shot="$build/bin/velko-skinshot"
mkdir "$dir/img"
{
  for d in 0 1 2 3 4 5 6 7 8 9; do printf '%s\n%s\n' "Digit\\큰숫자\\$d" "d$d" "Guide\\큰숫자\\$d" "g$d"; done
  printf '%s\n%s\n' 'Digit\기호\점' point
  for v in $(seq 10 10 120); do printf '%s\n%s\n' "SafeZone\\$v" "sign$v"; done
  for d in 0 1 2 3 4 5 6 7 8 9; do printf '%s\n%s\n' "HighWayMode\\숫자$d" "h$d"; done
  printf '%s\n%s\n' 'HighWayMode\숫자점' hpoint
} > "$dir/images.txt"
xargs -d '\n' -n 2 -P 4 sh -c '"$0" --root "$1" --image "$3" --out "$2/$4.png" > /dev/null 2>&1' \
  "$shot" "$dev" "$dir/img" < "$dir/images.txt"
[ "$(ls "$dir/img" | wc -l)" = 44 ] || fail "the skin's images: $(ls "$dir/img" | wc -l) of 44"
digits() { for d in 0 1 2 3 4 5 6 7 8 9; do printf ' %s=%s/%s%s.png' "$d" "$dir/img" "$1" "$d"; done; }
bar() { check read 49 2 240 32 $(digits d) .="$dir/img/point.png" -- "$f/$1.png"; }
arrow() { check read 176 197 238 291 $(digits g) -- "$f/$1.png"; }
# Guidance: the top bar's kilometres to go, within the route's length (24.99 Km as planned, the
# drive's first metres gone), and the turn arrow's distance falling before the turn, with the
# close prompt.
first=$(bar 10-guidance)
awk -v d="$first" 'BEGIN { exit !(d >= 24 && d <= 25.1) }' || fail "the top bar shows $first km at the start"
a1=$(arrow 10-guidance)
a2=$(arrow 11-turn-prompt)
[ "$a1" != - ] && [ "$a2" != - ] && [ "$a2" -lt "$a1" ] || fail "the turn arrow's distance does not fall: $a1, $a2"
# Off the route: the message over the top bar while the route is planned again, or the top bar
# with the distance that was left where the car left the route (never 0.0 km); after the
# re-route the new route's distance.
grep -q 'owner="[^"]*/시스템메세지" hidden="" text="경로를 이탈 하였습니다."' "$f/12-off-route.draw.txt" ||
  awk -v d="$(bar 12-off-route)" 'BEGIN { exit !(d > 20) }' || fail "off the route neither the message nor the distance left: $(bar 12-off-route)"
after=$(bar 13-re-route)
awk -v d="$after" 'BEGIN { exit !(d > 20) }' || fail "after the re-route the top bar shows $after"
# The speed-limit sign of the camera ahead.
check find 182 71 237 126 $(seq 10 10 120 | sed "s|.*|$dir/img/sign&.png|") -- "$f/15-camera.png" |
  grep -qvx -- -1 || fail "no speed-limit sign in the camera frame"
# The highway panel: the distance left with its own digits (12.3k at (142, 18)), a facility named.
left=$(check read 130 14 182 36 $(digits h) .="$dir/img/hpoint.png" -- "$f/14-highway.png")
awk -v d="$left" 'BEGIN { exit !(d > 5 && d < 24) }' || fail "the highway panel shows $left km to go"
grep -q 'text="누리JC"' "$f/14-highway.draw.txt" || fail "the highway panel names no facility ahead"
# Arrived: guidance over, no top bar.
[ "$(bar 16-arrival)" = - ] || fail "the top bar still shows $(bar 16-arrival) after the arrival"
# Night: the night scheme's colours, not the day's, in the bird's-eye view's sky.
day=$(story colours "$f/17-birds-eye.png" 0 40 240 60 | head -1 | cut -d' ' -f1)
night=$(story colours "$f/18-night.png" 0 40 240 60 | head -1 | cut -d' ' -f1)
lum() { echo "$1" | awk -F, '{ print $1 * 299 + $2 * 587 + $3 * 114 }'; }
[ "$(lum "$night")" -lt $(($(lum "$day") / 2)) ] || fail "the night sky ($night) is not darker than the day's ($day)"
# The traffic sheet up (its taskbar and close box) with sections in their speeds' colours.
[ "$(story count "$f/19-traffic.png" 150 20 151 21 0 0 128)" = 1 ] || fail "the traffic sheet is not up"
speeds=0
for c in "0 0 220" "61 185 0" "236 194 97" "220 0 0"; do
  speeds=$((speeds + $(story count "$f/19-traffic.png" 12 60 192 252 $c)))
done
[ "$speeds" -gt 0 ] || fail "no speed in the traffic sheet"
# The bus answer: its first route's stops.
grep -q 'text="출발:가람시청' "$f/20-bus.draw.txt" || fail "the bus answer's first stop is not shown"

# ---- every frame legible ----
# The checks the showcase answers for: no text over another text, control or image, nothing
# drawn over a text (a popup over another's buttons), no key colour. Texts of the map itself are
# placed by the map's layers and left to them.
"$build/bin/velko-mkdevice" --skin-captions "$dir/captions.txt" 2> /dev/null || fail "skin captions"
cat "$source/tools/drawcheck/allowed.txt" "$here/velko_showcase_allowed.txt" > "$dir/allowed.txt"
# shellcheck disable=SC2046
"$build/bin/velko-drawcheck" --captions "$dir/captions.txt" --labels "$source/tools/drawcheck/labels.txt" \
  --allow "$dir/allowed.txt" $(for s in $steps; do echo "$f/$s.png"; done) > "$dir/findings.txt"
grep '^finding ' "$dir/findings.txt" | grep -E ' check=(overlap|overcontrol|overimage|hidden|keycolour) ' |
  grep -Ev 'owner=AfxWnd:[0-9]+\[Velko\]/AfxWnd(/AfxWnd)*$' > "$dir/illegible.txt"
[ -s "$dir/illegible.txt" ] && fail "frames not legible: $(head -5 "$dir/illegible.txt")"
# The sheet of a run that passed, for the README's picture to be held to.
cp "$run/showcase.png" "$sheet" || fail "the contact sheet could not be kept as $sheet"
echo "velko showcase checks passed"
