#!/bin/sh
# fuzz-long over stand-in targets: one that fuzzes (libFuzzer's start and final counts, 1000 inputs
# a run whatever it is asked) and one that ends while loading, as a program aborted by the
# sanitizers does. The run must fail and name the second; with only the first it must pass, run it
# until it has run the inputs asked (each run asked for what is left) and name it as short when
# the time ends first.
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$work/build/fuzz/good" "$work/build/fuzz/broken"
cat > "$work/build/fuzz/good/fuzz_good" <<'END'
#!/bin/sh
for a in "$@"; do case "$a" in -runs=*) echo "$a" >> "$(dirname "$0")/asked" ;; esac; done
printf 'INFO: Seed: 1\n#2\tINITED exec/s: 0 rss: 30Mb\n#1000\tDONE   cov: 5 exec/s: 500 rss: 30Mb\n'
printf 'stat::number_of_executed_units: 1000\n'
exit 0
END
cat > "$work/build/fuzz/broken/fuzz_broken" <<'END'
#!/bin/sh
echo "==42==ERROR: AddressSanitizer: odr-violation (0x7f00): [1] size=40 'classCObject' in one.so" >&2
echo "==42==ABORTING" >&2
exit 1
END
chmod +x "$work/build/fuzz/good/fuzz_good" "$work/build/fuzz/broken/fuzz_broken"

FUZZ_WORK="$work/out" bash "$script" "$work/build" 3 > "$work/stdout" 2> "$work/stderr"
code=$?
cat "$work/stdout" "$work/stderr"
[ "$code" -ne 0 ] || fail "a target that never ran left the run's exit code 0"
grep -q '^FAILED: fuzz_broken ' "$work/stderr" || fail "the target that never ran is not named"
grep -q 'odr-violation' "$work/stderr" || fail "the reason the target ended is not shown"
grep -q '^target=fuzz_broken .* executions=0 .* runs=1 .*not_started=1' "$work/stdout" ||
  fail "the target that cannot start was run again"
grep -q 'FAILED: fuzz_good' "$work/stderr" && fail "the target that fuzzed is named as failed"
grep -q '^target=fuzz_good .* executions=[1-9][0-9]*000 .*faults=0 not_started=0' "$work/stdout" ||
  fail "the target that fuzzed has no executions"

rm -r "$work/build/fuzz/broken"
asked="$work/build/fuzz/good/asked"
rm -f "$asked"
FUZZ_RUNS=2500 FUZZ_WORK="$work/out" bash "$script" "$work/build" 30 > "$work/stdout" 2> "$work/stderr"
code=$?
cat "$work/stdout" "$work/stderr"
[ "$code" -eq 0 ] || fail "a run whose every target fuzzed without fault failed"
[ "$(tr '\n' ' ' < "$asked")" = "-runs=2500 -runs=1500 -runs=500 " ] ||
  fail "the runs were not asked for the inputs left: $(tr '\n' ' ' < "$asked")"
grep -q '^target=fuzz_good .* executions=3000 .*runs=3 ' "$work/stdout" ||
  fail "the target did not stop once its inputs were run"
grep -q 'SHORT' "$work/stderr" && fail "a target that ran its inputs is named as short"

# The time ends before the inputs asked are run: the run passes and says which target is short.
FUZZ_RUNS=100000000 FUZZ_WORK="$work/out" bash "$script" "$work/build" 3 > "$work/stdout" 2> "$work/stderr"
code=$?
cat "$work/stdout" "$work/stderr"
[ "$code" -eq 0 ] || fail "a run short of its inputs but without fault failed"
grep -q '^SHORT: fuzz_good ran [1-9][0-9]*000 of its 100000000 inputs' "$work/stderr" ||
  fail "the target short of its inputs is not named"

for bad in abc -5 07; do
  FUZZ_RUNS=$bad FUZZ_WORK="$work/out" bash "$script" "$work/build" 3 > /dev/null 2>&1
  [ $? -eq 2 ] || fail "FUZZ_RUNS=$bad was taken"
done
echo "fuzz-long checks passed"
