#!/bin/sh
# The matched-place sweep's setting as a user gives it: a value of VELKO_SWEEP it does not understand
# fails the run saying what it takes, before any drive.
#   place_sweep_settings_test.sh SWEEP
set -u
sweep=$1
filter='--gtest_filter=*ThroughJunctionsCloseTogether*'
for value in al ALL "all " 1; do
  if out=$(VELKO_SWEEP="$value" "$sweep" "$filter" 2>&1); then
    echo "FAIL: VELKO_SWEEP=$value was taken"
    exit 1
  fi
  if ! echo "$out" | grep -qF "VELKO_SWEEP=$value: not understood (all runs every drive at every speed"; then
    echo "FAIL: VELKO_SWEEP=$value: refusal not said: $(echo "$out" | grep -v '^\[' | head -3)"
    exit 1
  fi
  if echo "$out" | grep -qE '^[0-9]+ drives, '; then
    echo "FAIL: VELKO_SWEEP=$value drove the sweep"
    exit 1
  fi
done
echo "place sweep settings checks passed"
