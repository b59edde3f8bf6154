#!/usr/bin/env python3
"""Reads a guided drive: what its frames show (their draw logs, the skin's pictures in their
pixels) and how far its receiver log goes; moves a receiver log to another time of day.

  drive_check.py bar FRAME.png...
      for each frame one line: the top bar's distance to the goal as its digit images spell it
      (the large digits and the point, left to right, as far as they are not covered), followed
      by " km" when the unit's image is there too; "-" when the bar shows no distance
  drive_check.py topbar FRAME.png...
      for each frame one line, what the top bar shows: "banner TEXT" (a facility's banner, its
      text without the spaces that make room for the icons), "distance D km HH:MM" (the distance
      to the goal as the large digits spell it and the time left as the small ones do), or "-"
      when the bar is not drawn (hidden, or under a panel drawn over the whole screen)
  drive_check.py waypoint FRAME.png...
      for each frame one line: the top bar's distance to the next waypoint as its waypoint digit
      images spell it (digits and the point, left to right); "-" when the bar shows none
  drive_check.py arrow FRAME.png...
      for each frame one line: 1 when the turn arrow is drawn uncovered, else 0
  drive_check.py message TEXT FRAME.png...
      for each frame one line: 1 when a text equal to TEXT is shown uncovered, else 0
  drive_check.py arrows SAID FRAMES CODE=PICTURE.png...
      the turn arrow at each manoeuvre prompt: SAID holds the prompts, "TIME CLIPS" a line (ms,
      the clip ids as velko-gpsmatch --voice prints them), FRAMES the frames, "TIME FRAME.png" a
      line in time order; the pictures are the skin's turn arrows, flat and bird's-eye, each
      named by the number of its skin image ("Guide\\2D\\12_G" and "Guide\\3D\\12_3G" are 12). For
      each prompt that names a manoeuvre one line: its time, its clips, the pictures its words
      allow, the pictures the first frame taken from its start on shows at the arrow's place
      (or, where that one is wrong, the frame before it: the voice may come a little after the
      fix), that frame, and "ok" or "WRONG". The arrow shows manoeuvres nearer than 2 km, so at a
      prompt of one 2 km ahead ("2킬로미터 앞", clip 33) it may not be up yet. Exit 1 when any is
      wrong or a prompt has no frame.
  drive_check.py turns SAID
      the manoeuvres the prompts of SAID (as for arrows) announce, in order, one a line: the times
      of the first and the last prompt, the manoeuvre's words (its clips after the distance
      phrase), then the distances said in metres, 0 for "잠시 후" (clip 34), which closes the
      manoeuvre; safe-driving points, facilities, messages, the goal ahead and "당분간" are left out
  drive_check.py pictures SKINSHOT DEVICE DIR
      writes the turn-arrow pictures of the device's skin (velko-skinshot) into DIR and prints
      the arguments that name them for arrows, one a line
  drive_check.py start FRAME.png...
      for each frame one line: where the route's start mark points (its picture "Symbol\\S2"
      hangs from the point, 7 px right and 28 px down from its top-left corner) from the car's
      point (the car mark's box), "DX DY" in screen pixels (y down: heading up, a negative DY lies
      ahead of the car); "-" when the frame shows no start mark or no car
  drive_check.py still FRAME.png...
      for each frame one line: 1 when the map's texts (its labels) lie where they lay in the frame
      before, the map unmoved under the car, else 0 (also for the first frame and for a frame
      without map texts)
  drive_check.py shift LOG HOURS
      the receiver log with the time of day of every sentence that carries one ($GPRMC, $GPGGA)
      moved on by HOURS (0..23, within the same day: the log's times stay before midnight) and
      its checksum made again
  drive_check.py ground DEVICE SCHEME FRAME.png...
      what the map shows around the car, for each frame one line: the frame, its level (the
      scale bar's picture, DistBar\\N shows level N + 2), its view ("bird" when the bird's-eye
      car's picture is shown, else "flat"), the pixels of a road's colours in the band 10 pixels
      wide around the car's picture (the fill and casing colours of the device's road layers shown
      at that level, in its colour scheme SCHEME, "주간" or "야간", less the map's background
      colour, which a road of the background's colour does not tell from bare ground), the
      share in percent of the commonest colour among the pixels below the sky (every row of a
      bird's-eye frame down to the last one mostly of the sky's colour is the sky's) and the share
      of the background's colour among them
  drive_check.py remaining LOG [--sphere]
      for each fix of a receiver log (NMEA, one $GPRMC a fix) one line: the metres still to
      drive from it to the last fix, along the fixes: measured as the road network measures its
      links (0.27654 m a 1/100 arc-second east, 0.30879 m north), or with --sphere on the earth's
      sphere from the fixes' latitudes
"""
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from guidance_check import places, template  # noqa: E402
from story_check import pixels  # noqa: E402

