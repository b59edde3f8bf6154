#!/usr/bin/env python3
"""The navigator's showcase, headless: velko doing its main job on a copy of the sample device.

  showcase.py --build DIR --sample DIR --out DIR

BUILD holds the program and the tools (bin/velko, bin/velko-*), SAMPLE the sample device. In
OUT it makes a copy of the device and the inputs of the run, runs velko with cmake/showcase.script,
picks the drive's frames of each step, writes the contact sheet OUT/showcase.png and prints a line
per step and frames=, sounds=, exit=. The exit code is velko's, or 1 when a step of the story was
not seen.

The inputs, made before velko starts: the drive (a route that velko-route plans from where the car
stands to the destination, round a block that leaves the program's route, synthesised as one fix a
second with velko-gpssynth), the traffic broadcast's stream (velko-darcsynth) and a bus answer asked of the
loopback route server (velko-transitd, velko-transit) and saved among the device's routes.
"""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import time
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# What the story searches for (typed syllable by syllable in cmake/showcase.script) and finds.
TYPED = "다솜면"
DESTINATION = "다솜면사무소"
# Where the car stands on a fresh copy of the sample device (the program's first position, by
# 가람시청), and a point one block east of the first street the route takes south: the drive turns
# off there, leaving the route, and comes back to it further on.
START = (203143, 531663)
DETOUR = (203568, 531500)
HALL = (203377, 532090)  # the bus stop at 가람시청
SPEED_KMH = 80
PARKED_SECONDS = 15
FRAME_EVERY = 4  # fixes between two of the drive's frames
# The receiver unit (traffic broadcast) on COM1, the GPS receiver on COM2 (setting 29 = 1).
SETTINGS = ["32=1", "31=1", "29=1"]
BUS_FILE = "다솜버스R.vkp"
PIECE = 2048  # bytes of the broadcast stream fed at a time

# Voice clips (velko-gpsmatch --voice): the close band, a guide point (camera), its limit, the
# arrival; voice messages "경로 탐색을 완료했습니다" and "경로를 벗어났습니다".
CLOSE = "34"
CAMERA = "82"
LIMIT = "146"
ARRIVAL = "84,87,86"
ROUTE_FOUND = "m17"
OFF_ROUTE = "m24"


def say(line):
    """A progress line, shown at once (through a pipe too)."""
    print(line, flush=True)


