#!/usr/bin/env python3
"""make bench's runner (cmake/bench.py) fails the run when a benchmark fails, and shows what a
program says on standard error while it runs. Stand-in benchmark programs write the JSON results a
Google Benchmark program writes.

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


def main():
    bench_py = sys.argv[1]
    cases = [
        # (name, exit code of the program, its results (None: none written), exit code of the run,
        #  words in the table, words on standard error)
        ("every benchmark measured", 0, results(False), 0, "| bench_x | BM_Thing | 2 ms |", None),
        ("a benchmark reports an error", 0, results(True), 1, "| bench_x | BM_Thing | failed | the data set cannot",
         "failed: bench_x BM_Thing"),
        ("the program crashes", 134, None, 1, "| bench_x | | failed | exit 134", "failed: bench_x"),
        ("results that are no JSON", 0, "{", 1, "| bench_x | | failed | exit 0", "failed: bench_x"),
    ]
    failures = 0
    for name, code, written, want_code, table, said in cases:
        with tempfile.TemporaryDirectory() as build:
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
            if "bench_x: writing the data set ..." not in run.stderr:
                problems.append("the program's standard error not shown as it ran")
            if said and said not in run.stderr:
                problems.append("no %r on standard error" % said)
            if problems:
                print("FAIL %s: %s\n--- stdout\n%s--- stderr\n%s" % (name, "; ".join(problems), run.stdout, run.stderr))
                failures += 1
    if failures:
        return 1
    print("bench.py failed the run on every failed benchmark and showed their standard error")
    return 0


if __name__ == "__main__":
    sys.exit(main())
