#!/usr/bin/env python3
"""velko-mkdevice through a pipe says each stage as it is done, and the voice stage, while espeak-ng
speaks, how far it is.

  progress_test.py MKDEVICE VOICE_CACHE

The sample device is written with a copy of the build's voice cache (VOICE_CACHE, filled by the
tool tests' sample device) from which some clips were taken out, so that the voice stage speaks
those again. Its standard output is a pipe, read line by line as the lines come: the lines must
come as the stages end, seconds apart (held until the builder's exit they would all come at
once), and the voice stage's progress lines must count the texts up to all of them, in order, with
the texts espeak-ng has spoken so far; its summary counts the same texts: as many spoken as the
last progress line says, the others read from the cache.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TAKEN_OUT = 30


def main():
    mkdevice, cache = sys.argv[1], sys.argv[2]
    clips = sorted(f for f in os.listdir(cache) if f.endswith(".wav")) if os.path.isdir(cache) else []
    if len(clips) < 2 * TAKEN_OUT:
        print("FAIL: the voice cache %s holds %d clips: the sample device was not written" % (cache, len(clips)))
        return 1
    with tempfile.TemporaryDirectory() as work:
        copy = os.path.join(work, "cache")
        shutil.copytree(cache, copy)
        # Every other clip of the first ones: the stage speaks some of its texts, not all.
        for name in clips[:2 * TAKEN_OUT:2]:
            os.remove(os.path.join(copy, name))
        builder = subprocess.Popen([mkdevice, "--out", os.path.join(work, "dev"), "--voice-cache", copy],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        lines, came = [], []
        for line in builder.stdout:
            came.append(time.monotonic())
            lines.append(line.rstrip("\n"))
        err = builder.stderr.read()
        code = builder.wait()
    fail = lambda why: print("FAIL: %s\n%s\n%s" % (why, "\n".join(lines), err)) or 1
    if code != 0:
        return fail("velko-mkdevice ended with %d" % code)
    # Between the first stage's line and the last the builder draws the map, writes the search
    # databases and speaks the clips taken out: seconds.
    if len(came) < 2 or came[-1] - came[0] < 1.0:
        return fail("the lines came all at once (%.3f s apart), not stage by stage" % (came[-1] - came[0]))
    progress = [tuple(map(int, m.groups())) for m in
                (re.fullmatch(r"voice: (\d+) of (\d+) texts, (\d+) of them spoken by espeak-ng", l) for l in lines)
                if m]
    summary = [tuple(map(int, m.groups())) for m in
               (re.fullmatch(r"voice: (\d+) texts \(.*\), (\d+) of them spoken by espeak-ng, (\d+) from the cache", l)
                for l in lines) if m]
    if len(summary) != 1:
        return fail("no voice summary line")
    texts, spoken, cached = summary[0]
    if spoken + cached != texts:
        return fail("the summary's %d spoken and %d from the cache are not its %d texts" % (spoken, cached, texts))
    if not 0 < spoken <= TAKEN_OUT:
        return fail("%d clips spoken with %d taken out of the cache" % (spoken, TAKEN_OUT))
    if not progress:
        return fail("no progress line of the voice stage")
    done, total, last = progress[-1]
    if done != total or last != spoken:
        return fail("the last progress line is not the whole stage with %d spoken" % spoken)
    for (a, _, sa), (b, _, sb) in zip(progress, progress[1:]):
        if not (a < b and sa < sb):
            return fail("progress does not go on: %d, %d spoken then %d, %d spoken" % (a, sa, b, sb))
    if any(t != texts for _, t, _ in progress):
        return fail("the progress lines give other totals than the summary's %d texts" % texts)
    print("velko-mkdevice progress: %d lines, %d texts spoken, %d progress lines" % (len(lines), spoken, len(progress)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
