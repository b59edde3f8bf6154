#!/usr/bin/env python3
"""Runs the benchmark programs of a build and prints their figures as one Markdown table.

  bench.py [--build DIR] [--only NAME[,NAME...]] [--out DIR]

Every program BUILD/bench/*/bench_* (DIR default build/release) runs in turn, its whole output
kept in OUT/NAME.txt and its results in OUT/NAME.json (OUT default BUILD/bench-results); --only
runs the programs named (bench_map or map). The table has a row per benchmark: the program, the
benchmark and its label, the wall time per iteration and the figures it reports (its counters, and
items or bytes per second of that same wall time). A program that fails (it ends with an error or
writes no results) is one row that says failed and nothing else, whatever it measured before it
failed; a benchmark that reports an error is a failed row with its error. Each is named again on
standard error at the end (a program with its exit code and the file that keeps its output), and
makes the exit code 1. What a program prints while it runs, its rows as it measures each and what it says
on standard error (such as the data sets it writes before it measures), is shown on standard error as it
comes, each line led by the program's name, and kept in OUT/NAME.txt. Under the table a line says the units,
once: a time is wall time, a rate is per second of that wall time, memory is in MiB (2^20 bytes); and one
says the machine and its load: the processors and the load averages at the start and at the end of the
run. Debian's Google Benchmark library is built without NDEBUG, so each program begins by warning that
the library "was built as DEBUG": that line is kept in OUT/NAME.txt but not shown as the program runs,
and a line under the table says once what it means.

The benchmarks run the programs and tools of the build they lie in (BUILD/bin), so a build folder
copied elsewhere measures its own.
"""
import argparse
import glob
import json
import os
import subprocess
import sys
import time


def number(value):
    """A figure with three significant digits, thousands as k and millions as M."""
    for limit, scale, suffix in ((1e9, 1e9, "G"), (1e6, 1e6, "M"), (1e4, 1e3, "k")):
        if abs(value) >= limit:
            return "%.3g%s" % (value / scale, suffix)
    if value == int(value) or abs(value) >= 100:
        return "%d" % round(value)
    return "%.3g" % value


def duration(value, unit):
    """A time in the unit that keeps it between 1 and 1000 (ns, us, ms, s)."""
    seconds = value * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[unit]
    for limit, name in ((1.0, "s"), (1e-3, "ms"), (1e-6, "us")):
        if seconds >= limit:
            return "%.3g %s" % (seconds / limit, name)
    return "%.3g ns" % (seconds / 1e-9)


# The figures of a benchmark's result that are not counters of its own.
STANDARD = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
            "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit", "label",
            "items_per_second", "bytes_per_second", "error_occurred", "error_message", "aggregate_name",
            "aggregate_unit"}


# A mebibyte: the unit of every memory figure and byte rate of the table (as Google Benchmark's own
# rows give bytes per second, in Mi/s).
MIB = 1048576.0

# What Google Benchmark says at the start of a program where its library was built without NDEBUG.
DEBUG_WARNING = "***WARNING*** Library was built as DEBUG"


def wall_share(result):
    """The wall time over the time Google Benchmark divided its rates by: its rates are per second
    of processor time unless the benchmark keeps the wall clock (UseRealTime, named /real_time) or
    its own time (UseManualTime, /manual_time, which the results give as the real time)."""
    name = result["name"]
    if "/real_time" in name or "/manual_time" in name or not result.get("cpu_time"):
        return 1.0
    return result["real_time"] / result["cpu_time"]