RECORD = re.compile(r'^(\w+) (-?\d+),(-?\d+),(-?\d+),(-?\d+) .* owner="([^"]*)" hidden="([^"]*)" text="(.*)"$')


def records(frame):
    path = frame[:-4] + ".draw.txt" if frame.endswith(".png") else frame
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = RECORD.match(line.rstrip("\n"))
            if m:
                kind, x0, y0, x1, y1, owner, hidden, text = m.groups()
                out.append((kind, int(x0), int(y0), owner, hidden, text.replace("\\\\", "\\")))
    return out


def bar(frame):
    chars = []
    unit = False
    for kind, x0, _y0, owner, hidden, text in records(frame):
        if kind != "image" or not owner.endswith("/TrackBar") or hidden:
            continue
        if text.startswith("Digit\\큰숫자\\"):
            chars.append((x0, text[-1]))
        elif text == "Digit\\기호\\점":
            chars.append((x0, "."))
        elif text == "Digit\\기호\\km":
            unit = True
    if not chars:
        return "-"
    return "".join(c for _, c in sorted(chars)) + (" km" if unit else "")


def topbar(frame):
    shown = [(kind, x0, text) for kind, x0, _y0, owner, hidden, text in records(frame)
             if owner.endswith("/TrackBar") and not hidden]
    if any(kind == "image" and text == "TrackBar\\고속모드_오른쪽" for kind, _x, text in shown):
        return "banner " + " ".join(text.strip() for kind, _x, text in shown if kind == "text")
    if not any(kind == "image" and text == "TrackBar\\목적지_오른쪽" for kind, _x, text in shown):
        return "-"
    small = "".join(c for _x, c in sorted((x, "：" if t.endswith("세미콜론") else t[-1]) for k, x, t in shown
                                          if k == "image" and (t.startswith("Digit\\작은숫자\\") or
                                                               t == "Digit\\기호\\세미콜론")))
    return "distance %s %s" % (bar(frame), small.replace("：", ":"))


def waypoint(frame):
    chars = []
    for kind, x0, _y0, owner, hidden, text in records(frame):
        if kind != "image" or not owner.endswith("/TrackBar") or hidden:
            continue
        if text == "Digit\\경유지\\점":
            chars.append((x0, "."))
        elif text.startswith("Digit\\경유지\\") and text[-1].isdigit():
            chars.append((x0, text[-1]))
    return "".join(c for _, c in sorted(chars)) if chars else "-"


def arrow(frame):
    return int(any(kind == "image" and owner.endswith("/Guide") and not hidden
                   for kind, _x, _y, owner, hidden, _t in records(frame)))


def message(text, frame):
    return int(any(k == "text" and not hidden and t == text for k, _x, _y, _o, hidden, t in records(frame)))


# The route's start mark hangs from its point: the picture's top-left is 7 px left of and 28 px
# above it.
START_MARK = ("Symbol\\S2", 7, 28)


def start(frame):
    car = mark = None
    for kind, x0, y0, owner, _hidden, text in records(frame):
        if kind == "control" and text == "Car" and owner.endswith("/Car"):
            car = (x0, y0)
        elif kind == "image" and text == START_MARK[0]:
            mark = (x0 + START_MARK[1], y0 + START_MARK[2])
    if car is None or mark is None:
        return "-"
    return "%d %d" % (mark[0] - car[0], mark[1] - car[1])


def still(frames):
    before = None
    for frame in frames:
        labels = sorted((x, y, t) for k, x, y, owner, _h, t in records(frame) if k == "text" and owner.endswith("/Map"))
        yield int(bool(labels) and labels == before)
        before = labels


# The turn arrow's picture on the 240 x 320 screen: 62 x 60 at (176, 197).
ARROW_BOX = (176, 197, 238, 257)

# The pictures of the skin that show a manoeuvre, by the number of their images. Some pictures
# serve two numbers (a left turn and the road at 9 o'clock are one picture), so a frame's arrow
# equals all of them.
LEFT, RIGHT, UTURN, AHEAD = {12, 25}, {13, 19}, {14}, {16}
EXIT_RIGHT, EXIT_LEFT, EXIT_AHEAD = {3, 6}, {4}, {5}
ENTER_RIGHT, ENTER_LEFT, ENTER_AHEAD = {9}, {10}, {11}
KEEP_LEFT, KEEP_RIGHT = {7}, {8}
# A crossing's road and a roundabout's exit by the hour the voice names (6 o'clock has none).
CROSSING = {12: AHEAD, 1: {17}, 2: {17}, 3: RIGHT, 4: {21}, 5: {21}, 6: set(), 7: {23}, 8: {23},
            9: LEFT, 10: {27}, 11: {27}}
