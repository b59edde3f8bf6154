#!/usr/bin/env python3
"""The README's and docs/'s links lead somewhere: every relative link of README.md and docs/*.md names
a file of the checkout, every #anchor a heading of the file it points into (anchors made as GitHub
makes them from a heading), and every page under docs/ is linked from the README, so none is out of
a newcomer's reach. Links inside code (fenced blocks, `spans`) are not links.
    docs_links_test.py TOP
"""
import os
import re
import sys

top = os.path.abspath(sys.argv[1])
failures = []

LINK = re.compile(r"!?\[((?:[^\[\]]|\[[^\]]*\])*)\]\(([^()\s]+)\)")


def prose(path):
    """The file's text outside fenced code blocks (a block's lines left empty, so that lines keep
    their numbers), with code spans blanked: a link's text may run over lines."""
    fenced = False
    lines = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("```"):
                fenced = not fenced
                line = ""
            lines.append("" if fenced else re.sub(r"`[^`]*`", "``", line.rstrip("\n")))
    return "\n".join(lines)


def slug(heading):
    """GitHub's anchor of a heading: its text without markup, lower case, every character but
    letters, digits, '_', '-' and spaces dropped, spaces as '-'."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading)  # a link shows its text
    text = text.replace("`", "").replace("*", "").strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


anchors_of = {}


def anchors(path):
    if path not in anchors_of:
        seen = {}
        found = set()
        fenced = False
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.startswith("```"):
                    fenced = not fenced
                    continue
                m = re.match(r"#{1,6} (.*)", line) if not fenced else None
                if m:
                    base = slug(m.group(1))
                    n = seen.get(base, 0)
                    seen[base] = n + 1
                    found.add(base if n == 0 else "%s-%d" % (base, n))
        anchors_of[path] = found
    return anchors_of[path]


pages = [os.path.join(top, "README.md")]
docs = os.path.join(top, "docs")
pages += sorted(os.path.join(docs, n) for n in os.listdir(docs) if n.endswith(".md"))
linked_from_readme = set()
links = 0
for page in pages:
    name = os.path.relpath(page, top)
    text = prose(page)
    for m in LINK.finditer(text):
        number = text.count("\n", 0, m.start()) + 1
        target = m.group(2)
        if re.match(r"[a-z][a-z0-9+.-]*:", target):  # https:, mailto: and the like
            continue
        links += 1
        where = "%s:%d: %s" % (name, number, m.group(0).replace("\n", " "))
        path, _, anchor = target.partition("#")
        file = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
        if not os.path.exists(file):
            failures.append("%s: no file %s" % (where, os.path.relpath(file, top)))
            continue
        if page == pages[0]:
            linked_from_readme.add(file)
        if anchor:
            if not file.endswith(".md"):
                failures.append("%s: an anchor into %s, which has no headings" % (where, path))
            elif anchor not in anchors(file):
                failures.append("%s: %s has no heading whose anchor is #%s" % (where, os.path.relpath(file, top), anchor))
for page in pages[1:]:
    if page not in linked_from_readme:
        failures.append("%s: the README links no such page" % os.path.relpath(page, top))

for failure in failures:
    print("FAIL: " + failure)
if failures:
    sys.exit(1)
if links == 0:
    print("FAIL: no links found in README.md and docs/")
    sys.exit(1)
print("every one of the %d links of README.md and docs/*.md leads to its file and heading" % links)
