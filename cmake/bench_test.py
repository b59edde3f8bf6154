#!/usr/bin/env python3
"""make bench's runner (cmake/bench.py) fails the run when a benchmark fails, and shows what a
program says on standard error while it runs; its rates and memory are in one unit each, said once. A failed program's row says failed and nothing else:
no figures it wrote before it failed, and none an earlier run left. Stand-in benchmark programs
write the JSON results a Google Benchmark program writes.

  bench_test.py BENCH_PY
"""
import json
import os
import subprocess
import sys
import tempfile

PROGRAM = """#!/bin/sh
# A stand-in benchmark: says a line on standard error, writes its results, exits with CODE.
out=""
for a in "$@"; do case "$a" in --benchmark_out=*) out="${a#--benchmark_out=}" ;; esac; done
echo "writing the data set ..." >&2
[ -n "$out" ] && printf '%s' 'RESULTS' > "$out"
exit CODE
"""


def results(error):
    bench = {"name": "BM_Thing", "run_type": "iteration", "real_time": 2.0, "cpu_time": 2.0, "time_unit": "ms"}
    if error:
        bench.update(error_occurred=True, error_message="the data set cannot be opened")
    return json.dumps({"benchmarks": [bench]})


# A stand-in that prints a row on standard output and waits (10 s at most) for GO before it ends.
WAITING = """#!/bin/sh
out=""
for a in "$@"; do case "$a" in --benchmark_out=*) out="${a#--benchmark_out=}" ;; esac; done
echo "BM_First 2 ms"
i=0
while [ ! -e GO ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
[ -e GO ] || echo "no one saw the first row" >&2
printf '%s' 'RESULTS' > "$out"
"""


