#!/usr/bin/env python3
"""Finds include circles among the program's own files.

Reads every `#include "..."` line of the .h, .cpp and .inl files under the given folder (app/ by
default) and builds a graph whose nodes are the program's classes: a header and its source (and
its .inl) are one node, named by their path without the extension. An include names its target
from the source root ("app/drive/FixWork.h") or beside the including file ("MainViewFixture.h");
includes of anything outside the folder are left out. The strongly connected components of more
than one node are the circles: each is printed with the include lines that close it, and the exit
status is 1. No circle: exit status 0.

    include_cycles.py [--root SOURCE_ROOT] [FOLDER]

FOLDER is relative to SOURCE_ROOT (default: the folder two levels above this script, that is the
project's root) and defaults to "app".
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
EXTENSIONS = (".h", ".cpp", ".inl")


def node_of(path):
    """The class a file belongs to: its path without the extension."""
    return os.path.splitext(path)[0]


def read_graph(root, folder):
    """Returns {node: {target node: [(file, line number, include text)]}} for the folder's files."""
    files = []
    for dirpath, dirnames, filenames in os.walk(os.path.join(root, folder)):
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(EXTENSIONS):
                files.append(os.path.relpath(os.path.join(dirpath, name), root))
    known = set(files)
    graph = {node_of(f): {} for f in files}
    for f in files:
        with open(os.path.join(root, f), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                name = match.group(1)
                beside = os.path.normpath(os.path.join(os.path.dirname(f), name))
                target = beside if beside in known else os.path.normpath(name)
                if target not in known:
                    continue
                source, dest = node_of(f), node_of(target)
                if source != dest:
                    graph[source].setdefault(dest, []).append((f, number, name))
    return graph


def strongly_connected(graph):
    """Tarjan's algorithm, iterative: the components, each a sorted list of nodes."""
    index, low, on_stack, stack, result = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for nxt in successors:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter
                    counter += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph[nxt]))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                result.append(sorted(component))
    return result


def main():
    parser = argparse.ArgumentParser(description="Finds include circles among a folder's files.")
    parser.add_argument("--root", default=os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..")))
    parser.add_argument("folder", nargs="?", default="app")
    args = parser.parse_args()
    if not os.path.isdir(os.path.join(args.root, args.folder)):
        print(f"include_cycles: {os.path.join(args.root, args.folder)} is not a folder", file=sys.stderr)
        return 2
    graph = read_graph(args.root, args.folder)
    circles = [c for c in strongly_connected(graph) if len(c) > 1]
    for circle in circles:
        members = set(circle)
        print(f"include circle of {len(circle)} classes:")
        for node in circle:
            for dest in sorted(graph[node]):
                if dest in members:
                    for f, number, name in graph[node][dest]:
                        print(f"  {f}:{number}: #include \"{name}\"")
    if circles:
        print(f"{len(circles)} include circle(s) among {args.folder}/'s files")
        return 1
    print(f"no include circle among the {len(graph)} classes of {args.folder}/")
    return 0


if __name__ == "__main__":
    sys.exit(main())
