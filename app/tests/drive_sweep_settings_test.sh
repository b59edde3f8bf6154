#!/bin/sh
# The guidance sweep's settings as a user gives them: a value it does not understand fails the run
# saying what it takes; VELKO_SWEEP_AT drives one junction's ways alone; a run prints its seed, and
# that seed draws the same drives again (the same ways, the same faults and findings).
#   drive_sweep_settings_test.sh SWEEP
set -u
sweep=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
filter='--gtest_filter=*ThroughJunctionsCloseTogether*'
fail() {
  echo "FAIL: $*"
  exit 1
}

# refused VAR=VALUE SAID: the run fails and says SAID.
refused() {
  if out=$(env "$1" "$sweep" "$filter" 2>&1); then fail "$1 was taken"; fi
  echo "$out" | grep -qF "$2" || fail "$1: \"$2\" not said: $(echo "$out" | grep -v '^\[' | head -3)"
}
refused VELKO_SWEEP=al "VELKO_SWEEP=al: not understood"
refused VELKO_SWEEP_AT=12x "VELKO_SWEEP_AT=12x: not a junction's number"
refused VELKO_SWEEP_AT=99999999 "no way of the sweep goes through junction 99999999"
refused VELKO_SWEEP_SEED=4294967296 "VELKO_SWEEP_SEED=4294967296: not a seed"

# One junction's ways: driven, some of them planned through it.
summary() { grep -E '^[0-9]+ ways, [0-9]+ planned through' "$1"; }
VELKO_SWEEP_AT=5216 "$sweep" "$filter" > one.txt 2>&1
line=$(summary one.txt) || fail "no summary of the junction's ways: $(tail -3 one.txt)"
ways=$(echo "$line" | cut -d' ' -f1)
planned=$(echo "$line" | cut -d' ' -f3)
if [ "$planned" -lt 1 ] || [ "$planned" -gt "$ways" ]; then fail "junction 5216: $line"; fi
# Its seed draws the same again: every line but the times.
seed=$(sed -n 's/^seed \([0-9]*\) (VELKO_SWEEP_SEED=.*/\1/p' one.txt)
[ -n "$seed" ] || fail "no seed printed: $(head -5 one.txt)"
VELKO_SWEEP_AT=5216 VELKO_SWEEP_SEED=$seed "$sweep" "$filter" > again.txt 2>&1
strip() { sed -e 's/ ([0-9]* ms[^)]*)//' -e '/^Note: /d' "$1"; }
strip one.txt > one.cmp
strip again.txt > again.cmp
cmp -s one.cmp again.cmp || fail "seed $seed drew other drives: $(diff one.cmp again.cmp | head -5)"
echo "sweep settings checks passed"
