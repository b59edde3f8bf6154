#!/usr/bin/env python3
"""Writes a device's road network ("MRData") as OSM XML, for other route planners to load.

  export_osm.py MRDATA OUT.osm

MRDATA is the network's folder (a device's "Storage Card/MapData/MRData"). The files are read here
directly, record by record, not through the project's readers: MRManage.bin for the maps, then
each map's nodes, links, shape vertices, junctions and boundary nodes. Each link becomes a way
from its start node through its shape vertices to its end node; a pass-through node and the node
of the neighbouring map where its road continues become one OSM node; every turn a junction's
masks forbid between two roads that can be driven into and out of it becomes a turn
restriction. Links marked as never routed are left out. Coordinates are 1/100 arc-second:
longitude x / 360000, latitude y / 360000. Prints a line with the counts; exit 1 with a message
on a file that is missing, short or inconsistent.
"""
import os
import struct
import sys

MANAGE_HEADER = 488
MAP_RECORD = 116
NODE = 8
LINK = 28
VERTEX = 4
EXNODE = 6

# Road kind (link byte 0, bits 4-6) to OSM highway: 0-1 expressways, 2-4 the national and
# provincial roads and a town's main roads, 5-6 streets, 7 alleys.
HIGHWAY = ["motorway", "motorway", "trunk", "primary", "secondary", "tertiary", "residential", "service"]
LINK_TYPE_RAMP = 4
FACILITY_NEVER_ROUTED = 7


class BadNetwork(Exception):
    pass


class Files:
    """The network's files, read whole, with bounds-checked record reads."""

    def __init__(self, folder):
        self.folder = folder
        self.data = {}

    def read(self, name, offset, size):
        if name not in self.data:
            path = os.path.join(self.folder, name)
            try:
                with open(path, "rb") as f:
                    self.data[name] = f.read()
            except OSError as e:
                raise BadNetwork("%s: %s" % (path, e.strerror))
        data = self.data[name]
        if offset < 0 or size < 0 or offset + size > len(data):
            raise BadNetwork("%s: %d bytes at %d lie beyond its %d bytes" % (name, size, offset, len(data)))
        return data[offset:offset + size]

    def size(self, name):
        self.read(name, 0, 0)
        return len(self.data[name])


class MapRecord:
    def __init__(self, raw):
        (self.nodes, self.links) = struct.unpack_from("<HH", raw, 0)
        (self.west, self.south) = struct.unpack_from("<ii", raw, 24)
        (self.node_at, self.cross_at, self.exnode_at, _, self.link_at, self.vertex_at) = \
            struct.unpack_from("<6I", raw, 40)


class Union:
    """Disjoint sets of (map, node) keys: a pass-through node and its continuation."""

    def __init__(self):
        self.parent = {}

    def find(self, key):
        self.parent.setdefault(key, key)
        root = key
        while self.parent[root] != root:
            root = self.parent[root]
        while self.parent[key] != root:
            self.parent[key], key = root, self.parent[key]
        return root

    def join(self, a, b):
        ra, rb = self.find(a), self.find(b)
        if ra != rb:
            self.parent[max(ra, rb)] = min(ra, rb)


