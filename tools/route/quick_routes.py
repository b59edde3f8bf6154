#!/usr/bin/env python3
"""Checks that the route tool's routes on a device are quick ones.

An oracle of its own reads the road network files with its own reader (nothing of the engine's
code), builds the graph of links driven one way or the other (one-way links, closed links and the
junctions' turn masks respected, no turning back but at a dead end, border nodes followed into the
next sheet) and finds, with a plain
Dijkstra search, the least travel time between two points on roads, each link driven at the
default speed of its facility kind and lanes (the speeds the route's own time is reckoned with).

For a fixed set of random pairs it runs `velko-route --net --cost` and compares the route's time
with the least time: the median, the 95th percentile and the worst ratio must stay under the given
limits. For each pair it also plans the trip through the middle of the quickest route: when that
route is cheaper by the engine's own whole-trip cost (trip_cost) by more than the given share, the
direct search missed a cheaper route. It also checks the edge cases of a route's ends (the same
place as start and goal, start and goal a few metres apart on a one-way link).

usage: quick_routes.py ROUTE_TOOL DEVICE_ROOT [--pairs N] [--seed S] [--jobs J] [--report]
"""

import argparse
import concurrent.futures
import heapq
import math
import os
import random
import struct
import subprocess
import sys

# Default speeds in km/h by facility kind and lane value (the lanes doubled on a divided road).
SPEED_BY_FACILITY = {
    1: (85, 85, 85, 85),
    2: (50, 50, 50, 50),
    3: (55, 50, 45, 30),
    4: (35, 30, 25, 20),
    5: (30, 25, 20, 15),
    6: (50, 50, 50, 50),
}
Y_METRES_PER_UNIT = 0.30879


def default_speed(facility, lanes, link_type):
    n = 2 * lanes if link_type == 2 else lanes
    row = SPEED_BY_FACILITY.get(facility)
    if row is None:
        return 15
    if n >= 6:
        return row[0]
    if n >= 4:
        return row[1]
    if n >= 2:
        return row[2]
    return row[3]


class Link:
    __slots__ = ("map", "id", "a", "b", "length", "one_way", "facility", "kind", "seconds", "points")


