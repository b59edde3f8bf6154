#!/usr/bin/env bash
# A long fuzzing run: every fuzz target at once, each until it has run FUZZ_RUNS inputs (default
# 10 million) or for FUZZ_SECONDS (default 21600 s) at most; FUZZ_RUNS=0 runs them all for the
# whole time. The targets differ a hundredfold in the inputs they run a second, so the cores are
# handed out by need: each target's share of the cores is proportional to the time one input
# takes it (the inverse of its measured rate below), so that all of them reach their inputs at
# about the same time. A target runs its workers on one corpus: one worker when its share is
# under half a core, else twice as many workers as its share in cores, each at a priority (nice)
# that gives the target its share while the machine is busy. A target whose inputs are done
# leaves its cores to the others, and the extra workers of a target that is behind take them,
# so that a rate the table has wrong costs little. A target the table does not know runs one
# worker at the normal priority. Each target keeps its corpus between runs under
# build/fuzz-corpus/TARGET and is seeded with its saved regression inputs and its starting inputs
# (fuzz/FOLDER/seeds/TARGET/, files of the sample device). The files a target writes go to a
# folder of its own in memory (/dev/shm where there is one), removed at the end. A worker that
# finds a fault writes the input to build/fuzz-crashes/TARGET/ and starts again for the inputs
# and the time left. At the end one line per target gives its workers and priority, the
# executions, the executions per second, when it was done and the faults found; copy a fault's
# input (once mended) into fuzz/FOLDER/regressions/TARGET/ so that make test replays it. A target
# that ran out of time before its inputs were done is named as short. A target that cannot fuzz
# at all (it ends before libFuzzer has started on its inputs, as a program aborted by the
# sanitizers while loading does) is not retried: its runs count no executions and the run names it
# as failed. Exit 1 when a fault was found or a target did not run; the corpora, faults and logs
# go under FUZZ_WORK (default: the build folder of the source tree). FUZZ_CORES (default: the
# processors there are) is the number of cores shared out, and the run is held to them: every
# worker runs on that many processors of those the run may use (its CPU affinity), however many
# workers there are. Every FUZZ_PROGRESS seconds (default 300) a progress line gives the time
# run, the targets done, the executions so far and the time left by the rate so far. Each
# libFuzzer run lasts FUZZ_CHUNK seconds at most (default 300), its worker then starting the next
# on the grown corpus, so that the executions counted are never much behind.
set -uo pipefail
build=${1:-build/fuzz}
seconds=${2:-21600}
runs=${FUZZ_RUNS:-10000000}
root=$(cd "$(dirname "$0")/.." && pwd)
work=${FUZZ_WORK:-$root/build}
corpus_root="$work/fuzz-corpus"
crash_root="$work/fuzz-crashes"
log_root="$work/fuzz-logs"

cores=${FUZZ_CORES:-$(nproc 2>/dev/null || echo 8)}
progress=${FUZZ_PROGRESS:-300}
chunk=${FUZZ_CHUNK:-300}
for value in "$seconds" "$cores" "$progress" "$chunk"; do
  case "$value" in
    '' | *[!0-9]* | 0 | 0*)
      echo "fuzz-long: the seconds, FUZZ_CORES, FUZZ_PROGRESS and FUZZ_CHUNK must be whole numbers above 0" \
        "(given: $seconds, $cores, $progress, $chunk)" >&2
      exit 2
      ;;
  esac
done
case "$runs" in
  0) ;;
  '' | *[!0-9]* | 0*)
    echo "fuzz-long: FUZZ_RUNS must be a whole number, 0 for no limit (given: $runs)" >&2
    exit 2
    ;;
esac

