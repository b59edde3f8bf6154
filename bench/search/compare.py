#!/usr/bin/env python3
"""Times velko-search's word search against sqlite3 with an FTS5 trigram index over the same names, as
whole processes, on the national-scale name database.

  compare.py [--build DIR] [--runs N] [--work DIR] [--cpu N] [--instructions]

The names are those of the national name database that bench_search writes (about 1,000,000 seeded
names, in $VELKO_BENCH_SEARCH, default "velko_bench_search" under the system's temporary folder):
BUILD/bench/search/bench_search (BUILD default build/release) is run first, which writes it when it is
not there or was written by another generator. Every record's name goes into an SQLite database under
WORK (default BUILD/bench-results/search), a table of FTS5 with the trigram tokenizer, made again when
the name database changes.

Four sets of queries: rare words, words of three and four syllables cut from names picked at random
(the start, the middle and the end of a name), each at least three characters, so that both indexes
answer it; common ones, the two words of kind of three syllables that end names, 아파트 and 주유소, each
held by about 50,000 of them (the trigram index cannot look up a word of two); queries with a word of
one syllable: ten of the rare words each followed by a syllable of the names picked at random (such
as "다남한 원"), and five syllables alone; and words that match nothing: a syllable that no name holds,
alone and after a rare word (which the query still finds), and a word of three syllables that no name
holds. For each, `velko-search --root ROOT --data \\ name QUERY --expand` prints its hits (at most
100), and sqlite3 `-readonly DB` finds the same number of names holding a word of the query (COUNT: the
hits velko-search printed; 100 when it printed none): where every word has three characters or more,
through the trigram index, `SELECT rowid, name FROM names WHERE names MATCH '"W1" OR "W2"' LIMIT COUNT`;
where a word is shorter, which the trigram index cannot look up (it finds nothing for it), by reading
the names in order, `SELECT rowid, name FROM names WHERE instr(name, 'W1') > 0 OR instr(name, 'W2') > 0
LIMIT COUNT` (every name when fewer than COUNT hold one). The two take turns, N rounds (default 10)
after one round not counted. Each run is timed from its start to its exit (wall clock) and charged the
processor time the kernel accounts to it.

Before timing, every query's hits are held to the word search's rules worked out here over all the
names, by characters (each name decoded from code page 949): a name holds a word when the word's
characters stand in it one after the other; it scores by the words it holds (all three 1; the first
two 2; the first and the third 3; the last two 4; the first alone 5; the second alone 6; the third
alone 7); the hits are the first 100 names in the order of score, equal scores in record order. A
query whose hits differ is named, and the run ends with exit 1; so is one whose sqlite3 command, run
as it is timed, gives another number of rows than velko-search's hits, or a row holding none of the
query's words.

Prints a Markdown table: for each set of queries each program's median and minimum wall and processor
time per run, and the median of the ratio velko-search / sqlite3 over the queries run back to back.
--cpu N runs everything on processor N alone (the runs of both programs then take turns on the same
one). --instructions adds the instructions callgrind counts for each program (whole process) on the
first rare word, the first query with a syllable, the syllable that matches nothing, and 아파트 and 주유소
(needs valgrind): unlike times, they do not depend on the machine's load. Without the sqlite3 program (Debian: apt-get install sqlite3) it says so and exits 0. The run asks
for a raised priority (nice -5) and says whether it got it.
"""
import argparse
import os
import random
import shutil
import sqlite3
import statistics
import struct
import subprocess
import sys
import tempfile
import time

QUERIES = 30
PICK_SEED = 11
COMMON = ("아파트", "주유소")
WITH_SYLLABLE = 10  # rare words each followed by a syllable
SYLLABLES_ALONE = 5
# Syllables that the seeded names are not made of: the first one no name holds matches nothing.
ABSENT = ("퓨", "뀨", "쀼", "퓽", "쮸")
HITS = 100
SCORES = {(True, True, True): 1, (True, True, False): 2, (True, False, True): 3, (False, True, True): 4,
          (True, False, False): 5, (False, True, False): 6, (False, False, True): 7}


