#!/usr/bin/env python3
"""Counts what velko-route and Routino's router do on the same network: instructions and system calls.

  counts.py [--build DIR] [--work DIR] [--starts N]

The network and the pairs of points are compare.py's (the device fixture "centre" and Routino's
files prepared from it, written under WORK, default BUILD/bench-results/router-counts). Printed:

- each program started and stopped alone (--version): the median wall time of N runs (default 30)
  and the instructions callgrind counts for one run;
- one run on the first pair: the system calls each makes (strace -f -c), by call;
- the instructions callgrind counts for every pair, each program's sum and their ratio;
- of velko-route's run on the first pair, the instructions of the route search
  (CRoutePlan::Search, with all it calls), of attaching the two points to the network
  (CRoutePlan::SetPoint) and the search's node expansions (calls of CRoutePlan::Expand).

Needs valgrind (callgrind) and strace; without Routino it says so and exits 0, as compare.py does.
Instruction and call counts do not depend on the machine's load; the wall times do.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import compare  # noqa: E402  (beside this script)


def callgrind(argv, out):
    """Callgrind's profile of one run, written to OUT uncompressed; returns the run's instruction
    count."""
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, "--compress-strings=no",
                    "--compress-pos=no"] + argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        for line in f:
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
    raise RuntimeError("no instruction total in " + out)


def inclusive(out, function):
    """The instructions of FUNCTION with everything it calls, as callgrind_annotate sums them."""
    text = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", out],
                          check=True, capture_output=True, text=True).stdout
    total = 0
    for line in text.splitlines():
        m = re.match(r"\s*([\d,]+)\s+(?:\([^)]*\)\s+)?\S*?:?(.*)$", line)
        if m and re.search(r"(^|[\s:])" + re.escape(function) + r"\(", m.group(2)):
            total = max(total, int(m.group(1).replace(",", "")))
    return total


def calls_to(out, function):
    """How many times the run called FUNCTION (summed over the places that call it)."""
    calls, target = 0, False
    with open(out) as f:
        for line in f:
            if line.startswith("cfn="):
                target = (function + "(") in line
            elif line.startswith("calls=") and target:
                calls += int(line.split("=", 1)[1].split()[0])
                target = False
    return calls


def syscalls(argv, out):
    """The system calls of one run, by name: {name: count}, strace -f -c's summary."""
    subprocess.run(["strace", "-f", "-c", "-o", out] + argv, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    counts = {}
    for line in open(out):
        cols = line.split()
        # "% time seconds usecs/call calls errors syscall": errors may be empty.
        if len(cols) >= 5 and cols[0][0].isdigit() and cols[-1] != "total":
            counts[cols[-1]] = int(cols[3])
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--work", default="")
    parser.add_argument("--starts", type=int, default=30)
    o = parser.parse_args()
    for tool in ("valgrind", "callgrind_annotate", "strace"):
        if not shutil.which(tool):
            print("%s is not installed: the counts need valgrind and strace" % tool, file=sys.stderr)
            return 2
    build = os.path.abspath(o.build)
    code = compare.missing(build)
    if code is not None:
        return code
    work = os.path.abspath(o.work or os.path.join(build, "bench-results", "router-counts"))
    commands, links = compare.prepare(build, work)
    if not commands:
        print("no pair of points was planned by both programs", file=sys.stderr)
        return 1
    names = ("velko-route", "router")
    programs = (commands[0][0][0], commands[0][1][0])
    print("network: fixture centre, %s links; %d pairs" % (links, len(commands)))
    profiles = tempfile.mkdtemp(dir=work)

    # Started and stopped alone.
    for name, program in zip(names, programs):
        walls = [compare.run_timed([program, "--version"])[0] for _ in range(o.starts)]
        instructions = callgrind([program, "--version"], os.path.join(profiles, name + "-version.out"))
        print("%s --version: median %.2f ms of %d runs, %.2f million instructions" % (
            name, statistics.median(walls) * 1000, o.starts, instructions / 1e6))

    # The system calls of a run on the first pair.
    for name, argv in zip(names, commands[0]):
        counts = syscalls(argv, os.path.join(profiles, name + "-strace.txt"))
        listed = ", ".join("%s %d" % kv for kv in sorted(counts.items(), key=lambda kv: (-kv[1], kv[0])))
        print("%s on the first pair: %d system calls (%s)" % (name, sum(counts.values()), listed))

    # Instructions over every pair.
    totals = [0, 0]
    first = None
    for n, pair in enumerate(commands):
        for side, argv in enumerate(pair):
            out = os.path.join(profiles, "%s-pair%d.out" % (names[side], n + 1))
            count = callgrind(argv, out)
            totals[side] += count
            if n == 0 and side == 0:
                first = (count, out)
    print("instructions over the %d pairs: velko-route %.1f million, router %.1f million (%.2f times)" % (
        len(commands), totals[0] / 1e6, totals[1] / 1e6, totals[0] / totals[1]))
    count, out = first
    print("velko-route on the first pair: %.2f million instructions, the route search %.2f million "
          "(%d node expansions), attaching the two points %.2f million" % (
              count / 1e6, inclusive(out, "CRoutePlan::Search") / 1e6, calls_to(out, "CRoutePlan::Expand"),
              inclusive(out, "CRoutePlan::SetPoint") / 1e6))
    return 0


if __name__ == "__main__":
    sys.exit(main())
