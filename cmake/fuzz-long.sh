#!/usr/bin/env bash
# A long fuzzing run: every fuzz target at once for a fixed time (default 1500 s, so that the
# build and the run stay within 30 minutes on 8 cores). Each target runs one worker, except the
# road network, whose every input opens some thirty files: it runs a few thousand inputs a second
# where the others run tens or hundreds of thousands, so it gets a second worker sharing its
# corpus. Each target keeps its corpus between runs under build/fuzz-corpus/TARGET and is seeded
# with its saved regression inputs and its starting inputs (fuzz/FOLDER/seeds/TARGET/, files of
# the sample device). A worker that finds a fault writes the input to
# build/fuzz-crashes/TARGET/ and starts again for the time left. At the end one line per target
# gives the executions, the executions per second and the faults found; copy a fault's input
# (once mended) into fuzz/FOLDER/regressions/TARGET/ so that make test replays it. A target that
# cannot fuzz at all (it ends before libFuzzer has started on its inputs, as a program aborted by
# the sanitizers while loading does) is not retried: its runs count no executions and the run
# names it as failed. Exit 1 when a fault was found or a target did not run; the corpora, faults
# and logs go under FUZZ_WORK (default: the build folder of the source tree).
set -uo pipefail
build=${1:-build/fuzz}
seconds=${2:-1500}
root=$(cd "$(dirname "$0")/.." && pwd)
work=${FUZZ_WORK:-$root/build}
corpus_root="$work/fuzz-corpus"
crash_root="$work/fuzz-crashes"
log_root="$work/fuzz-logs"

workers_of() {
  case "$1" in
    fuzz_network) echo 2 ;;
    *) echo 1 ;;
  esac
}

mapfile -t targets < <(find "$build/fuzz" -mindepth 2 -maxdepth 2 -type f -name 'fuzz_*' -perm -u+x ! -name '*_replay' | sort)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets under $build/fuzz: run make fuzz first (it needs clang)" >&2
  exit 2
fi
rm -rf "$log_root"
mkdir -p "$corpus_root" "$crash_root" "$log_root"
stamp="$log_root/started"
touch "$stamp"

# A run started fuzzing when libFuzzer reported its corpus loaded ("INITED") or wrote the input of
# a fault it found while loading it.
started() {
  grep -q -E '^#[0-9]+[[:space:]]+INITED|Test unit written to' "$1"
}

# One worker: libFuzzer again and again until the time is spent (a fault ends a run early). A run
# that never started is not repeated: the next would end the same way.
worker() {
  local exe=$1 name=$2 index=$3
  shift 3
  local corpus="$corpus_root/$name" crashes="$crash_root/$name/"
  local end=$((SECONDS + seconds)) run=0 log
  while [ $((end - SECONDS)) -gt 1 ] && [ $run -lt 20 ]; do
    run=$((run + 1))
    log="$log_root/$name.$index.$run.log"
    "$exe" -max_total_time=$((end - SECONDS)) -timeout=25 -print_final_stats=1 \
      -artifact_prefix="$crashes" "$corpus" "$@" > "$log" 2>&1
    started "$log" || break
  done
}

echo "fuzzing ${#targets[@]} targets for $seconds s each"
for exe in "${targets[@]}"; do
  name=$(basename "$exe")
  folder=$(basename "$(dirname "$exe")")
  mkdir -p "$corpus_root/$name" "$crash_root/$name"
  seeds=()
  for kind in regressions seeds; do
    [ -d "$root/fuzz/$folder/$kind/$name" ] && seeds+=("$root/fuzz/$folder/$kind/$name")
  done
  for ((i = 1; i <= $(workers_of "$name"); i++)); do
    worker "$exe" "$name" "$i" "${seeds[@]}" &
  done
done
wait

# Executions of one run: the final count, or the last progress line of a run that ended on a fault.
executions_of() {
  local n
  n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$1" | tail -1)
  [ -z "$n" ] && n=$(sed -n 's/^#\([0-9][0-9]*\).*/\1/p' "$1" | tail -1)
  echo "${n:-0}"
}

status=0
total=0
not_run=()
for exe in "${targets[@]}"; do
  name=$(basename "$exe")
  runs=0
  execs=0
  unstarted=0
  first_unstarted=""
  for log in "$log_root/$name".*.log; do
    [ -f "$log" ] || continue
    runs=$((runs + 1))
    if started "$log"; then
      execs=$((execs + $(executions_of "$log")))
    else
      unstarted=$((unstarted + 1))
      [ -z "$first_unstarted" ] && first_unstarted=$log
    fi
  done
  faults=$(find "$crash_root/$name" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) -newer "$stamp" 2>/dev/null | wc -l)
  [ "$faults" -gt 0 ] && status=1
  total=$((total + execs))
  echo "target=$name workers=$(workers_of "$name") seconds=$seconds executions=$execs exec_per_s=$((execs / seconds)) runs=$runs faults=$faults not_started=$unstarted"
  if [ "$unstarted" -gt 0 ] || [ "$execs" -eq 0 ]; then
    status=1
    not_run+=("$name")
    {
      echo "FAILED: $name did not fuzz ($unstarted of $runs runs ended before fuzzing, $execs executions)"
      if [ -n "$first_unstarted" ]; then
        echo "  log: $first_unstarted"
        grep -m 3 -E 'ERROR|==[0-9]+==|Assertion|terminate' "$first_unstarted" | sed 's/^/  /'
      fi
    } >&2
  fi
done
echo "total_executions=$total"
[ ${#not_run[@]} -gt 0 ] && echo "targets that did not run: ${not_run[*]}" >&2
[ $status -ne 0 ] && [ -n "$(find "$crash_root" -type f -newer "$stamp" 2>/dev/null | head -1)" ] &&
  echo "faults found: inputs under $crash_root"
exit $status