class Network:
    """The road network files of a device, read with a reader of this script's own."""

    def __init__(self, mrdata):
        def read(name):
            with open(os.path.join(mrdata, name), "rb") as f:
                return f.read()

        manage = read("MRManage.bin")
        node_file, link_file = read("MRNode.bin"), read("MRLink.bin")
        cross_file, neighb_file, vertex_file = read("MRCross.bin"), read("MRNeighb.bin"), read("MRVertex.bin")
        (count,) = struct.unpack_from("<H", manage, 0)
        self.maps = []
        self.links = {}  # (map, link) -> Link
        self.nodes = {}  # (map, node) -> (x, y, crossing entries or None, masks, continuation)
        for m in range(count):
            rec = 488 + 116 * m
            nodes, links = struct.unpack_from("<HH", manage, rec)
            (xscale,) = struct.unpack_from("<H", manage, rec + 22)
            ox, oy = struct.unpack_from("<ii", manage, rec + 24)
            node_off, cross_off, neighb_off, _guide, link_off, vertex_off = struct.unpack_from("<6I", manage, rec + 40)
            self.maps.append((xscale, ox, oy))
            for i in range(nodes):
                x, y, ref = struct.unpack_from("<HHI", node_file, node_off + 8 * i)
                crossing = masks = continuation = None
                if ref & 0x80000000:
                    at = neighb_off + (ref & 0xFFFFFF)
                    nmap, nnode, nlink = struct.unpack_from("<HHH", neighb_file, at)
                    continuation = (nmap & 0x3FFF, nnode, nlink)
                else:
                    n = (ref >> 24) & 0x7F
                    at = cross_off + (ref & 0xFFFFFF)
                    entries = struct.unpack_from("<%dH" % n, cross_file, at + 4)
                    crossing = [e & 0x1FFF for e in entries]
                    masks = list(cross_file[at + 4 + 2 * n : at + 4 + 3 * n])
                self.nodes[(m, i)] = (ox + x, oy + y, crossing, masks, continuation)
            for i in range(links):
                at = link_off + 28 * i
                b0, _code, vcount, a, b, length, attr = struct.unpack_from("<BBHHHHH", link_file, at)
                (first_vertex,) = struct.unpack_from("<H", link_file, at + 22)
                link = Link()
                link.map, link.id, link.a, link.b, link.length = m, i, a, b, length
                link.one_way = attr & 3
                link.facility = (attr >> 5) & 7
                link.kind = (b0 >> 4) & 7
                speed = default_speed(link.facility, b0 & 15, (attr >> 2) & 7)
                link.seconds = length / (speed / 3.6)
                shape = []
                for k in range(vcount):
                    vx, vy = struct.unpack_from("<HH", vertex_file, vertex_off + 4 * (first_vertex + k))
                    shape.append((ox + vx, oy + vy))
                link.points = (a, shape, b)
                self.links[(m, i)] = link

    def point(self, m, node):
        x, y = self.nodes[(m, node)][:2]
        return (x, y)

    def polyline(self, link):
        a, shape, b = link.points
        return [self.point(link.map, a)] + shape + [self.point(link.map, b)]

    def metres(self, m, p, q):
        return math.hypot((p[0] - q[0]) * self.maps[m][0] * 1e-5, (p[1] - q[1]) * Y_METRES_PER_UNIT)

    def drivable(self, link, from_node):
        """Whether the link may be driven away from its end node from_node."""
        if link.one_way == 3 or link.facility == 7:
            return False
        if link.a == from_node and link.one_way == 2:
            return False
        if link.b == from_node and link.one_way == 1:
            return False
        return True

    def moves(self, m, link_id, node):
        """The links one may drive into after driving link_id up to its end node `node`: (map,
        link, the node it is left at)."""
        x, y, crossing, masks, continuation = self.nodes[(m, node)]
        out = []
        if continuation is not None:
            nm, nnode, nlink = continuation
            nxt = self.links.get((nm, nlink))
            if nxt is not None and self.drivable(nxt, nnode):
                out.append((nm, nlink, nxt.b if nxt.a == nnode else nxt.a))
            return out
        if link_id not in crossing:
            return out
        entry = crossing.index(link_id)
        for j, lid in enumerate(crossing):
            # Back the way one came only at a dead end: a driver turns round nowhere else.
            if len(crossing) > 1 and (j == entry or not (masks[entry] >> j) & 1):
                continue
            nxt = self.links[(m, lid)]
            if not self.drivable(nxt, node):
                continue
            out.append((m, lid, nxt.b if nxt.a == node else nxt.a))
        return out