def rows_as_they_come(bench_py):
    """A program's rows are shown while it runs, not only once it ends: the stand-in waits for its
    first row to be seen before it goes on."""
    with tempfile.TemporaryDirectory() as build:
        folder = os.path.join(build, "bench", "x")
        os.makedirs(folder)
        program = os.path.join(folder, "bench_x")
        go = os.path.join(build, "go")
        with open(program, "w") as f:
            f.write(WAITING.replace("GO", go).replace("RESULTS", results(False)))
        os.chmod(program, 0o755)
        run = subprocess.Popen([sys.executable, bench_py, "--build", build], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
        said, seen = [], False
        for line in run.stderr:
            said.append(line)
            if line.strip() == "bench_x: BM_First 2 ms":
                seen = True
                open(go, "w").close()
        table = run.stdout.read()
        code = run.wait()
    if code != 0 or not seen or "no one saw" in "".join(said):
        print("FAIL the first row was not shown while the program ran (exit %d)\n--- stderr\n%s--- stdout\n%s"
              % (code, "".join(said), table))
        return 1
    return 0


# A stand-in that warns as Debian's Google Benchmark library does, then writes RESULTS.
WARNING = """#!/bin/sh
out=""
for a in "$@"; do case "$a" in --benchmark_out=*) out="${a#--benchmark_out=}" ;; esac; done
echo "***WARNING*** Library was built as DEBUG. Timings may be affected."
echo "BM_Read/real_time 2 ms"
printf '%s' 'RESULTS' > "$out"
"""


def units(bench_py):
    """Byte rates are MiB (2^20 bytes) per second of wall time, as Google Benchmark's own rows give them
    (Mi/s) for a benchmark timed by the wall clock: 3 MiB in 2 ms of wall time are 1,500 MiB/s; where a
    benchmark's rates are of processor time (1 ms of it in 2 ms of wall time), the table gives them per
    second of the wall time all the same. The units are said once under the table. The library's DEBUG
    warning is not shown as the program runs but kept in its output's file, and said once under the
    table where the results say the library is a debug build; not where they do not."""
    mib = 1048576
    wall = {"name": "BM_Read/real_time", "run_type": "iteration", "real_time": 2.0, "cpu_time": 1.0,
            "time_unit": "ms", "bytes_per_second": 1500.0 * mib, "peak_mib": 15.4}
    cpu = {"name": "BM_Scan", "run_type": "iteration", "real_time": 2.0, "cpu_time": 1.0, "time_unit": "ms",
           "bytes_per_second": 3000.0 * mib, "items_per_second": 4000.0}
    failures = 0
    for build_type in ("debug", "release"):
        written = json.dumps({"context": {"library_build_type": build_type}, "benchmarks": [wall, cpu]})
        with tempfile.TemporaryDirectory() as build:
            folder = os.path.join(build, "bench", "x")
            os.makedirs(folder)
            program = os.path.join(folder, "bench_x")
            with open(program, "w") as f:
                f.write(WARNING.replace("RESULTS", written))
            os.chmod(program, 0o755)
            run = subprocess.run([sys.executable, bench_py, "--build", build], capture_output=True, text=True)
            with open(os.path.join(build, "bench-results", "bench_x.txt")) as f:
                kept = f.read()
        problems = []
        for want in ("| bench_x | BM_Read | 2 ms | 1500 MiB/s, peak_mib=15.4 |",
                     "| bench_x | BM_Scan | 2 ms | 2000 items/s, 1500 MiB/s |"):
            if want not in run.stdout:
                problems.append("no %r in the table" % want)
        if run.stdout.count("1 MiB = 1,048,576 bytes") != 1:
            problems.append("the units not said once under the table")
        if "MB/s" in run.stdout:
            problems.append("a rate in MB/s")
        if "Library was built as DEBUG" in run.stderr or "bench_x: BM_Read/real_time 2 ms" not in run.stderr:
            problems.append("the warning shown as the program ran, or its row not")
        if "Library was built as DEBUG" not in kept:
            problems.append("the warning not kept in the program's output file")
        noted = run.stdout.count("built without NDEBUG")
        if noted != (1 if build_type == "debug" else 0):
            problems.append("the library's debug build said %d times" % noted)
        if run.returncode != 0 or problems:
            print("FAIL units, a %s library (exit %d): %s\n--- stdout\n%s--- stderr\n%s"
                  % (build_type, run.returncode, "; ".join(problems), run.stdout, run.stderr))
            failures += 1
    return failures


def main():
    bench_py = sys.argv[1]
    failed_row = "| bench_x | | failed | |\n"
    cases = [
        # (name, exit code of the program, its results (None: none written), an earlier run's results
        #  left in the results folder, exit code of the run, words in the table, words on standard error)
        ("every benchmark measured", 0, results(False), None, 0, "| bench_x | BM_Thing | 2 ms |", None),
        ("a benchmark reports an error", 0, results(True), None, 1,
         "| bench_x | BM_Thing | failed | the data set cannot", "failed: bench_x BM_Thing"),
        ("the program crashes", 134, None, None, 1, failed_row, "failed: bench_x (exit 134, see "),
        ("results that are no JSON", 0, "{", None, 1, failed_row, "failed: bench_x (exit 0, see "),
        ("the program crashes after writing its results", 134, results(False), None, 1, failed_row,
         "failed: bench_x (exit 134"),
        ("the program crashes where an earlier run left results", 134, None, results(False), 1, failed_row,
         "failed: bench_x (exit 134"),
        ("the program writes none where an earlier run left results", 0, None, results(False), 1, failed_row,
         "failed: bench_x (exit 0"),
    ]
    failures = 0
    for name, code, written, earlier, want_code, table, said in cases:
        with tempfile.TemporaryDirectory() as build:
            if earlier is not None:
                os.makedirs(os.path.join(build, "bench-results"))
                with open(os.path.join(build, "bench-results", "bench_x.json"), "w") as f:
                    f.write(earlier)
            folder = os.path.join(build, "bench", "x")
            os.makedirs(folder)
            program = os.path.join(folder, "bench_x")
            text = PROGRAM.replace("CODE", str(code))
            text = text.replace("RESULTS", written.replace("'", "'\\''")) if written is not None else text.replace(
                "[ -n \"$out\" ] && printf '%s' 'RESULTS' > \"$out\"\n", "")
            with open(program, "w") as f:
                f.write(text)
            os.chmod(program, 0o755)
            run = subprocess.run([sys.executable, bench_py, "--build", build], capture_output=True, text=True)
            problems = []
            if run.returncode != want_code:
                problems.append("exit %d, wanted %d" % (run.returncode, want_code))
            if table not in run.stdout:
                problems.append("no %r in the table" % table)
            # A failed program's row is its only one: nothing it or an earlier run measured.
            if table == failed_row and "BM_Thing" in run.stdout:
                problems.append("figures beside the failed row")
            if "bench_x: writing the data set ..." not in run.stderr:
                problems.append("the program's standard error not shown as it ran")
            if said and said not in run.stderr:
                problems.append("no %r on standard error" % said)
            if problems:
                print("FAIL %s: %s\n--- stdout\n%s--- stderr\n%s" % (name, "; ".join(problems), run.stdout, run.stderr))
                failures += 1
    failures += rows_as_they_come(bench_py)
    failures += units(bench_py)
    if failures:
        return 1
    print("bench.py failed the run on every failed benchmark and showed the programs' output as it came")
    return 0


if __name__ == "__main__":
    sys.exit(main())
