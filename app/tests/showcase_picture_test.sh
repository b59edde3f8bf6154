#!/bin/sh
# The README's picture is the contact sheet of the showcase as the program shows it now: SHEET, the
# sheet velko_showcase_on_sample_device kept from its run on the test build's sample device (runs
# are the same pixel for pixel, in the test build as in the release build), against PICTURE,
# docs/showcase.png. The pictures are compared by their decoded pixels, so another zlib or libpng
# that writes the same pixels as other bytes does not fail it.
#   showcase_picture_test.sh SHEET PICTURE PNG_PIXELS_PY
set -u
sheet=$1
picture=$2
compare=$3
[ -s "$sheet" ] || { echo "FAIL: no contact sheet at $sheet (velko_showcase_on_sample_device keeps it)"; exit 1; }
if ! verdict=$(python3 "$compare" "$sheet" "$picture"); then
  echo "FAIL: $picture does not show what the showcase shows now ($sheet): $verdict"
  echo "      what the program shows has changed; run 'make picture', look at docs/showcase.png and commit it"
  exit 1
fi
echo "docs/showcase.png shows the showcase's contact sheet pixel for pixel"
