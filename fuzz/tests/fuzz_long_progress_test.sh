#!/usr/bin/env bash
# cmake/fuzz-long.sh run on two stand-in targets that answer as libFuzzer does (a start line, a
# count line on the way, the final count) and run at most 5000 inputs a run, each noting the
# processors it may use. With 12000 inputs a target, each target takes three runs (5000, 5000,
# 2000); the progress lines come while they run; FUZZ_CORES=1 holds every run to one processor.
#   fuzz_long_progress_test.sh SOURCE
set -u
source=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; cat "$dir/out.txt" 2> /dev/null; exit 1; }

mkdir -p "$dir/build/fuzz/one" "$dir/build/fuzz/two" "$dir/seen"
cat > "$dir/stand-in" << 'STANDIN'
#!/usr/bin/env bash
limit=-1
for a in "$@"; do
  case "$a" in -runs=*) limit=${a#-runs=} ;; esac
done
n=5000
[ "$limit" -ge 0 ] && [ "$limit" -lt "$n" ] && n=$limit
sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status > "$SEEN/$(basename "$0").$$"
printf '#2\tINITED cov: 10 ft: 10 corp: 1/1b exec/s: 0 rss: 30Mb\n'
sleep 1
printf '#1024\tpulse  cov: 10 ft: 10 corp: 1/1b exec/s: 1000 rss: 30Mb\n'
sleep 1
printf 'Done %d runs in 2 second(s)\nstat::number_of_executed_units: %d\n' "$n" "$n"
STANDIN
chmod +x "$dir/stand-in"
cp "$dir/stand-in" "$dir/build/fuzz/one/fuzz_one"
cp "$dir/stand-in" "$dir/build/fuzz/two/fuzz_two"

SEEN="$dir/seen" FUZZ_WORK="$dir/work" FUZZ_RUNS=12000 FUZZ_CORES=1 FUZZ_PROGRESS=1 \
  bash "$source/cmake/fuzz-long.sh" "$dir/build" 60 > "$dir/out.txt" 2>&1 || fail "the run ended with $?"

# Three runs of each target, every input counted.
for t in one two; do
  grep -q "^target=fuzz_$t workers=1 nice=0 seconds=[0-9]* executions=12000 .* runs=3 faults=0 not_started=0$" \
    "$dir/out.txt" || fail "fuzz_$t did not run its 12000 inputs in three runs"
done
grep -q '^total_executions=24000 ' "$dir/out.txt" || fail "the total"
# Progress lines while the runs went on, each naming the targets done, the executions and the time left.
grep -E '^progress: ' "$dir/out.txt" > "$dir/progress.txt" || fail "no progress line"
grep -vE '^progress: [0-9]+ s, targets done [0-2] of 2, executions [0-9]+ of 24000, about [0-9]+ s left$' \
  "$dir/progress.txt" && fail "a progress line not as it should be"
# Some line counted inputs before all were done (the count line of a run still going counts).
awk '{ for (i = 1; i <= NF; i++) if ($i == "executions") n = $(i + 1); if (n > 0 && n < 24000) found = 1 }
     END { exit !found }' "$dir/progress.txt" || fail "no progress line counts the inputs on the way"
# Held to one processor: every run of either target could use one only.
[ "$(ls "$dir/seen" | wc -l)" = 6 ] || fail "$(ls "$dir/seen" | wc -l) runs noted, not 6"
if [ "$(nproc)" -gt 1 ]; then
  for f in "$dir"/seen/*; do
    grep -qE '^[0-9]+$' "$f" || fail "a run could use processors $(cat "$f"), not one"
  done
  grep -q '^held to processors [0-9]*$' "$dir/out.txt" || fail "the run does not say which processor it keeps to"
fi
echo "fuzz-long script checks passed"
