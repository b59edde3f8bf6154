#!/bin/sh
# The README's picture is the contact sheet of the showcase as the program shows it now: SHEET, the
# sheet velko_showcase_on_sample_device kept from its run on the test build's sample device (runs
# are byte for byte the same, in the test build as in the release build), against PICTURE,
# docs/showcase.png.
#   showcase_picture_test.sh SHEET PICTURE
set -u
sheet=$1
picture=$2
[ -s "$sheet" ] || { echo "FAIL: no contact sheet at $sheet (velko_showcase_on_sample_device keeps it)"; exit 1; }
if ! cmp -s "$sheet" "$picture"; then
  echo "FAIL: $picture is not the contact sheet the showcase makes now ($sheet):"
  echo "      what the program shows has changed; run 'make picture', look at docs/showcase.png and commit it"
  exit 1
fi
echo "docs/showcase.png is the showcase's contact sheet"