ROUNDABOUT = {1: {46}, 2: {46}, 3: {48}, 4: {49}, 5: {49}, 6: set(), 7: {52}, 8: {52}, 9: {54},
              10: {55}, 11: {55}, 12: {57}}


def arrow_words(clips):
    """The pictures a prompt's words allow for the turn arrow, from the words of the voice's clips
    (the device's voice texts); an empty set where the words name a place the arrow does not show
    (the goal, a waypoint, a tunnel), None when the prompt names no manoeuvre (a safe-driving point,
    a message) and "?" for words these rules do not know."""
    ids = clips.split(",")
    # Messages, safe-driving points (82), the notices of a facility or point ahead (.. 119), and
    # "당분간" (2): no manoeuvre within reach.
    if any(i.startswith("m") for i in ids) or "82" in ids[:3] or "119" in ids or ids[0] in ("2", ""):
        return None
    # The manoeuvre ahead is the first the prompt names; "이어서" (38) leads to the one after it.
    first = set(ids[:ids.index("38")] if "38" in ids else ids)
    has = lambda *words: any(str(w) in first for w in words)  # noqa: E731
    hour = next((int(i) - 41 for i in ids if i.isdigit() and 42 <= int(i) <= 53 and i in first), 0)
    if has(84, 83, 79, 80, 81):  # 목적지, 경유지, 터널, 철도 건널목, 교량
        return set()
    if has(76):  # 유턴
        return UTURN
    if has(74):  # 좌회전
        return LEFT
    if has(75):  # 우회전
        return RIGHT
    if hour:  # "N시 방향", round the roundabout (56 회전교차로) or at a crossing
        return ROUNDABOUT[hour] if has(56) else CROSSING[hour]
    if has(70):  # 고속도로 출구: 왼쪽(으로), 직진으로; else on the right, where traffic keeps
        return EXIT_LEFT if has(57, 59) else EXIT_AHEAD if has(60) else EXIT_RIGHT
    if has(69):  # 고속도로 진입로
        return ENTER_LEFT if has(57, 59) else ENTER_AHEAD if has(60) else ENTER_RIGHT
    if has(71):  # 램프
        return EXIT_RIGHT
    if has(61):  # 지하차도
        return {28}
    if has(64):  # 고가차도
        return {31}
    if has(65):  # 측면 도로
        return {34}
    if has(66):  # 본선
        return {37}
    if has(77):  # 횡단보도
        return {40}
    if has(78):  # 요금소
        return {42}
    if has(57):  # 왼쪽 방향
        return KEEP_LEFT
    if has(58):  # 오른쪽 방향
        return KEEP_RIGHT
    if has(54, 55):  # 진행 방향, 도로를 따라 계속 주행
        return AHEAD
    return "?"


def arrow_seen(frame, pictures):
    """The numbers of the pictures that lie whole at the arrow's place of a frame."""
    x0, y0, x1, y1 = ARROW_BOX
    return {code for code, tpl in pictures if places(frame, tpl, x0, y0, x1, y1)}


def arrows(said, frames, pictures):
    shots = []
    with open(frames, encoding="utf-8") as f:
        for line in f:
            t, path = line.split()
            shots.append((int(t), path))
    tpls = [(int(a.split("=", 1)[0]), template(a.split("=", 1)[1])) for a in pictures]
    bad = 0
    with open(said, encoding="utf-8") as f:
        for line in f:
            t, clips = (line.split() + [""])[:2]
            want = arrow_words(clips)
            if want is None:
                continue
            at = next((i for i, (s, _p) in enumerate(shots) if s >= int(t)), None)
            if want == "?" or at is None:
                print(t, clips, "want=?" if at is not None else "no frame", "WRONG")
                bad = 1
                continue
            # The frame of the prompt; where the voice comes a little after the fix that asked
            # for it (a busy machine), the frame before it shows the same guidance.
            for shot in [shots[at][1]] + ([shots[at - 1][1]] if at > 0 else []):
                seen = arrow_seen(pixels(shot), tpls)
                ok = seen <= want and (bool(seen) == bool(want) or (not seen and clips.startswith("33,")))
                if ok:
                    break
            else:
                shot, seen = shots[at][1], arrow_seen(pixels(shots[at][1]), tpls)
            bad |= not ok
            name = lambda s: ",".join(map(str, sorted(s))) or "-"  # noqa: E731
            print(t, clips, "want=" + name(want), "seen=" + name(seen), shot, "ok" if ok else "WRONG")
    return bad