def place(net, link):
    """A point in the middle of the link's longest segment and its share of the link's length
    from the link's first node."""
    line = net.polyline(link)
    lengths = [net.metres(link.map, line[i], line[i + 1]) for i in range(len(line) - 1)]
    total = sum(lengths) or 1.0
    k = max(range(len(lengths)), key=lambda i: lengths[i])
    p, q = line[k], line[k + 1]
    mid = ((p[0] + q[0]) // 2, (p[1] + q[1]) // 2)
    share = (sum(lengths[:k]) + net.metres(link.map, p, mid)) / total
    return mid, share


class Graph:
    """The links driven one way or the other, numbered: state 2k drives link k from its first node
    to its second, 2k + 1 back; each state's successors with the seconds of the next link."""

    def __init__(self, net):
        self.keys = sorted(net.links)
        self.index = {k: i for i, k in enumerate(self.keys)}
        self.seconds = [net.links[k].seconds for k in self.keys]
        self.next = []
        for k in self.keys:
            link = net.links[k]
            for exit_node in (link.b, link.a):
                self.next.append([self.state(net, nm, nlid, node) for nm, nlid, node in net.moves(k[0], k[1], exit_node)])

    def state(self, net, m, lid, exit_node):
        return 2 * self.index[(m, lid)] + (0 if exit_node == net.links[(m, lid)].b else 1)


def quickest(net, graph, start, start_share, goal, goal_share):
    """Least seconds from a point on link `start` (its share of the length from the first node) to
    a point on link `goal`, and the links of that route."""
    s = net.links[start]
    si, gi = graph.index[start], graph.index[goal]
    seconds, nxt = graph.seconds, graph.next
    best = math.inf
    best_state = None
    dist, prev, heap = {}, {}, []

    def push(state, t, before):
        if t < dist.get(state, math.inf):
            dist[state] = t
            prev[state] = before
            heapq.heappush(heap, (t, state))

    if net.drivable(s, s.a):
        push(2 * si, (1 - start_share) * s.seconds, None)
    if net.drivable(s, s.b):
        push(2 * si + 1, start_share * s.seconds, None)
    # Along the start's own link to the goal's point.
    if start == goal:
        if start_share <= goal_share and net.drivable(s, s.a):
            best = (goal_share - start_share) * s.seconds
        if start_share >= goal_share and net.drivable(s, s.b):
            best = min(best, (start_share - goal_share) * s.seconds)
    while heap:
        t, state = heapq.heappop(heap)
        if t > dist[state] or t >= best:
            continue
        for n in nxt[state]:
            k = n >> 1
            if k == gi:
                part = goal_share if n & 1 == 0 else 1 - goal_share
                if t + part * seconds[k] < best:
                    best = t + part * seconds[k]
                    best_state = state
            tn = t + seconds[k]
            if tn < dist.get(n, math.inf):
                dist[n] = tn
                prev[n] = state
                heapq.heappush(heap, (tn, n))
    route = []
    state = best_state
    while state is not None:
        route.append(graph.keys[state >> 1])
        state = prev[state]
    route.reverse()
    return best, route


def run_route(tool, root, start, goal, via=None):
    args = [tool, "--root", root, "--net", "--cost", "--from", "%d,%d" % start, "--to", "%d,%d" % goal]
    if via is not None:
        args += ["--via", "%d,%d" % via]
    out = subprocess.run(args, capture_output=True, text=True).stdout
    fields = {}
    for line in out.splitlines():
        if line.startswith("result="):
            for kv in line.split():
                k, v = kv.split("=", 1)
                fields[k] = v
        elif line.startswith("trip_cost="):
            fields["trip_cost"] = line.split("=", 1)[1]
    return fields


def check_edges(o, net):
    """The edge cases of a route's ends: the start's own place as the goal gets a clear refusal; a
    goal a few metres ahead on a one-way link gets that short route; a goal a few metres behind
    gets a route round the block (never back against the traffic)."""
    failures = []
    link = next(l for _k, l in sorted(net.links.items()) if l.one_way in (1, 2) and l.length >= 100
                and l.kind < 7 and l.facility != 1 and not l.points[1])
    a, b = net.point(link.map, link.a), net.point(link.map, link.b)
    if link.one_way == 2:
        a, b = b, a  # a to b is the way the traffic goes
    at = lambda share: (a[0] + round((b[0] - a[0]) * share), a[1] + round((b[1] - a[1]) * share))
    p, q = at(0.40), at(0.45)
    gap = net.metres(link.map, p, q)

    args = [o.tool, "--root", o.root, "--net", "--from", "%d,%d" % p, "--to", "%d,%d" % p]
    run = subprocess.run(args, capture_output=True, text=True)
    if run.returncode != 1 or not run.stdout.startswith("result=5 ") or "own place" not in run.stderr:
        failures.append("the start's own place as the goal: %r %r" % (run.stdout, run.stderr))

    ahead = run_route(o.tool, o.root, p, q)
    if ahead.get("result") != "0" or abs(int(ahead.get("length", -99)) - gap) > 2:
        failures.append("a goal %.0f m ahead on a one-way link: %r" % (gap, ahead))
    behind = run_route(o.tool, o.root, q, p)
    if behind.get("result") != "0" or int(behind.get("length", 0)) <= link.length:
        failures.append("a goal %.0f m behind on a one-way link of %d m: %r" % (gap, link.length, behind))
    return failures


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(math.ceil(share * len(ordered))) - 1)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("tool")
    ap.add_argument("root")
    ap.add_argument("--pairs", type=int, default=200)
    ap.add_argument("--seed", type=int, default=68)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--median", type=float, default=1.05)
    ap.add_argument("--p95", type=float, default=1.15)
    ap.add_argument("--worst", type=float, default=1.30)
    ap.add_argument("--cheaper", type=float, default=0.05)
    ap.add_argument("--report", action="store_true")
    o = ap.parse_args()

    net = Network(os.path.join(o.root, "Storage Card", "MapData", "MRData"))
    failures = check_edges(o, net)
    # Points in the middle of ordinary roads long enough that the nearest link is this one (not on
    # the expressways, whose carriageways lie a few metres apart).
    candidates = sorted(k for k, l in net.links.items() if l.length >= 80 and l.facility != 1 and l.kind != 7
                        and l.one_way != 3)
    graph = Graph(net)
    rng = random.Random(o.seed)
    pairs = []
    while len(pairs) < o.pairs:
        a, b = rng.choice(candidates), rng.choice(candidates)
        pa, sa = place(net, net.links[a])
        pb, sb = place(net, net.links[b])
        if net.metres(0, pa, pb) < 1000:
            continue
        least, route = quickest(net, graph, a, sa, b, sb)
        if math.isinf(least):
            continue
        # The middle of the quickest route: the point of an ordinary link halfway in time.
        via = None
        elapsed = 0.0
        for m, lid in route:
            link = net.links[(m, lid)]
            elapsed += link.seconds
            if elapsed >= least / 2 and link.facility != 1 and link.length >= 40 and (m, lid) not in (a, b):
                via = place(net, link)[0]
                break
        pairs.append((pa, pb, least, via))

    def plan(pair):
        pa, pb, least, via = pair
        direct = run_route(o.tool, o.root, pa, pb)
        through = run_route(o.tool, o.root, pa, pb, via) if via is not None else {}
        return direct, through

    with concurrent.futures.ThreadPoolExecutor(max_workers=o.jobs) as pool:
        results = list(pool.map(plan, pairs))

    ratios = []
    for (pa, pb, least, via), (direct, through) in zip(pairs, results):
        where = "%d,%d -> %d,%d" % (pa + pb)
        if direct.get("result") != "0":
            failures.append("%s: no route (%s)" % (where, direct.get("result")))
            continue
        ratio = int(direct["time"]) / least
        ratios.append(ratio)
        if ratio > o.worst:
            failures.append("%s: %s s against the least %.0f s (%.2fx)" % (where, direct["time"], least, ratio))
        if o.report:
            print("pair %s time=%s least=%.0f ratio=%.3f" % (where, direct["time"], least, ratio))
        if through.get("result") == "0" and "trip_cost" in through and "trip_cost" in direct:
            cost, via_cost = float(direct["trip_cost"]), float(through["trip_cost"])
            if via_cost < (1 - o.cheaper) * cost:
                failures.append("%s: through %d,%d the trip costs %.1f against %.1f" % (where, via[0], via[1], via_cost, cost))
    if ratios:
        median, p95, worst = percentile(ratios, 0.5), percentile(ratios, 0.95), max(ratios)
        print("pairs=%d median=%.3f p95=%.3f worst=%.3f" % (len(ratios), median, p95, worst))
        if median > o.median:
            failures.append("median %.3f above %.2f" % (median, o.median))
        if p95 > o.p95:
            failures.append("95th percentile %.3f above %.2f" % (p95, o.p95))
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