def row(program, result):
    name = result["name"].replace("/iterations:", " ×").replace("/manual_time", "").replace("/real_time", "")
    if result.get("label"):
        name += " (%s)" % result["label"]
    if result.get("error_occurred"):
        return "| %s | %s | failed | %s |" % (program, name, result.get("error_message", ""))
    figures = []
    # Items and bytes per second of the wall time the row shows.
    share = wall_share(result)
    if "items_per_second" in result:
        figures.append("%s items/s" % number(result["items_per_second"] / share))
    if "bytes_per_second" in result:
        figures.append("%s MiB/s" % number(result["bytes_per_second"] / MIB / share))
    for key, value in result.items():
        if key not in STANDARD and isinstance(value, (int, float)):
            figures.append("%s=%s" % (key, number(value)))
    when = duration(result["real_time"], result["time_unit"])
    return "| %s | %s | %s | %s |" % (program, name, when, ", ".join(figures))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--only", default="")
    parser.add_argument("--out", default="")
    o = parser.parse_args()
    out = o.out or os.path.join(o.build, "bench-results")
    os.makedirs(out, exist_ok=True)
    programs = sorted(p for p in glob.glob(os.path.join(o.build, "bench", "*", "bench_*"))
                      if os.path.isfile(p) and os.access(p, os.X_OK))
    wanted = {w if w.startswith("bench_") else "bench_" + w for w in o.only.split(",") if w}
    if wanted:
        programs = [p for p in programs if os.path.basename(p) in wanted]
    if not programs:
        print("no benchmark programs under %s/bench: build them first (make bench)" % o.build, file=sys.stderr)
        return 2
    load_before = os.getloadavg()
    rows, failed = [], []
    debug_library = False
    for program in programs:
        name = os.path.basename(program)
        results = os.path.join(out, name + ".json")
        # An earlier run's results are no figures of this one: a program that writes none fails.
        try:
            os.remove(results)
        except FileNotFoundError:
            pass
        print("running %s" % name, file=sys.stderr, flush=True)
        begin = time.monotonic()
        with open(os.path.join(out, name + ".txt"), "w") as log:
            # Its rows as it measures them (Google Benchmark flushes its console after each) and
            # what it says on standard error, in the order it says them.
            argv = [program, "--benchmark_out=" + results, "--benchmark_out_format=json", "--benchmark_color=false"]
            child = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                     errors="replace")
            for line in child.stdout:
                log.write(line)
                log.flush()
                if line.startswith(DEBUG_WARNING):
                    continue
                sys.stderr.write("  %s: %s" % (name, line))
                sys.stderr.flush()
            code = child.wait()
        print("%s took %.0f s" % (name, time.monotonic() - begin), file=sys.stderr, flush=True)
        try:
            with open(results) as f:
                written = json.load(f)
            benchmarks = written.get("benchmarks", [])
            debug_library = debug_library or written.get("context", {}).get("library_build_type") == "debug"
        except (OSError, ValueError, AttributeError):
            benchmarks = []
        if code != 0 or not benchmarks:
            # What a failed program measured before it failed is not shown: its row says failed.
            failed.append("%s (exit %d, see %s)" % (name, code, os.path.join(out, name + ".txt")))
            rows.append("| %s | | failed | |" % name)
            continue
        measured = [b for b in benchmarks if b.get("run_type", "iteration") == "iteration"]
        failed += ["%s %s" % (name, b["name"]) for b in measured if b.get("error_occurred")]
        rows += [row(name, b) for b in measured]
    print("| program | benchmark | time | figures |")
    print("|---|---|---|---|")
    for line in rows:
        print(line)
    load = lambda averages: "/".join("%.1f" % a for a in averages)
    print()
    print("Units: a time is the wall time of one iteration; a rate (items/s, MiB/s, fps) is per second of that "
          "wall time; memory (peak_mib, log_mib, ...) is in MiB, 1 MiB = 1,048,576 bytes (the rows Google "
          "Benchmark shows as a program runs give the same figures, a byte rate in MiB/s written M/s).")
    if debug_library:
        print("The Google Benchmark library (Debian's libbenchmark) was built without NDEBUG, so each program "
              "warns that it \"was built as DEBUG\": the library's own checks are on in the code it runs "
              "before and after each batch of iterations, while the code timed is the benchmarks' own, built "
              "with this build's release flags, so the figures are not affected.")
    print("Run on %d processors; load average (1/5/15 min) %s at the start, %s at the end." % (
        os.cpu_count(), load(load_before), load(os.getloadavg())))
    if failed:
        print("failed: %s" % ", ".join(failed), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