# The distance phrases: 12-16 say 100, 150, 200, 250 and 300 m, 17-33 400 m to 2 km by 100 m.
def distance_of(clip):
    n = int(clip)
    return 100 + 50 * (n - 12) if 12 <= n <= 16 else 100 * (n - 13) if 17 <= n <= 33 else None


def turns(said):
    """The manoeuvres announced, in order: [first time, last time, words, [metres said..., 0 for
    the close one]]."""
    out, open_turns = [], {}
    with open(said, encoding="utf-8") as f:
        for line in f:
            t, clips = (line.split() + [""])[:2]
            ids = clips.split(",")
            if arrow_words(clips) is None or not ids[0].isdigit():
                continue
            close = ids[0] == "34"
            metres = 0 if close else distance_of(ids[0])
            if metres is None:
                continue
            # The words after the distance phrase ("에서" or "에" before them but for "잠시 후"),
            # up to the follow-on part.
            words = ids[1:ids.index("38")] if "38" in ids else ids[1:]
            if not close and words[:1] in (["37"], ["36"]):
                words = words[1:]
            key = ",".join(words)
            if key not in open_turns:
                open_turns[key] = [int(t), int(t), key, []]
                out.append(open_turns[key])
            open_turns[key][1] = int(t)
            open_turns[key][3].append(metres)
            if close:
                del open_turns[key]
    return out


def pictures(skinshot, device, folder):
    import subprocess
    listing = subprocess.run([skinshot, "--root", device, "--list"], capture_output=True, text=True,
                             check=True).stdout
    names = re.findall(r"^entry name=(Guide\\[23]D\\(\d+)_3?G) ", listing, re.M)
    if not names:
        print("no turn-arrow pictures in the skin", file=sys.stderr)
        return 1
    for name, code in names:
        out = "%s/%s_%s.png" % (folder, name.split("\\")[1], code)
        subprocess.run([skinshot, "--root", device, "--image", name, "--out", out], check=True,
                       stdout=subprocess.DEVNULL)
        print("%s=%s" % (code, out))
    return 0


def shift(log, hours):
    with open(log, encoding="ascii") as f:
        for line in f:
            body = line.strip()
            if body.startswith("$") and "*" in body:
                fields = body[1:body.index("*")].split(",")
                at = {"RMC": 1, "GGA": 1}.get(fields[0][2:])
                if at is not None and len(fields[at]) >= 6:
                    hour = int(fields[at][:2]) + hours
                    if hour > 23:
                        raise SystemExit("the log's times would pass midnight")
                    fields[at] = "%02d%s" % (hour, fields[at][2:])
                    text = ",".join(fields)
                    check = 0
                    for c in text.encode("ascii"):
                        check ^= c
                    body = "$%s*%02X" % (text, check)
            print(body, end="\r\n")


def fixes(log):
    out = []
    with open(log, encoding="ascii", errors="replace") as f:
        for line in f:
            p = line.strip().split(",")
            if not p[0].endswith("RMC") or len(p) < 7 or p[2] != "A":
                continue
            lat = int(p[3][:2]) + float(p[3][2:]) / 60
            lon = int(p[5][:3]) + float(p[5][3:]) / 60
            out.append((lat, lon))
    return out


def network_metres(a, b):
    dx = (b[1] - a[1]) * 360000 * 0.27654
    dy = (b[0] - a[0]) * 360000 * 0.30879
    return math.hypot(dx, dy)


def metres(a, b):
    r = 6371008.8
    la1, lo1, la2, lo2 = map(math.radians, (a[0], a[1], b[0], b[1]))
    h = math.sin((la2 - la1) / 2) ** 2 + math.cos(la1) * math.cos(la2) * math.sin((lo2 - lo1) / 2) ** 2
    return 2 * r * math.asin(math.sqrt(h))


def remaining(log, sphere):
    pts = fixes(log)
    step = metres if sphere else network_metres
    left = [0.0] * len(pts)
    for i in range(len(pts) - 2, -1, -1):
        left[i] = left[i + 1] + step(pts[i], pts[i + 1])
    return left


# The bird's-eye sky by day and by night (COLORREF 0xFF9696 and 0x534444).
SKIES = ((150, 150, 255), (68, 68, 83))


