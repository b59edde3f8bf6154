#!/bin/sh
# velko-drawcheck's contrast check on a small frame and draw log made here: on a dark ground, a
# black text with a white halo stands out (what lies right behind its strokes is the halo), the
# same text without one does not, and a red text on a dark red ground stands out (the log's
# colours, red in the low byte, read as the frame's) unless a higher bar is asked for. An allow-list line with an owner allows the
# texts of that owner only.
set -eu
check=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; cat "$dir/out.txt" 2> /dev/null || true; exit 1; }
# A 60 x 20 frame of 0x1E2230 with three 10 x 10 texts at x 2, 22 and 42: the first black strokes
# on a white halo, the second black strokes on the ground, the third red strokes on 0x400000.
python3 - "$dir/frame.png" << 'PY'
import struct, sys, zlib
w, h = 60, 20
rows = []
for y in range(h):
    row = []
    for x in range(w):
        c = (0x1E, 0x22, 0x30)
        inside = 4 <= y < 14
        if 42 <= x < 52 and 2 <= y < 16:
            c = (0x40, 0, 0)
        if inside and x in (6, 7, 26, 27):
            c = (0, 0, 0)
        elif inside and x in (5, 8):
            c = (255, 255, 255)
        elif inside and x in (46, 47):
            c = (255, 0, 0)
        row.append(bytes(c))
    rows.append(b"\0" + b"".join(row))
def chunk(t, d):
    return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
cat > "$dir/frame.draw.txt" << 'LOG'
text 2,2,12,16 2,2,12,16 h=13 cell=14 color=000000 at=0,0,0,0 owner="Map" hidden="" text="가" halo=FFFFFF
text 22,2,32,16 22,2,32,16 h=13 cell=14 color=000000 at=0,0,0,0 owner="Main/Map" hidden="" text="나"
text 42,2,52,16 42,2,52,16 h=13 cell=14 color=FF0000 at=0,0,0,0 owner="Map" hidden="" text="다"
LOG
if "$check" "$dir/frame.png" > "$dir/out.txt"; then fail "the unhaloed black text passed"; fi
grep -q '^finding frame=frame check=contrast text="나" ' "$dir/out.txt" || fail "the black text on the dark ground"
[ "$(grep -c '^finding ' "$dir/out.txt")" = 1 ] || fail "only the black text on the dark ground is found"
# The red text stands 4.31:1 from its ground ((0.2126 + 0.05) / (0.2126 x 0.0513 + 0.05)): enough for
# the default bar of 2.5, short of 4.5 when that is asked for. A bar that is no ratio is refused.
if "$check" --min-contrast 4.5 "$dir/frame.png" > "$dir/out.txt"; then fail "4.5 asked for, 4.31 passed"; fi
grep -q '^finding frame=frame check=contrast text="다" ratio=4.31 ' "$dir/out.txt" || fail "the red text under 4.5"
[ "$(grep -c '^finding ' "$dir/out.txt")" = 2 ] || fail "the black and the red text under 4.5, not the haloed one"
for bad in 0.5 abc 4.5x 30; do
  rc=0
  "$check" --min-contrast "$bad" "$dir/frame.png" > /dev/null 2>&1 || rc=$?
  [ "$rc" = 2 ] || fail "--min-contrast $bad not refused"
done
# Allowed for Main/Map's texts ("*/Map"), not for Main/Panel's: the same text drawn by the panel is
# still found.
printf '*\tcontrast\t나\t*/Map\tthe map under the panel\n' > "$dir/allow.txt"
"$check" --allow "$dir/allow.txt" "$dir/frame.png" > "$dir/out.txt" || fail "the map's text allowed"
grep -q '^expected frame=frame check=contrast text="나" ' "$dir/out.txt" || fail "the map's text is expected"
sed -i 's|owner="Main/Map" hidden="" text="나"|owner="Main/Panel" hidden="" text="나"|' "$dir/frame.draw.txt"
if "$check" --allow "$dir/allow.txt" "$dir/frame.png" > "$dir/out.txt"; then fail "the panel's text allowed"; fi
grep -q '^finding frame=frame check=contrast text="나" ' "$dir/out.txt" || fail "the panel's text is found"
echo "drawcheck contrast and allow-list ok"