def run_timed(argv):
    """(wall seconds, processor seconds, exit code, standard output) of one run."""
    begin = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                       (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - begin
    return wall, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)


def national_root(build):
    """The folder of the national name database: bench_search writes it when it is not there, or not
    as this build's generator writes it (it keeps the stamp of the generator beside it)."""
    root = os.environ.get("VELKO_BENCH_SEARCH") or os.path.join(tempfile.gettempdir(), "velko_bench_search")
    bench = os.path.join(build, "bench", "search", "bench_search")
    run = subprocess.run([bench, "--benchmark_filter=ExpandedSearch"], stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    # What it says of the data set it writes (or why it failed), not the benchmark's own lines.
    said = [line for line in run.stderr.splitlines()
            if "writ" in line or "cannot" in line or run.returncode != 0]
    if said:
        print("\n".join(said), file=sys.stderr)
    if run.returncode != 0:
        raise SystemExit("compare.py: %s failed (exit %d)" % (bench, run.returncode))
    return root


def read_names(path):
    """The names of the name database's records, in record order (code page 949, 20 bytes each)."""
    with open(path, "rb") as f:
        data = f.read()
    base, end = struct.unpack_from("<I", data, 68)[0], struct.unpack_from("<I", data, 76)[0]
    if end < base or end > len(data):
        raise SystemExit("compare.py: %s: the record area lies outside the file" % path)
    names = []
    for at in range(base, end - 39, 40):
        raw = data[at:at + 20].split(b"\0", 1)[0]
        names.append(raw.decode("cp949", errors="replace"))
    return names


def sqlite_database(names_path, work):
    """The FTS5 trigram table of the names under WORK, made again when the name database changed."""
    os.makedirs(work, exist_ok=True)
    path = os.path.join(work, "names.sqlite")
    stat = os.stat(names_path)
    stamp = "%d %d" % (stat.st_size, stat.st_mtime_ns)
    stamp_path = path + ".from"
    if os.path.exists(path) and os.path.exists(stamp_path) and open(stamp_path).read() == stamp:
        return path
    if os.path.exists(path):
        os.remove(path)
    names = read_names(names_path)
    con = sqlite3.connect(path)
    con.execute("CREATE VIRTUAL TABLE names USING fts5(name, tokenize='trigram')")
    con.executemany("INSERT INTO names(rowid, name) VALUES (?, ?)", ((i + 1, n) for i, n in enumerate(names)))
    con.commit()
    con.execute("INSERT INTO names(names) VALUES ('optimize')")
    con.commit()
    con.close()
    with open(stamp_path, "w") as f:
        f.write(stamp)
    return path


def pick_words(names):
    """Words of three and four syllables from names picked at random: a name's start, middle or end."""
    rng = random.Random(PICK_SEED)
    words = []
    while len(words) < QUERIES:
        name = names[rng.randrange(len(names))]
        if len(name) < 4 or not all("\uac00" <= c <= "\ud7a3" for c in name):
            continue
        length = min(len(name), 3 + rng.randrange(2))
        start = rng.choice((0, (len(name) - length) // 2, len(name) - length))
        words.append(name[start:start + length])
    return words


def syllables_of(names):
    """The Hangul syllables the names are made of, in code order."""
    return sorted(c for c in set("".join(names)) if "\uac00" <= c <= "\ud7a3")


def syllable_queries(words, pool):
    """Rare words each followed by a syllable picked at random, then syllables alone."""
    rng = random.Random(PICK_SEED + 1)
    queries = ["%s %s" % (word, rng.choice(pool)) for word in words[:WITH_SYLLABLE]]
    return queries + [rng.choice(pool) for _ in range(SYLLABLES_ALONE)]


def nothing_queries(names, words, pool):
    """A syllable no name holds, alone and after a rare word, and a word of three syllables of the
    names that no name holds."""
    held = set(pool)
    absent = next((c for c in ABSENT if c not in held), None)
    if absent is None:
        raise SystemExit("compare.py: every syllable of %s is in some name" % " ".join(ABSENT))
    rng = random.Random(PICK_SEED + 2)
    while True:
        word = "".join(rng.choice(pool) for _ in range(3))
        if not any(word in name for name in names):
            break
    return [absent, "%s %s" % (words[0], absent), word]


def query_words(query):
    """The query's first three words (blanks, tabs, CR, LF and '|' separate them); absent ones empty."""
    words = query.replace("|", " ").split()[:3]
    return words + [""] * (3 - len(words))


def expected_hits(names, query):
    """The names the word search keeps for the query, best first, worked out by characters."""
    words = query_words(query)
    holders = [set(i for i, name in enumerate(names) if word in name) if word else set() for word in words]
    scored = []
    for i in sorted(holders[0] | holders[1] | holders[2]):
        scored.append((SCORES[tuple(i in h for h in holders)], i))
    scored.sort()
    return [names[i] for _, i in scored[:HITS]]


def sqlite_query(words, limit):
    """The SQL that finds up to LIMIT names holding any of the words: through the trigram index where
    every word has three characters or more (the index finds nothing shorter), else by reading every
    name with instr, the work a search for a shorter word takes."""
    if all(len(w) >= 3 for w in words):
        match = " OR ".join('"%s"' % w for w in words)
        return "SELECT rowid, name FROM names WHERE names MATCH '%s' LIMIT %d" % (match, limit)
    return "SELECT rowid, name FROM names WHERE %s LIMIT %d" % (
        " OR ".join("instr(name, '%s') > 0" % w for w in words), limit)


def listed_names(stdout):
    """The names of velko-search's hit lines, in order."""
    out = []
    for line in stdout.splitlines():
        if line.startswith("hit="):
            name = line.split(" name=", 1)[1].split(" region=", 1)[0]
            out.append(name.strip('"'))
    return out


def median_ms(values):
    return "%.2f ms" % (statistics.median(values) * 1000)


def min_ms(values):
    return "%.2f ms" % (min(values) * 1000)


def instructions(argv):
    """The instructions callgrind counts for a whole run of argv."""
    out = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + argv,
                         capture_output=True, text=True)
    for line in out.stderr.splitlines():
        if "Collected :" in line:
            return int(line.split("Collected :")[1].split()[0])
    raise SystemExit("compare.py: callgrind counted nothing for %s: %s" % (argv, out.stderr.strip()))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--work", default="")
    parser.add_argument("--cpu", type=int, default=-1)
    parser.add_argument("--instructions", action="store_true")
    o = parser.parse_args()
    build = os.path.abspath(o.build)
    sqlite = shutil.which("sqlite3")
    if not sqlite:
        print("sqlite3 is not installed (Debian: apt-get install sqlite3): the side-by-side name search "
              "is skipped")
        return 0
    search = os.path.join(build, "bin", "velko-search")
    if not os.access(search, os.X_OK):
        print("no velko-search in %s/bin: build it first (make build-release)" % build, file=sys.stderr)
        return 2
    if o.instructions and not shutil.which("valgrind"):
        print("--instructions needs valgrind (Debian: apt-get install valgrind)", file=sys.stderr)
        return 2
    root = national_root(build)
    names_path = os.path.join(root, "SearchDB", "nVelko.db")
    db = sqlite_database(names_path, os.path.abspath(o.work or os.path.join(build, "bench-results", "search")))
    names = read_names(names_path)
    rare = pick_words(names)
    pool = syllables_of(names)
    sets = (("rare", rare), ("common", list(COMMON)), ("one syllable", syllable_queries(rare, pool)),
            ("matching nothing", nothing_queries(names, rare, pool)))
    commands = {}
    for kind, queries in sets:
        commands[kind] = []
        for query in queries:
            ours = [search, "--root", root, "--data", "\\", "name", query, "--expand"]
            listed = subprocess.run(ours, capture_output=True, text=True)
            if not listed.stdout.startswith("query="):
                print("velko-search failed on %s: %s" % (query, listed.stderr.strip()), file=sys.stderr)
                return 1
            count = int(listed.stdout.split(" count=", 1)[1].split()[0])
            want = expected_hits(names, query)
            got = listed_names(listed.stdout)
            if got != want or (listed.returncode == 0) != (count > 0):
                first = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
                print("velko-search's hits for %s are not the word search's: %d hits for %d, first differing "
                      "at %d" % (query, len(got), len(want), first), file=sys.stderr)
                return 1
            if count == 0 and kind != "matching nothing":
                print("velko-search found no name holding %s" % query, file=sys.stderr)
                return 1
            words = [w for w in query_words(query) if w]
            theirs = [sqlite, "-readonly", db, sqlite_query(words, len(got) or HITS)]
            # The rows sqlite3 gives are those velko-search listed, each holding a word: a query
            # sqlite3 answers with fewer rows does less work than the search it is timed against.
            rows = subprocess.run(theirs, capture_output=True, text=True)
            held = [line for line in rows.stdout.splitlines()
                    if any(w in line.split("|", 1)[-1] for w in words)]
            if rows.returncode != 0 or len(rows.stdout.splitlines()) != len(got) or len(held) != len(got):
                print("sqlite3 gives %d rows (%d holding a word of the query) for %s, velko-search %d: %s%s"
                      % (len(rows.stdout.splitlines()), len(held), query, len(got), theirs[3],
                         (" (%s)" % rows.stderr.strip()) if rows.stderr.strip() else ""), file=sys.stderr)
                return 1
            commands[kind].append((ours, theirs, listed.returncode))
    print("every query's hits are the word search's, worked out by characters over the %d names, and "
          "sqlite3 gives as many rows" % len(names))

    if o.cpu >= 0:
        os.sched_setaffinity(0, {o.cpu})
    try:
        os.setpriority(os.PRIO_PROCESS, 0, -5)
        priority = "at nice -5"
    except OSError:
        priority = "at normal priority (nice -5 not permitted)"
    times = {kind: ([], [], [], [], []) for kind, _ in sets}
    for rnd in range(o.runs + 1):
        for kind, _ in sets:
            ours_wall, ours_cpu, theirs_wall, theirs_cpu, ratios = times[kind]
            for ours, theirs, exit_code in commands[kind]:
                a = run_timed(ours)
                b = run_timed(theirs)
                if a[2] != exit_code or b[2] != 0:
                    print("a run failed: %s (%d), %s (%d)" % (ours, a[2], theirs, b[2]), file=sys.stderr)
                    return 1
                if rnd == 0:
                    continue
                ours_wall.append(a[0])
                ours_cpu.append(a[1])
                theirs_wall.append(b[0])
                theirs_cpu.append(b[1])
                ratios.append(a[0] / b[0])
    print("%s queries x %d rounds, %s%s; %d names"
          % (", ".join("%d %s" % (len(commands[kind]), kind) for kind, _ in sets), o.runs, priority,
             ", on processor %d alone" % o.cpu if o.cpu >= 0 else "", len(names)))
    print("| program (whole process) | words | runs | wall median | wall min | cpu median | cpu min |")
    print("|---|---|---|---|---|---|---|")
    for kind, _ in sets:
        ours_wall, ours_cpu, theirs_wall, theirs_cpu, _ = times[kind]
        theirs = {"rare": "sqlite3, FTS5 trigram", "common": "sqlite3, FTS5 trigram",
                  "one syllable": "sqlite3, instr scan", "matching nothing": "sqlite3, instr scan or trigram"}[kind]
        for name, wall, cpu in (("velko-search name --expand", ours_wall, ours_cpu),
                                (theirs, theirs_wall, theirs_cpu)):
            print("| %s | %s | %d | %s | %s | %s | %s |"
                  % (name, kind, len(wall), median_ms(wall), min_ms(wall), median_ms(cpu), min_ms(cpu)))
    for kind, _ in sets:
        print("velko-search / sqlite3, wall, query by query, %s: median %.3g"
              % (kind, statistics.median(times[kind][4])))
    if o.instructions:
        firsts = [commands[kind][0] for kind in ("rare", "one syllable", "matching nothing")]
        for ours, theirs, _ in firsts + commands["common"]:
            print("instructions (callgrind), %s: velko-search %d, sqlite3 %d"
                  % (ours[6], instructions(ours), instructions(theirs)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