def run_showing_frames(args, env, frames_dir):
    """Runs velko and names each frame the script snapshots as it is written (the drive's own
    frames counted by the minute of the drive they reach); velko's exit code."""
    child = subprocess.Popen(args, env=env)
    seen = set()
    drive = 0

    def look():
        nonlocal drive
        try:
            names = sorted(n for n in os.listdir(frames_dir) if n.endswith(".png") and n not in seen)
        except OSError:
            return
        for name in names:
            seen.add(name)
            if name.startswith("drive-"):
                drive += 1
                # A drive frame every fourth second of the drive: a line a minute.
                if drive % 15 == 0:
                    say("  the drive: %d min" % (drive // 15))
            else:
                say("  frame %s" % name[:-4])

    while child.poll() is None:
        time.sleep(0.25)
        look()
    look()
    return child.returncode


def tool(build, name):
    return os.path.join(build, "bin", name)


class ToolFailed(Exception):
    pass


def run(args, **kw):
    """A tool's standard output; a tool that fails raises ToolFailed with what it said."""
    done = subprocess.run(args, capture_output=True, text=True, **kw)
    if done.returncode != 0:
        raise ToolFailed("%s ended with %d: %s" % (os.path.basename(args[0]), done.returncode,
                                                   (done.stderr or done.stdout).strip()[-400:]))
    return done.stdout


def fields(line):
    # The tools quote a value that holds a space ("가람시 중구"), as a shell word.
    return dict(kv.split("=", 1) for kv in shlex.split(line) if "=" in kv)


# ---- the inputs ----

def prepare(build, sample, out):
    device = os.path.join(out, "device")
    inputs = os.path.join(out, "inputs")
    say("inputs: a copy of the sample device, its settings, the destination as the name search finds it")
    shutil.copytree(sample, device, symlinks=True)
    os.makedirs(inputs)
    args = [tool(build, "velko-config"), "--root", device]
    for s in SETTINGS:
        args += ["--set", s]
    run(args)
    # The destination as the name search finds it.
    goal = None
    for line in run([tool(build, "velko-search"), "--root", device, "name", TYPED]).splitlines():
        f = fields(line)
        if line.startswith("hit=") and f.get("name") == DESTINATION:
            goal = (int(f["x"]), int(f["y"]))
    if not goal:
        raise ToolFailed("velko-search finds no " + DESTINATION)
    # The drive: velko-route saves it among the device's own routes; it is taken out of there.
    say("inputs: the drive's route (velko-route) and its receiver log (velko-gpssynth)")
    saved = os.path.join(device, "Storage Card", "VelkoData", "showcasedriveR.vkp")
    point = lambda p: "%d,%d" % p
    run([tool(build, "velko-route"), "--root", device, "--from", point(START), "--via", point(DETOUR),
         "--to", point(goal), "--save", "showcasedrive"])
    drive = os.path.join(inputs, "drive.vkp")
    shutil.move(saved, drive)
    log = os.path.join(inputs, "drive.nmea")
    run([tool(build, "velko-gpssynth"), "--route", drive, "--speed", str(SPEED_KMH), "--seed", "1",
         "--stop", str(PARKED_SECONDS), "--out", log])
    fixes = split_epochs(log, os.path.join(inputs, "fix"))
    # The broadcast: half a minute of the unit's stream, every link of its traffic table sent.
    stream = os.path.join(inputs, "broadcast.bin")
    say("inputs: half a minute of the traffic broadcast (velko-darcsynth)")
    run([tool(build, "velko-darcsynth"), "--root", device, "--seconds", "30", "--out", stream])
    pieces = split_bytes(stream, os.path.join(inputs, "broadcast"))
    # The bus answer, saved where the program keeps its routes ("현재저장위치").
    say("inputs: a bus answer from the loopback route server (velko-transitd, velko-transit)")
    ask_bus(build, os.path.join(device, "Storage Card", "VelkoData", BUS_FILE), goal)
    script = expand(open(os.path.join(HERE, "showcase.script"), encoding="utf-8").read(), out, fixes, pieces)
    with open(os.path.join(out, "showcase.script"), "w", encoding="utf-8") as f:
        f.write(script)
    return device


def write_pieces(folder, pieces, name, first=0):
    """Each piece as a file of the folder, named by its number from first."""
    os.makedirs(folder)
    names = []
    for n, piece in enumerate(pieces, first):
        names.append(os.path.join(folder, name % n))
        with open(names[-1], "wb") as f:
            f.write(piece)
    return names


def split_epochs(log, folder):
    """The receiver log cut into one file a fix, each from its GGA sentence (0001.nmea on)."""
    with open(log, "rb") as f:
        data = f.read()
    starts = [m.start() for m in re.finditer(rb"^\$GPGGA", data, re.M)]
    pieces = [data[a:b] for a, b in zip(starts, starts[1:] + [len(data)])]
    return write_pieces(folder, pieces, "%04d.nmea", 1)


def split_bytes(stream, folder):
    with open(stream, "rb") as f:
        data = f.read()
    return write_pieces(folder, [data[at:at + PIECE] for at in range(0, len(data), PIECE)], "%04d")


def ask_bus(build, path, goal):
    # The server says on standard error where it serves (ports that differ from run to run); its
    # ports are read from its key=value line on standard output.
    server = subprocess.Popen([tool(build, "velko-transitd"), "--bus-port", "0", "--subway-port", "0"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    try:
        ports = fields(server.stdout.readline())
        if "bus_port" not in ports:
            raise ToolFailed("velko-transitd did not start")
        answer = run([tool(build, "velko-transit"), "bus", "--host", "127.0.0.1", "--port", ports["bus_port"],
                      "--from", "%d,%d" % HALL, "--to", "%d,%d" % goal, "--save", path], timeout=60)
        if "saved=1" not in answer.split():
            raise ToolFailed("velko-transit did not save the bus answer")
    finally:
        server.stdin.close()
        server.wait(timeout=30)


def expand(template, folder, fixes, pieces):
    """The script with its "#@" lines expanded; its files are named relative to FOLDER, where the
    script is written."""
    out = []
    for line in template.splitlines():
        if line.strip() == "#@ drive":
            for n, fix in enumerate(fixes, 1):
                out += ["serial feed COM2 " + os.path.relpath(fix, folder), "wait 1000"]
                if n % FRAME_EVERY == 0 or n == len(fixes):
                    out.append("snapshot drive-%04d" % n)
        elif line.strip() == "#@ broadcast":
            for piece in pieces:
                out += ["serial feed COM1 " + os.path.relpath(piece, folder), "wait 100"]
        else:
            out.append(line)
    return "\n".join(out) + "\n"


# ---- what the run shows ----

RECORD = re.compile(r'^(\w+) (-?\d+),(-?\d+),(-?\d+),(-?\d+) \S+ .* owner="((?:[^"\\]|\\.)*)" '
                    r'hidden="((?:[^"\\]|\\.)*)" text="((?:[^"\\]|\\.)*)"$')


def draw_log(png):
    """The records of a frame's draw log: (kind, x, y, owner, text) of what is not hidden."""
    records = []
    path = png[:-4] + ".draw.txt"
    if not os.path.exists(path):
        return records
    for line in open(path, encoding="utf-8"):
        m = RECORD.match(line.rstrip("\n"))
        if not m or m.group(7):
            continue
        unescape = lambda s: re.sub(r"\\(.)", lambda g: "\n" if g.group(1) == "n" else g.group(1), s)
        records.append((m.group(1), int(m.group(2)), int(m.group(3)), unescape(m.group(6)), unescape(m.group(8))))
    return records


class Frame:
    """A frame of the run and what its draw log says it shows."""

    def __init__(self, path, tick):
        self.path, self.tick = path, tick
        self.name = os.path.basename(path)[:-4]
        self.records = draw_log(path)
        self.texts = [t for k, x, y, o, t in self.records if k == "text"]
        self.panel = any(o.endswith("/Dialog/String0") or t == "분기점" for k, x, y, o, t in self.records)
        # The map with the car on it (not under a panel or dialog).
        self.map = any(k == "control" and t == "Car" for k, x, y, o, t in self.records)
        # The speed-limit sign of a guide point ahead ("SafeZone\\<limit>" on its control).
        self.sign = any(k == "image" and o.endswith("/SafeZone") and t.startswith("SafeZone\\")
                        for k, x, y, o, t in self.records)
        # The top bar: kilometres left ("Digit\큰숫자\N" and the point), the turn arrow's metres.
        bar = sorted((x, t.rsplit("\\", 1)[1]) for k, x, y, o, t in self.records
                     if k == "image" and o.endswith("/TrackBar") and (t.startswith("Digit\\큰숫자\\") or
                                                                       t == "Digit\\기호\\점"))
        self.left = "".join("." if d == "점" else d for _, d in bar) or None
        arrow = sorted((x, t.rsplit("\\", 1)[1]) for k, x, y, o, t in self.records
                       if k == "image" and o.endswith("/Guide") and t.startswith("Guide\\큰숫자\\"))
        self.turn_code = next((t.split("\\")[2].split("_")[0] for k, x, y, o, t in self.records
                               if k == "image" and o.endswith("/Guide") and t.startswith("Guide\\2D\\")), None)
        self.turn_metres = int("".join(d for _, d in arrow)) if arrow and self.turn_code else None
        self.message = next((t for k, x, y, o, t in self.records if k == "text" and o.endswith("/시스템메세지")), None)


def snapshots(out):
    """Frame name -> tick, from the host's log."""
    ticks = {}
    for line in open(os.path.join(out, "host.log"), encoding="utf-8"):
        tick, _, what = line.rstrip("\n").partition("\t")
        if what.startswith("snapshot ") and tick.isdigit():
            ticks[os.path.basename(what.split(" ", 1)[1])[:-4]] = int(tick)
    return ticks


def sounds(build, device, out):
    """The sounds played: (tick, clips, text) of each the voice files make up, in order."""
    log = [line.rstrip("\n").split("\t") for line in open(os.path.join(out, "sounds.log"), encoding="utf-8")]
    folder = os.path.join(out, "sounds")
    files = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    spoken = []
    if files:
        named = run([tool(build, "velko-gpsmatch"), "--root", device, "--voice"] +
                    [os.path.join(folder, f) for f in files])
        for line in named.splitlines():
            m = re.match(r'voice file=(\S+) whole=1 clips=(\S+) text="(.*)"$', line)
            if m:
                n = int(os.path.basename(m.group(1))[:-4])
                spoken.append((int(log[n - 1][0]), m.group(2), m.group(3)))
    return log, spoken


def clock(ms, start):
    s = max(0, (ms - start) // 1000)
    return "%02d:%02d" % (s // 60, s % 60)


def pick(out, frames_dir, spoken, ticks):
    """The drive's frame of each step, chosen from its frames by what they show and what was said
    then: ({step name: (Frame, line)}, the tick the drive began)."""
    names = sorted(n for n in ticks if n.startswith("drive-"))
    drive = [Frame(os.path.join(frames_dir, n + ".png"), ticks[n]) for n in names]
    if not drive:
        return {}, None
    start = drive[0].tick - FRAME_EVERY * 1000
    steps = {}
    say = lambda s: '"%s"' % s[2]
    after = lambda tick, ok=lambda f: True: next((f for f in drive if f.tick >= tick and ok(f)), None)
    prompts = [s for s in spoken if not s[1].startswith("m")]
    # Guidance: the first frame with the turn arrow, and the spoken prompt it goes with.
    first = next((f for f in drive if f.turn_metres is not None and f.left), None)
    if first:
        said = next((s for s in prompts if s[0] <= first.tick), prompts[0] if prompts else None)
        steps["10-guidance"] = (first, "guidance: %s km to go, the turn arrow at %d m%s" % (
            first.left, first.turn_metres, ", " + say(said) if said else ""))
        # The same turn nearer, at the close prompt ("잠시 후").
        close = next((s for s in prompts if s[0] > first.tick - 5000 and s[1].startswith(CLOSE + ",")), None)
        if close:
            f = after(close[0], lambda f: f.turn_code == first.turn_code and f.turn_metres is not None and
                      f.turn_metres < first.turn_metres)
            if f:
                steps["11-turn-prompt"] = (f, "prompt at %s: %s, the turn arrow at %d m" % (
                    clock(close[0], start), say(close), f.turn_metres))
    # Off the route: its message (spoken and shown), then the route planned again from the car.
    off = next((s for s in spoken if s[1] == OFF_ROUTE), None)
    if off:
        # The message shows for a moment while the route is planned again; else the first frame
        # off the route, the top bar holding the distance left where the car left it.
        f = after(off[0] - 3000, lambda f: f.message and "이탈" in f.message and f.tick < off[0] + 10000) or \
            after(off[0], lambda f: f.tick < off[0] + 10000)
        if f:
            steps["12-off-route"] = (f, "off the route at %s: %s" % (clock(off[0], start), say(off)))
        back = after(off[0], lambda f: f.left and float(f.left) > 0 and f.turn_metres is not None)
        if back:
            steps["13-re-route"] = (back, "re-route: a new route from the car, %s km to go" % back.left)
    # On the expressway: the highway panel with the facilities ahead.
    highway = next((f for f in drive if f.panel and any(t.endswith(("JC", "IC", "휴게소")) for t in f.texts
                                                        if t not in ("IC", "휴게소"))), None)
    if highway:
        facility = [t for t in highway.texts if t.endswith(("JC", "IC", "휴게소")) and t not in ("IC", "휴게소")]
        said = next((s for s in prompts if s[0] >= highway.tick and "방면" in s[2]), None)
        steps["14-highway"] = (highway, "highway: the panel shows %s ahead%s" % (
            ", ".join(facility), ", then %s" % say(said) if said else ""))
    # A speed camera ahead: its announcement with the limit, shown over the map.
    for s in prompts:
        ids = s[1].split(",")
        if CAMERA in ids and LIMIT in ids:
            # The sign shows once the point is within its range (the first prompt may come before).
            f = after(s[0], lambda f: f.map and f.sign)
            if f and f.tick - s[0] < 20000:
                steps["15-camera"] = (f, "camera at %s: %s" % (clock(s[0], start), say(s)))
                break
    # The arrival: its prompt, and the guidance ended.
    arrived = next((s for s in prompts if s[1] == ARRIVAL), None)
    if arrived:
        steps["16-arrival"] = (drive[-1], "arrival at %s: %s" % (clock(arrived[0], start), say(arrived)))
    return steps, start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--sample", required=True)
    parser.add_argument("--out", required=True)
    o = parser.parse_args()
    out = o.out
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    try:
        device = prepare(o.build, o.sample, out)
    except (ToolFailed, OSError) as e:
        print("showcase: the inputs could not be made: %s" % e, file=sys.stderr)
        return 2
    say("main job: velko headless on a copy of the sample device, showcase script (about half a minute)")
    env = dict(os.environ, VELKO_DRAWLOG="1", VELKO_SOUNDS="1")
    frames_dir = os.path.join(out, "frames")
    code = run_showing_frames([tool(o.build, "velko"), "--root", device, "--headless",
                               os.path.join(out, "showcase.script"), "--out", out, "--no-audio"], env, frames_dir)
    say("the run's frames, prompts and sheet:")
    ticks = snapshots(out)
    try:
        log, spoken = sounds(o.build, device, out)
    except (ToolFailed, OSError) as e:
        print("showcase: the sounds could not be named: %s" % e, file=sys.stderr)
        log, spoken = [], []
    lines, missing = [], []

    def frame(name):
        path = os.path.join(frames_dir, name + ".png")
        return Frame(path, ticks.get(name, 0)) if os.path.exists(path) else None

    # The search and the route, as the program showed them.
    found = frame("03-name-search")
    if found:
        count = next((t for t in found.texts if t.startswith("총")), "")
        rows = [t for t in found.texts if t == DESTINATION]
        lines.append("search: \"%s\" typed, %s (%s listed)" % (TYPED, rows[0] if rows else "nothing", count))
    info = frame("08-route-info")
    if info:
        values = {owner.rsplit("/", 1)[1]: t for kind, x, y, owner, t in info.records if kind == "text"}
        lines.append("route: %s, %s, arriving %s, %s (%s)" % (
            values.get("전체거리값", "?"), values.get("잔여시간값", "?"), values.get("도착예정시각값", "?"),
            values.get("목적지", "?"), values.get("탐색결과", "?")))
    found_said = next((s for s in spoken if s[1] == ROUTE_FOUND), None)
    if found_said:
        lines.append("route found: \"%s\"" % found_said[2])
    steps, start = pick(out, frames_dir, spoken, ticks)
    # Every prompt of the drive, as it was spoken, in OUT/prompts.txt.
    drive_prompts = [s for s in spoken if start is not None and s[0] >= start]
    with open(os.path.join(out, "prompts.txt"), "w", encoding="utf-8") as f:
        for s in drive_prompts:
            f.write("%s\t%s\t%s\n" % (clock(s[0], start), s[1], s[2]))
    order = ["10-guidance", "11-turn-prompt", "12-off-route", "13-re-route", "14-highway", "15-camera", "16-arrival"]
    for name in order:
        if name not in steps:
            missing.append(name)
            continue
        f, line = steps[name]
        shutil.copy(f.path, os.path.join(frames_dir, name + ".png"))
        shutil.copy(f.path[:-4] + ".draw.txt", os.path.join(frames_dir, name + ".draw.txt"))
        lines.append(line)
    lines.append("prompts: %d spoken on the drive, all in %s" % (len(drive_prompts),
                                                                 os.path.join(out, "prompts.txt")))
    # The drive's other frames are kept beside the run, out of the showcase's frames.
    drive_dir = os.path.join(out, "drive")
    os.makedirs(drive_dir, exist_ok=True)
    for name in sorted(os.listdir(frames_dir)):
        if name.startswith("drive-"):
            shutil.move(os.path.join(frames_dir, name), os.path.join(drive_dir, name))
    # After the drive, as the frames show them.
    def listed(f, owner_end):
        return [t.strip() for kind, x, y, owner, t in f.records if kind == "text" and owner.endswith(owner_end)]

    for name in ("17-birds-eye", "18-night", "19-traffic", "20-bus"):
        f = frame(name)
        if not f:
            missing.append(name)
        elif name == "17-birds-eye":
            lines.append("bird's-eye view at the goal")
        elif name == "18-night":
            lines.append("night colours at 21:30")
        elif name == "19-traffic":
            rows = listed(f, "/SysListView32")
            lines.append("traffic broadcast: %s" % (
                "%s to %s in %s" % (rows[0], rows[3], rows[1]) if len(rows) >= 4 else "its sheet"))
        else:
            route = [t for t in f.texts if t.startswith("경로 1")]
            stops = [t for t in f.texts if t.startswith(("출발:", "환승:", "하차:"))]
            lines.append("bus answer: %s" % "; ".join(route + stops))
    for line in lines:
        print(line)
    shown = sorted(f for f in os.listdir(frames_dir) if f.endswith(".png") and f[:2].isdigit())
    sheet = os.path.join(out, "showcase.png")
    subprocess.run([tool(o.build, "velko-drawcheck"), "--sheet", sheet, "--columns", "5"] +
                   [os.path.join(frames_dir, f) for f in shown], check=False, capture_output=True)
    for name in missing:
        print("missing: " + name)
    print("frames=%d" % len(shown))
    print("sounds=%d" % len(log))
    print("exit=%d" % code)
    print("sheet=" + sheet)
    print("output=" + out)
    if code != 0:
        return code
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