def road_colours(device, scheme):
    """The map's background colour and the colours of the road layers by level: fills and
    casings, without the background's."""
    folder = os.path.join(device, "Storage Card", "MapData", "Color")
    with open(os.path.join(folder, "Color_%s.bin" % scheme), "rb") as f:
        table = f.read()
    colour = lambda i: tuple(table[4 * i:4 * i + 3])  # noqa: E731 (COLORREF: red, green, blue)
    background = tuple(table[64:67])
    with open(os.path.join(folder, "para.bin"), "rb") as f:
        para = f.read()
    levels = {}
    for at in range(0, len(para) - 319, 320):
        name = para[at:at + 256].split(b"\0")[0].decode("ascii", "replace")
        if not name.startswith("MAP\\ROAD_"):
            continue
        for level in range(16):
            shown, fill, casing = para[at + 256 + 4 * level:at + 259 + 4 * level]
            # A colour number of 16 or more draws nothing; an outline number of 0 is no outline.
            if shown:
                numbers = [fill] + ([casing] if casing else [])
                levels.setdefault(level, set()).update(colour(n) for n in numbers if n < 16)
    return background, {level: cs - {background} for level, cs in levels.items()}


def ground(device, scheme, frames):
    background, roads = road_colours(device, scheme)
    for frame in frames:
        car, level = None, None
        with open(frame[:-4] + ".draw.txt", encoding="utf-8") as f:
            for line in f:
                m = RECORD.match(line.rstrip("\n"))
                if not m or m.group(1) != "image" or m.group(7):
                    continue
                text = m.group(8).replace("\\\\", "\\")
                if text.startswith("Car\\") and car is None:
                    car = (tuple(int(v) for v in m.group(2, 3, 4, 5)), text)
                elif re.fullmatch(r"DistBar\\\d+", text):
                    level = int(text.split("\\")[1]) + 2
        rows = pixels(frame)
        height, width = len(rows), len(rows[0])
        top = 0
        for y, row in enumerate(rows):
            if sum(1 for p in row if p in SKIES) * 2 > width:
                top = y + 1
        counts = {}
        for row in rows[top:]:
            for p in row:
                counts[p] = counts.get(p, 0) + 1
        total = sum(counts.values())
        share = 100.0 * max(counts.values()) / total if counts else 100.0
        bare = 100.0 * counts.get(background, 0) / total if counts else 100.0
        road = 0
        if car and level is not None:
            x0, y0, x1, y1 = car[0]
            for y in range(max(top, y0 - 10), min(height, y1 + 10)):
                for x in range(max(0, x0 - 10), min(width, x1 + 10)):
                    if not (x0 <= x < x1 and y0 <= y < y1) and rows[y][x] in roads.get(level, ()):
                        road += 1
        view = "bird" if car and car[1].startswith("Car\\bcar") else "flat"
        print(frame, level if level is not None else "-", view, road, "%.1f" % share, "%.1f" % bare)


def main(argv):
    if len(argv) >= 2 and argv[0] == "bar":
        for frame in argv[1:]:
            print(bar(frame))
    elif len(argv) >= 2 and argv[0] == "topbar":
        for frame in argv[1:]:
            print(topbar(frame))
    elif len(argv) >= 2 and argv[0] == "waypoint":
        for frame in argv[1:]:
            print(waypoint(frame))
    elif len(argv) >= 2 and argv[0] == "arrow":
        for frame in argv[1:]:
            print(arrow(frame))
    elif len(argv) >= 3 and argv[0] == "message":
        for frame in argv[2:]:
            print(message(argv[1], frame))
    elif len(argv) >= 2 and argv[0] == "start":
        for frame in argv[1:]:
            print(start(frame))
    elif len(argv) >= 2 and argv[0] == "still":
        for same in still(argv[1:]):
            print(same)
    elif len(argv) == 3 and argv[0] == "shift" and argv[2].isdigit() and int(argv[2]) < 24:
        shift(argv[1], int(argv[2]))
    elif len(argv) == 4 and argv[0] == "pictures":
        return pictures(argv[1], argv[2], argv[3])
    elif len(argv) >= 4 and argv[0] == "arrows":
        return arrows(argv[1], argv[2], argv[3:])
    elif len(argv) == 2 and argv[0] == "turns":
        for first, last, words, said in turns(argv[1]):
            print(first, last, words, " ".join(map(str, said)))
    elif len(argv) >= 4 and argv[0] == "ground":
        ground(argv[1], argv[2], argv[3:])
    elif len(argv) in (2, 3) and argv[0] == "remaining" and argv[2:] in ([], ["--sphere"]):
        for m in remaining(argv[1], argv[2:] == ["--sphere"]):
            print("%.0f" % m)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
