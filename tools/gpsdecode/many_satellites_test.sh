#!/bin/sh
# velko-gpsdecode on a receiver log of a current receiver that tracks GPS and GLONASS: its fixes
# use 15 and then 20 satellites, its satellite sentences list more than 12 in view and it sends
# sentences of other talkers between them. Every fix decodes.
set -u
decode=$1
log=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
"$decode" --no-datum-shift "$log" > "$dir/out.txt" || fail "velko-gpsdecode exit $?"
# 3730.0100 is 37 + 30.01 / 60 degrees; 21.6 knots x 1.852 = 40.0 km/h.
cat > "$dir/expected.txt" <<'END'
date=121226 time=010203 status=A lat=37.5000000 lon=127.0250000 speed=40.0 course=90 alt=45.5 used=15
date=121226 time=010204 status=A lat=37.5001667 lon=127.0250000 speed=40.0 course=0 alt=45.5 used=15
date=121226 time=010205 status=A lat=37.5003333 lon=127.0250000 speed=40.0 course=0 alt=46.0 used=20
date=121226 time=010206 status=A lat=37.5005000 lon=127.0250000 speed=40.0 course=0 alt=46.0 used=20
END
cmp -s "$dir/out.txt" "$dir/expected.txt" || fail "decoded:
$(cat "$dir/out.txt")"
echo "velko-gpsdecode many-satellite log checks passed"
