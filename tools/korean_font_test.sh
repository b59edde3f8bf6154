#!/bin/sh
# Korean text needs a font with Hangul. Where none is found (a machine without fonts-nanum, as
# fontconfig sees it here: no font folder at all), the programs still run and draw (exit 0) and say
# so once on standard error, naming what they looked for and how to install one; VELKO_FONT names a
# font of the user's choice, and one that cannot be used is said; the font found is remembered for
# the next start while it is there.
#   korean_font_test.sh DEVICE BIN
set -u
dev=$1
bin=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
mkdir "$dir/fonts"
cat > "$dir/fonts.conf" << EOF2
<?xml version="1.0"?>
<fontconfig><dir>$dir/fonts</dir><cachedir>$dir/cache</cachedir></fontconfig>
EOF2
printf 'wait 1000\nsnapshot start\nquit\n' > "$dir/start.script"
cp -R "$dev" "$dir/dev"
nofont() { env -u VELKO_FONT -u VELKO_FONT_BOLD FONTCONFIG_FILE="$dir/fonts.conf" "$@"; }

# program | arguments (word-split)
while IFS='|' read -r name args; do
  # shellcheck disable=SC2086
  nofont "$bin/$name" $args > "$dir/out" 2> "$dir/err"
  rc=$?
  [ "$rc" = 0 ] || fail "$name without a Korean font: exit $rc: $(head -2 "$dir/err")"
  said=$(grep -c "no font with Korean letters (Hangul) was found" "$dir/err")
  [ "$said" = 1 ] || fail "$name without a Korean font said so $said times: $(cat "$dir/err")"
  line=$(grep "no font with Korean letters" "$dir/err")
  for words in "$name: " "fontconfig's fonts for the language ko" "apt-get install fonts-nanum" "VELKO_FONT=FILE"; do
    case $line in *"$words"*) ;; *) fail "$name: '$words' is not named: $line" ;; esac
  done
done << EOT
velko-gdidemo|$dir/demo.png
velko|--root $dir/dev --headless $dir/start.script --out $dir/run --no-audio
velko-mapshot|--root $dev --out $dir/map.png
EOT

# The built-in font (asked for) says nothing: it is what the user chose.
nofont "$bin/velko-gdidemo" --builtin-font "$dir/builtin.png" > /dev/null 2> "$dir/err" || fail "velko-gdidemo --builtin-font failed"
[ -s "$dir/err" ] && fail "velko-gdidemo --builtin-font said: $(cat "$dir/err")"

# VELKO_FONT names the font where fontconfig finds none: nothing said, the Korean line drawn with it.
font=/usr/share/fonts/truetype/nanum/NanumGothic.ttf
bold=/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf
if [ -f "$font" ] && [ -f "$bold" ]; then
  FONTCONFIG_FILE="$dir/fonts.conf" VELKO_FONT=$font VELKO_FONT_BOLD=$bold "$bin/velko-gdidemo" "$dir/named.png" > /dev/null 2> "$dir/err" ||
    fail "velko-gdidemo with VELKO_FONT failed"
  [ -s "$dir/err" ] && fail "velko-gdidemo with VELKO_FONT said: $(cat "$dir/err")"
  cmp -s "$dir/named.png" "$dir/demo.png" && fail "the picture with VELKO_FONT is the one drawn without a Korean font"
  "$bin/velko-gdidemo" "$dir/desktop.png" > /dev/null 2>&1
  cmp -s "$dir/named.png" "$dir/desktop.png" ||
    fail "VELKO_FONT=$font (VELKO_FONT_BOLD=$bold) draws otherwise than the same fonts found by fontconfig"

  # A VELKO_FONT that cannot be used where fontconfig finds a font: said once, fontconfig's drawn.
  VELKO_FONT="$dir/fonts.conf" "$bin/velko-gdidemo" "$dir/unused.png" > /dev/null 2> "$dir/err" ||
    fail "velko-gdidemo with an unusable VELKO_FONT failed"
  said=$(grep -c 'VELKO_FONT' "$dir/err")
  [ "$said" = 1 ] || fail "an unusable VELKO_FONT was said $said times: $(cat "$dir/err")"
  grep -qF "velko-gdidemo: \$VELKO_FONT ($dir/fonts.conf) is not a font: it is not used; Korean text is drawn with " "$dir/err" ||
    fail "an unusable VELKO_FONT is not said: $(cat "$dir/err")"
  cmp -s "$dir/unused.png" "$dir/desktop.png" || fail "with an unusable VELKO_FONT the picture is not fontconfig's font's"

  # A later start takes the NanumGothic files remembered (in XDG_CACHE_HOME) while they are there:
  # fontconfig, now seeing none, is not asked; once a file is gone it is, and says there is none.
  mkdir "$dir/nanum" "$dir/xdg"
  ln -s "$font" "$dir/nanum/NanumGothic.ttf"
  ln -s "$bold" "$dir/nanum/NanumGothicBold.ttf"
  conf() {
    printf '<?xml version="1.0"?>\n<fontconfig>%s<cachedir>%s</cachedir></fontconfig>\n' "$1" "$dir/fccache" > "$dir/remember.conf"
  }
  remember() { env -u VELKO_FONT -u VELKO_FONT_BOLD XDG_CACHE_HOME="$dir/xdg" FONTCONFIG_FILE="$dir/remember.conf" "$@"; }
  conf "<dir>$dir/nanum</dir>"
  remember "$bin/velko-gdidemo" "$dir/first.png" > /dev/null 2> "$dir/err" || fail "velko-gdidemo with NanumGothic: $(cat "$dir/err")"
  [ -s "$dir/err" ] && fail "velko-gdidemo with NanumGothic said: $(cat "$dir/err")"
  grep -qxF "regular=$dir/nanum/NanumGothic.ttf" "$dir/xdg/velko/font" || fail "the font found is not remembered"
  conf ""
  remember "$bin/velko-gdidemo" "$dir/again.png" > /dev/null 2> "$dir/err" || fail "velko-gdidemo remembering: $(cat "$dir/err")"
  [ -s "$dir/err" ] && fail "velko-gdidemo with the font remembered said: $(cat "$dir/err")"
  cmp -s "$dir/first.png" "$dir/again.png" || fail "the remembered font draws otherwise than the one found"
  rm "$dir/nanum/NanumGothic.ttf"
  remember "$bin/velko-gdidemo" "$dir/gone.png" > /dev/null 2> "$dir/err" || fail "velko-gdidemo after the font went"
  grep -q "no font with Korean letters (Hangul) was found" "$dir/err" || fail "a remembered font that is gone is taken"
else
  echo "skipped: $font or $bold is not installed"
fi
[ $failures = 0 ] || exit 1
echo "without a Korean font every program says so once; VELKO_FONT names one"
