#!/usr/bin/env python3
"""Times velko-route against Routino's router on the same small road network, as whole processes.

  compare.py [--build DIR] [--runs N] [--work DIR]

The network is the device fixture "centre" (the sample region's roads around the program's default
position, some 1,900 links), written by BUILD/bin/velko-mkdevice (BUILD default build/release),
exported as OSM XML by export_osm.py beside this script and prepared for Routino by planetsplitter.
Both programs then plan the same pairs of points over it, turn about (velko-route, router, velko-
route, ...), N rounds (default 20) after one round not counted: `velko-route --net` on the device,
`router --profile=motorcar --quickest --output-text-all --output-stdout` on Routino's files, each
printing its whole route to a null output. Each run is timed from its start to its exit (wall
clock) and charged the processor time the kernel accounts to it. (counts.py beside this script
counts the same runs' instructions and system calls.)

Prints a Markdown table: each program's median and minimum wall and processor time per run, and
the median of the ratio velko-route / router over the pairs run back to back. Without Routino
(planetsplitter and router or routino-router on the PATH) it says so and exits 0. The run asks for
a raised priority (nice -5) and says whether it got it.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
# Pairs of points as fractions of the network's box (west to east, south to north): the diagonals,
# across the middle both ways, and two shorter trips.
PAIRS = [((0.1, 0.1), (0.9, 0.9)), ((0.1, 0.9), (0.9, 0.1)), ((0.05, 0.5), (0.95, 0.5)),
         ((0.5, 0.05), (0.5, 0.95)), ((0.3, 0.3), (0.7, 0.6)), ((0.6, 0.8), (0.4, 0.2))]


def routino():
    split = shutil.which("planetsplitter")
    router = shutil.which("routino-router") or shutil.which("router")
    return (split, router) if split and router else (None, None)


def run_timed(argv):
    """(wall seconds, processor seconds, exit code) of one run, its output thrown away."""
    with open(os.devnull, "wb") as null:
        begin = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1),
                                           (os.POSIX_SPAWN_DUP2, null.fileno(), 2)])
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - begin
    code = os.waitstatus_to_exitcode(status)
    return wall, usage.ru_utime + usage.ru_stime, code


def network_points(osm):
    """The exported nodes that ways use, as (x, y) network units."""
    root = ET.parse(osm).getroot()
    used = {nd.get("ref") for way in root.iter("way") for nd in way.iter("nd")}
    points = []
    for node in root.iter("node"):
        if node.get("id") in used:
            points.append((round(float(node.get("lon")) * 360000), round(float(node.get("lat")) * 360000)))
    return points


def nearest(points, x, y):
    return min(points, key=lambda p: (p[0] - x) ** 2 + (p[1] - y) ** 2)


def degrees(units):
    return "%.7f" % (units / 360000.0)


def median_ms(values):
    return "%.2f ms" % (statistics.median(values) * 1000)


def min_ms(values):
    return "%.2f ms" % (min(values) * 1000)


def missing(build):
    """Why the run cannot be made, printed, with the exit code it ends with; None when it can."""
    if not routino()[0]:
        print("routino is not installed (planetsplitter, router; Debian: apt-get install routino): "
              "the side-by-side run is skipped")
        return 0
    if not all(os.access(os.path.join(build, "bin", p), os.X_OK) for p in ("velko-mkdevice", "velko-route")):
        print("no velko-mkdevice and velko-route in %s/bin: build them first (make build-release)" % build,
              file=sys.stderr)
        return 2
    return None


def prepare(build, work):
    """The network written, exported and prepared for Routino under WORK, and the pairs both programs
    plan: (commands, links), commands a list of (velko-route argv, router argv)."""
    split, router = routino()
    mkdevice, route = os.path.join(build, "bin", "velko-mkdevice"), os.path.join(build, "bin", "velko-route")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "routino"))
    device, osm = os.path.join(work, "device"), os.path.join(work, "centre.osm")
    subprocess.run([mkdevice, "--network", "fixture:centre", "--out", device, "--quiet"], check=True)
    exported = subprocess.run([sys.executable, os.path.join(HERE, "export_osm.py"),
                               os.path.join(device, "Storage Card", "MapData", "MRData"), osm],
                              check=True, capture_output=True, text=True).stdout.strip()
    links = dict(kv.split("=") for kv in exported.split())["ways"]
    with open(os.path.join(work, "planetsplitter.txt"), "w") as log:
        subprocess.run([split, "--dir=" + os.path.join(work, "routino"), osm], check=True, stdout=log,
                       stderr=subprocess.STDOUT)

    points = network_points(osm)
    west, east = min(p[0] for p in points), max(p[0] for p in points)
    south, north = min(p[1] for p in points), max(p[1] for p in points)
    commands = []
    for (fx, fy), (tx, ty) in PAIRS:
        a = nearest(points, west + fx * (east - west), south + fy * (north - south))
        b = nearest(points, west + tx * (east - west), south + ty * (north - south))
        ours = [route, "--root", device, "--net", "--from", "%d,%d" % a, "--to", "%d,%d" % b]
        theirs = [router, "--dir=" + os.path.join(work, "routino"), "--profile=motorcar", "--quickest",
                  "--lon1=" + degrees(a[0]), "--lat1=" + degrees(a[1]), "--lon2=" + degrees(b[0]),
                  "--lat2=" + degrees(b[1]), "--output-text-all", "--output-stdout"]
        # Only pairs that both plan count.
        if run_timed(ours)[2] == 0 and run_timed(theirs)[2] == 0:
            commands.append((ours, theirs))
        else:
            print("pair %s -> %s: not planned by both, left out" % (a, b), file=sys.stderr)
    return commands, links


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--work", default="")
    o = parser.parse_args()
    build = os.path.abspath(o.build)
    code = missing(build)
    if code is not None:
        return code
    commands, links = prepare(build, os.path.abspath(o.work or os.path.join(build, "bench-results", "router")))
    if not commands:
        print("no pair of points was planned by both programs", file=sys.stderr)
        return 1

    try:
        os.setpriority(os.PRIO_PROCESS, 0, -5)
        priority = "at nice -5"
    except OSError:
        priority = "at normal priority (nice -5 not permitted)"
    ours_wall, ours_cpu, theirs_wall, theirs_cpu, ratios = [], [], [], [], []
    for rnd in range(o.runs + 1):
        for ours, theirs in commands:
            a = run_timed(ours)
            b = run_timed(theirs)
            if rnd == 0:
                continue
            ours_wall.append(a[0])
            ours_cpu.append(a[1])
            theirs_wall.append(b[0])
            theirs_cpu.append(b[1])
            ratios.append(a[0] / b[0])
    runs = len(ours_wall)
    print("%d pairs x %d rounds, %s; network: fixture centre, %s links" % (len(commands), o.runs, priority, links))
    print("| program (whole process) | network | runs | wall median | wall min | cpu median | cpu min |")
    print("|---|---|---|---|---|---|---|")
    for name, wall, cpu in (("velko-route --net", ours_wall, ours_cpu), ("Routino router", theirs_wall, theirs_cpu)):
        print("| %s | centre, %s links | %d | %s | %s | %s | %s |"
              % (name, links, runs, median_ms(wall), min_ms(wall), median_ms(cpu), min_ms(cpu)))
    print("velko-route / router, wall, pair by pair: median %.2f" % statistics.median(ratios))
    return 0


if __name__ == "__main__":
    sys.exit(main())