# Inputs each target runs per CPU-second, measured with the corpora the long runs have grown from
# the sample device's starting inputs: each target alone on a core for 20 seconds (its corpus
# loaded included), eight at a time on this project's otherwise idle 8-core machine. A fresh corpus
# runs faster at first. Only the ratios matter for the shares: remeasure when a target, its parser
# or its starting inputs change much.
rate_of() {
  case "$1" in
    fuzz_storage_change) echo 300 ;;
    fuzz_shell_data) echo 310 ;;
    fuzz_darc_content) echo 570 ;;
    fuzz_traffic_roads) echo 650 ;;
    fuzz_search) echo 650 ;;
    fuzz_network) echo 1200 ;;
    fuzz_settings_file) echo 1200 ;;
    fuzz_gps_nmea) echo 1300 ;;
    fuzz_store_registry) echo 1400 ;;
    fuzz_routefile) echo 1800 ;;
    fuzz_user_lists) echo 1800 ;;
    fuzz_guide_voice) echo 1800 ;;
    fuzz_admin) echo 3600 ;;
    fuzz_skin_archive) echo 3700 ;;
    fuzz_layers) echo 3900 ;;
    fuzz_gps_unit) echo 4400 ;;
    fuzz_guide_points) echo 4700 ;;
    fuzz_interest_stocks) echo 4800 ;;
    fuzz_match_locus) echo 5200 ;;
    fuzz_darc) echo 5700 ;;
    fuzz_guide_facilities) echo 6000 ;;
    fuzz_interest_roads) echo 9000 ;;
    fuzz_transit_file) echo 11000 ;;
    fuzz_store_objectstore) echo 13000 ;;
    fuzz_gps_config) echo 16000 ;;
    fuzz_skin_png) echo 21000 ;;
    fuzz_level_table) echo 21000 ;;
    fuzz_transit_reply) echo 54000 ;;
    *) echo 0 ;;
  esac
}