def read_network(folder):
    """The network as (points, ways, bans): points {(map, node): (x, y)}, ways a list of dicts
    (map, link, start, end, shape, oneway, highway, roundabout) and bans a list of
    (from way index, via key, to way index)."""
    files = Files(folder)
    (count,) = struct.unpack("<H", files.read("MRManage.bin", 0, 2))
    if count < 1:
        raise BadNetwork("MRManage.bin: no maps")
    maps = [MapRecord(files.read("MRManage.bin", MANAGE_HEADER + MAP_RECORD * m, MAP_RECORD)) for m in range(count)]
    exnode_end = [maps[m + 1].exnode_at if m + 1 < count else files.size("MRNeighb.bin") for m in range(count)]
    same = Union()
    points, ways, junctions = {}, [], []
    way_of = {}
    for m, rec in enumerate(maps):
        for n in range(rec.nodes):
            x, y, ref = struct.unpack("<HHI", files.read("MRNode.bin", rec.node_at + NODE * n, NODE))
            points[(m, n)] = (rec.west + x, rec.south + y)
            if ref & 0x80000000:
                at = rec.exnode_at + (ref & 0xFFFFFF)
                if at + EXNODE > exnode_end[m]:
                    raise BadNetwork("map %d node %d: its boundary record lies outside the map's block" % (m, n))
                other_map, other_node, _ = struct.unpack("<HHH", files.read("MRNeighb.bin", at, EXNODE))
                other_map &= 0x3FFF
                if other_map >= count or other_node >= maps[other_map].nodes:
                    raise BadNetwork("map %d node %d continues at map %d node %d, which does not exist"
                                     % (m, n, other_map, other_node))
                same.join((m, n), (other_map, other_node))
            else:
                links = (ref >> 24) & 0x7F
                if links:
                    junctions.append((m, n, rec.cross_at + (ref & 0xFFFFFF), links))
        for k in range(rec.links):
            raw = files.read("MRLink.bin", rec.link_at + LINK * k, LINK)
            byte0, _, vertices, start, end, _, attributes = struct.unpack_from("<BBHHHHH", raw, 0)
            (first_vertex,) = struct.unpack_from("<H", raw, 22)
            if start >= rec.nodes or end >= rec.nodes:
                raise BadNetwork("map %d link %d: end node beyond the map's %d nodes" % (m, k, rec.nodes))
            if (attributes >> 5) & 7 == FACILITY_NEVER_ROUTED or attributes & 3 == 3:
                continue
            shape = []
            for v in range(vertices):
                vx, vy = struct.unpack("<HH", files.read("MRVertex.bin", rec.vertex_at + VERTEX * (first_vertex + v), VERTEX))
                shape.append((rec.west + vx, rec.south + vy))
            kind = (byte0 >> 4) & 7
            highway = HIGHWAY[kind]
            if (attributes >> 2) & 7 == LINK_TYPE_RAMP and highway == "motorway":
                highway = "motorway_link"
            way_of[(m, k)] = len(ways)
            ways.append({"map": m, "link": k, "start": (m, start), "end": (m, end), "shape": shape,
                         "oneway": attributes & 3, "highway": highway, "roundabout": bool(byte0 & 0x80)})
    bans = []
    for m, n, at, links in junctions:
        raw = files.read("MRCross.bin", at, (links + 2) * 3)
        entries = [struct.unpack_from("<H", raw, 4 + 2 * i)[0] & 0x1FFF for i in range(links)]
        masks = raw[4 + 2 * links:4 + 3 * links]
        for i, a in enumerate(entries):
            for j, b in enumerate(entries):
                if i == j or masks[i] >> j & 1 or (m, a) not in way_of or (m, b) not in way_of:
                    continue
                into, out = ways[way_of[(m, a)]], ways[way_of[(m, b)]]
                if enters(into, (m, n)) and leaves(out, (m, n)):
                    bans.append((way_of[(m, a)], (m, n), way_of[(m, b)]))
    return points, ways, bans, same


def enters(way, node):
    """Whether the way can be driven into the node."""
    return (way["end"] == node and way["oneway"] != 2) or (way["start"] == node and way["oneway"] != 1)


def leaves(way, node):
    return (way["start"] == node and way["oneway"] != 2) or (way["end"] == node and way["oneway"] != 1)


def degrees(units):
    return "%.7f" % (units / 360000.0)


def write_osm(points, ways, bans, same, out):
    ids = {}
    next_id = [1]

    def node_id(key):
        root = same.find(key)
        if root not in ids:
            ids[root] = next_id[0]
            next_id[0] += 1
        return ids[root]

    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<osm version="0.6" generator="velko export_osm">']
    body, used = [], {}
    for w, way in enumerate(ways):
        refs = [node_id(way["start"])]
        used[refs[0]] = points[same.find(way["start"])]
        for p in way["shape"]:
            refs.append(next_id[0])
            used[next_id[0]] = p
            next_id[0] += 1
        refs.append(node_id(way["end"]))
        used[refs[-1]] = points[same.find(way["end"])]
        body.append('  <way id="%d" version="1">' % (w + 1))
        body += ['    <nd ref="%d"/>' % r for r in refs]
        body.append('    <tag k="highway" v="%s"/>' % way["highway"])
        if way["oneway"] == 1:
            body.append('    <tag k="oneway" v="yes"/>')
        elif way["oneway"] == 2:
            body.append('    <tag k="oneway" v="-1"/>')
        if way["roundabout"]:
            body.append('    <tag k="junction" v="roundabout"/>')
        body.append("  </way>")
    for r, (into, via, onto) in enumerate(bans):
        body.append('  <relation id="%d" version="1">' % (r + 1))
        body.append('    <member type="way" ref="%d" role="from"/>' % (into + 1))
        body.append('    <member type="node" ref="%d" role="via"/>' % node_id(via))
        body.append('    <member type="way" ref="%d" role="to"/>' % (onto + 1))
        body.append('    <tag k="type" v="restriction"/>')
        body.append('    <tag k="restriction" v="no_straight_on"/>')
        body.append("  </relation>")
    for i in sorted(used):
        x, y = used[i]
        lines.append('  <node id="%d" version="1" lat="%s" lon="%s"/>' % (i, degrees(y), degrees(x)))
    lines += body
    lines.append("</osm>")
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, out)
    return len(used), len(ways), len(bans)


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    try:
        points, ways, bans, same = read_network(argv[1])
    except (BadNetwork, struct.error) as e:
        print("export_osm: %s" % e, file=sys.stderr)
        return 1
    nodes, ways, bans = write_osm(points, ways, bans, same, argv[2])
    print("nodes=%d ways=%d restrictions=%d" % (nodes, ways, bans))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
