#!/usr/bin/env python3
"""export_osm.py on the fixture networks, against what their builder laid out and what
velko-mrdump reads from the same files.

  export_osm_test.py EXPORT_OSM MKDEVICE MRDUMP
"""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

EXPORT, MKDEVICE, MRDUMP = sys.argv[1:4]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


def fixture(work, name):
    device = os.path.join(work, name)
    subprocess.run([MKDEVICE, "--network", "fixture:" + name, "--out", device, "--quiet"], check=True)
    return os.path.join(device, "Storage Card", "MapData", "MRData")


def export(mrdata, out):
    return subprocess.run([sys.executable, EXPORT, mrdata, out], capture_output=True, text=True)


def parse(path):
    root = ET.parse(path).getroot()
    nodes = {n.get("id"): (n.get("lon"), n.get("lat")) for n in root.iter("node")}
    ways = [([nd.get("ref") for nd in w.iter("nd")], {t.get("k"): t.get("v") for t in w.iter("tag")})
            for w in root.iter("way")]
    relations = [({m.get("role"): m.get("ref") for m in r.iter("member")}, {t.get("k"): t.get("v") for t in r.iter("tag")})
                 for r in root.iter("relation")]
    return nodes, ways, relations


def mrdump_points(mrdata):
    """Every node record's point as velko-mrdump reads it, in degrees as the export writes them."""
    listing = subprocess.run([MRDUMP, os.path.dirname(mrdata)], capture_output=True, text=True, check=True).stdout
    return {("%.7f" % (int(x) / 360000.0), "%.7f" % (int(y) / 360000.0))
            for x, y in re.findall(r"^\s*node \d+: (\d+),(\d+)", listing, re.M)}


with tempfile.TemporaryDirectory() as work:
    # tiny: one crossing of four roads (the national road, the expressway with one shape vertex,
    # the one-way street leaving it, the alley), two junctions and four dead ends; the turn from
    # the national road into the alley is banned.
    mrdata = fixture(work, "tiny")
    out = os.path.join(work, "tiny.osm")
    r = export(mrdata, out)
    check(r.returncode == 0 and r.stdout.strip() == "nodes=8 ways=6 restrictions=1", "tiny: counts " + r.stdout)
    nodes, ways, relations = parse(out)
    check(len(nodes) == 8 and len(ways) == 6, "tiny: 7 nodes and a shape vertex, 6 ways")
    points = mrdump_points(mrdata)
    check(len(points) == 7 and points <= set(nodes.values()), "tiny: every node where velko-mrdump reads it")
    by_highway = {}
    for refs, tags in ways:
        by_highway.setdefault(tags["highway"], []).append((refs, tags))
    check(sorted(by_highway) == ["motorway", "residential", "service", "trunk"], "tiny: road classes %s" % sorted(by_highway))
    check([t.get("oneway") for _, t in by_highway["residential"]] == ["yes"]
          and all("oneway" not in t for _, t in ways if t["highway"] != "residential"), "tiny: the one-way street alone")
    check(len(by_highway["motorway"]) == 3 and sorted(len(r) for r, _ in by_highway["motorway"]) == [2, 2, 3],
          "tiny: the expressway's shape vertex in its way")
    crossing = by_highway["trunk"][0][0][0]
    check(all(refs[0] == crossing for refs, t in ways if t["highway"] in ("trunk", "residential", "service")),
          "tiny: the national road, the street and the alley start at the crossing")
    ids = {tags["highway"]: str(i + 1) for i, (refs, tags) in enumerate(ways)}
    check(relations == [({"from": ids["trunk"], "via": crossing, "to": ids["service"]},
                         {"type": "restriction", "restriction": "no_straight_on"})],
          "tiny: the one banned turn, national road to alley at the crossing: %s" % relations)

    # border: a national road crossing the border between two sheets is cut there into two links,
    # whose pass-through nodes become one node that both ways share.
    mrdata = fixture(work, "border")
    out = os.path.join(work, "border.osm")
    r = export(mrdata, out)
    check(r.returncode == 0, "border: export " + r.stderr)
    nodes, ways, relations = parse(out)
    check(len(ways) == 6 and len(nodes) == 7 and not relations, "border: 6 ways over 7 nodes")
    check(set(nodes.values()) == mrdump_points(mrdata), "border: the node points velko-mrdump reads")
    at_border = [i for i, (lon, lat) in nodes.items() if lon == "%.7f" % (45792000 / 360000.0)]
    check(len(at_border) == 1 and sum(at_border[0] in refs for refs, _ in ways) == 2,
          "border: one node on the sheet border, shared by the road's two pieces")

    # A link file cut short: a message naming it, exit 1, and no output left behind.
    link = os.path.join(mrdata, "MRLink.bin")
    with open(link, "r+b") as f:
        f.truncate(os.path.getsize(link) - 10)
    out = os.path.join(work, "short.osm")
    r = export(mrdata, out)
    check(r.returncode == 1 and "MRLink.bin" in r.stderr and "Traceback" not in r.stderr,
          "short link file: exit %d, %s" % (r.returncode, r.stderr.strip()))
    check(not os.path.exists(out) and not os.path.exists(out + ".tmp"), "short link file: no output")

print("export_osm: %s" % ("%d failures" % len(failures) if failures else "all checks passed"))
sys.exit(1 if failures else 0)