# The processors the run may use (its CPU affinity), as a list: "0-3,6" gives 0 1 2 3 6.
allowed_cpus() {
  sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status | tr ',' '\n' |
    awk -F- '$1 != "" { last = NF > 1 ? $2 : $1; for (c = $1; c <= last; c++) print c }'
}
# The run is held to its cores: this shell, and every worker it starts, runs on the first FUZZ_CORES
# of its processors (all of them when there are fewer).
mapfile -t cpus < <(allowed_cpus)
if [ ${#cpus[@]} -gt "$cores" ]; then
  pinned=$(IFS=,; echo "${cpus[*]:0:$cores}")
  if ! taskset -cp "$pinned" $$ > /dev/null; then
    echo "fuzz-long: cannot hold the run to processors $pinned (taskset)" >&2
    exit 2
  fi
fi

mapfile -t targets < <(find "$build/fuzz" -mindepth 2 -maxdepth 2 -type f -name 'fuzz_*' -perm -u+x ! -name '*_replay' | sort)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets under $build/fuzz: run make fuzz first (it needs clang)" >&2
  exit 2
fi
rm -rf "$log_root"
mkdir -p "$corpus_root" "$crash_root" "$log_root"

# Workers and priority of each target ("NAME WORKERS NICE"), and what the run should take: a
# target of rate r has the share cores * (1/r) / (sum of 1/r) of the cores.
plan=$(for exe in "${targets[@]}"; do n=$(basename "$exe"); echo "$n $(rate_of "$n")"; done |
  awk -v cores="$cores" -v seconds="$seconds" -v runs="$runs" '
    { name[NR] = $1; rate[NR] = $2; if ($2 > 0) need += 1 / $2; else fixed += 1 }
    END {
      left = cores - fixed
      if (left < 1) left = 1
      for (i = 1; i <= NR; i++) {
        if (rate[i] <= 0) { print name[i], 1, 0; continue }
        share = left * (1 / rate[i]) / need
        # A worker uses at most one core. With a number of inputs to reach, a target has twice
        # the workers its share asks, so that it can take the cores of targets already done.
        want = runs > 0 && share >= 0.5 ? 2 * share : share
        workers = int(want)
        if (workers < want) workers++
        if (workers > cores) workers = cores
        # CFS weighs a process 1.25 times less for each step of nice.
        weight = share / workers
        level = weight >= 1 ? 0 : int(log(1 / weight) / log(1.25) + 0.5)
        if (level > 19) level = 19
        print name[i], workers, level
      }
      if (need > 0 && runs > 0) printf "expect each target done in about %d s\n", runs * need / left
      else if (need > 0) printf "expect %d executions of each target\n", left * seconds / need
    }')
workers_of() { awk -v n="$1" '$1 == n { print $2 }' <<< "$plan"; }
nice_of() { awk -v n="$1" '$1 == n { print $3 }' <<< "$plan"; }

# The targets' own files (their temporary folders) in memory: most of them write each input to a
# file, and a disk shared with builds makes that wait.
tmp_parent=/dev/shm
[ -d "$tmp_parent" ] && [ -w "$tmp_parent" ] || tmp_parent=${TMPDIR:-/tmp}
tmp_root=$(mktemp -d "$tmp_parent/velko-fuzz-long-XXXXXX") || exit 2
trap 'rm -rf "$tmp_root"' EXIT
stamp="$log_root/started"
touch "$stamp"

# A run started fuzzing when libFuzzer reported its corpus loaded ("INITED") or wrote the input of
# a fault it found while loading it.
started() {
  grep -q -E '^#[0-9]+[[:space:]]+INITED|Test unit written to' "$1"
}

# Executions of one run: the final count, or the last progress line of a run that ended on a fault
# (or of one still running).
executions_of() {
  local n
  n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$1" | tail -1)
  [ -z "$n" ] && n=$(sed -n 's/^#\([0-9][0-9]*\).*/\1/p' "$1" | tail -1)
  echo "${n:-0}"
}

# A run that ended on a fault it found.
faulted() {
  grep -q -E 'Test unit written to|==[0-9]+==ERROR' "$1"
}

# One worker: libFuzzer again and again, FUZZ_CHUNK seconds at most a run, until its part of the
# target's inputs is run or the time is spent (a fault ends a run early; after 20 faults the
# worker stops). A run that never started is not repeated: the next would end the same way. When
# it stops, the worker notes the second it was done at.
worker() {
  local exe=$1 name=$2 index=$3
  shift 3
  local corpus="$corpus_root/$name" crashes="$crash_root/$name/"
  mkdir -p "$tmp_root/$name.$index"
  local workers quota=0 done=0
  workers=$(workers_of "$name")
  [ "$runs" -gt 0 ] && quota=$(((runs + workers - 1) / workers))
  local end=$((SECONDS + seconds)) run=0 faults=0 log limit slice ran
  while [ $((end - SECONDS)) -gt 1 ] && [ $faults -lt 20 ]; do
    limit=-1
    if [ "$quota" -gt 0 ]; then
      [ "$done" -ge "$quota" ] && break
      limit=$((quota - done))
    fi
    slice=$((end - SECONDS))
    [ "$slice" -gt "$chunk" ] && slice=$chunk
    run=$((run + 1))
    log="$log_root/$name.$index.$run.log"
    TMPDIR="$tmp_root/$name.$index" nice -n "$(nice_of "$name")" \
      "$exe" -max_total_time=$slice -runs=$limit -timeout=25 -print_final_stats=1 \
      -artifact_prefix="$crashes" "$corpus" "$@" > "$log" 2>&1
    started "$log" || break
    ran=$(executions_of "$log")
    done=$((done + ran))
    if faulted "$log"; then
      faults=$((faults + 1))
    elif [ "$ran" -eq 0 ]; then
      break
    fi
  done
  echo $((SECONDS - begun)) > "$log_root/$name.$index.done"
}

# The progress line: the time run, the targets whose workers have all stopped, the executions of
# the runs so far (those still running by their last count) and the time left at the rate so far.
report_progress() {
  local took=$((SECONDS - begun)) finished=0 execs=0 name log n left goal
  for exe in "${targets[@]}"; do
    name=$(basename "$exe")
    n=$(find "$log_root" -maxdepth 1 -name "$name.*.done" | wc -l)
    [ "$n" -ge "$(workers_of "$name")" ] && finished=$((finished + 1))
    for log in "$log_root/$name".*.log; do
      [ -f "$log" ] && execs=$((execs + $(executions_of "$log")))
    done
  done
  left=$((seconds - took))
  if [ "$runs" -gt 0 ]; then
    goal=$((runs * ${#targets[@]}))
    # At the rate so far; never past the time limit.
    if [ "$execs" -gt 0 ] && [ "$execs" -lt "$goal" ]; then
      n=$(((goal - execs) * took / execs))
      [ "$n" -lt "$left" ] && left=$n
    elif [ "$execs" -ge "$goal" ]; then
      left=0
    fi
    echo "progress: ${took} s, targets done $finished of ${#targets[@]}, executions $execs of $goal, about $left s left"
  else
    echo "progress: ${took} s, targets done $finished of ${#targets[@]}, executions $execs, $left s left"
  fi
}

expected=$(sed -n 's/^expect //p' <<< "$plan")
if [ "$runs" -gt 0 ]; then
  echo "fuzzing ${#targets[@]} targets until each has run $runs inputs, for $seconds s at most, on $cores cores${expected:+ ($expected)}"
else
  echo "fuzzing ${#targets[@]} targets for $seconds s each on $cores cores${expected:+ ($expected)}"
fi
[ -n "${pinned:-}" ] && echo "held to processors $pinned"
begun=$SECONDS
pids=()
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
    pids+=($!)
  done
done
# A progress line every FUZZ_PROGRESS seconds while the workers run.
(
  next=$((SECONDS + progress))
  while sleep 1; do
    [ -e "$log_root/finished" ] && exit 0
    if [ "$SECONDS" -ge "$next" ]; then
      report_progress
      next=$((next + progress))
    fi
  done
) &
reporter=$!
wait "${pids[@]}"
touch "$log_root/finished"
wait "$reporter"

status=0
total=0
not_run=()
short=()
for exe in "${targets[@]}"; do
  name=$(basename "$exe")
  count=0
  execs=0
  unstarted=0
  first_unstarted=""
  for log in "$log_root/$name".*.log; do
    [ -f "$log" ] || continue
    count=$((count + 1))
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
  # The target was done when its last worker stopped.
  took=$(cat "$log_root/$name".*.done 2>/dev/null | sort -n | tail -1)
  [ -n "$took" ] && [ "$took" -gt 0 ] || took=1
  echo "target=$name workers=$(workers_of "$name") nice=$(nice_of "$name") seconds=$took executions=$execs exec_per_s=$((execs / took)) runs=$count faults=$faults not_started=$unstarted"
  if [ "$runs" -gt 0 ] && [ "$execs" -gt 0 ] && [ "$execs" -lt "$runs" ] && [ "$unstarted" -eq 0 ]; then
    short+=("$name")
    echo "SHORT: $name ran $execs of its $runs inputs before the run ended" >&2
  fi
  if [ "$unstarted" -gt 0 ] || [ "$execs" -eq 0 ]; then
    status=1
    not_run+=("$name")
    {
      echo "FAILED: $name did not fuzz ($unstarted of $count runs ended before fuzzing, $execs executions)"
      if [ -n "$first_unstarted" ]; then
        echo "  log: $first_unstarted"
        grep -m 3 -E 'ERROR|==[0-9]+==|Assertion|terminate' "$first_unstarted" | sed 's/^/  /'
      fi
    } >&2
  fi
done
echo "total_executions=$total seconds=$((SECONDS - begun))"
[ ${#short[@]} -gt 0 ] && echo "targets short of their $runs inputs: ${short[*]}" >&2
[ ${#not_run[@]} -gt 0 ] && echo "targets that did not run: ${not_run[*]}" >&2
[ $status -ne 0 ] && [ -n "$(find "$crash_root" -type f -newer "$stamp" 2>/dev/null | head -1)" ] &&
  echo "faults found: inputs under $crash_root"
exit $status
