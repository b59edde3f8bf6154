#!/usr/bin/env python3
"""Writes the fuzz targets' starting inputs from the sample device's own files.

  fuzz-seeds.py --build DIR --sample DIR [--out FUZZ]

BUILD holds the tools (bin/velko-*), SAMPLE a sample device written by velko-mkdevice. Each
target gets a few small inputs in FUZZ/FOLDER/seeds/TARGET/ (FUZZ defaults to the repository's
fuzz/), laid out as its entry function reads them (a mode byte first where the target has one):
the sample's tables and lists as they are, a stretch of a synthesised drive along a sample route,
the replies and saved answers of the loopback route servers, the files a short headless run of
velko leaves on a copy of the device. A sample file too large to be a quick input is left out, or
a small file of the same kind is taken (a fixture network in place of the national one).
"""
import argparse
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading

MAX_SEED = 64 * 1024


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Seeds:
    def __init__(self, out):
        self.out = out
        self.written = []

    def put(self, folder, target, name, data):
        if len(data) > MAX_SEED:
            raise SystemExit("fuzz-seeds: %s/%s is %d bytes, over %d" % (target, name, len(data), MAX_SEED))
        d = os.path.join(self.out, folder, "seeds", target)
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)
        self.written.append("%s/%s (%d bytes)" % (target, name, len(data)))


def run(args, **kw):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)


def tool(build, name):
    return os.path.join(build, "bin", name)


def user_copy(dev):
    return os.path.join(dev, "Storage Card", "VelkoData")


def with_length(data):
    return bytes([len(data) & 0xFF, len(data) >> 8]) + data


def relay_reply(server_port, client_cmd_for_port):
    """Runs a client through a relay to the server and returns what the server sent."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    port = listener.getsockname()[1]
    got = bytearray()

    def serve():
        conn, _ = listener.accept()
        up = socket.create_connection(("127.0.0.1", server_port))
        conn.settimeout(5)
        up.settimeout(5)

        def forward():
            try:
                while True:
                    chunk = conn.recv(65536)
                    if not chunk:
                        break
                    up.sendall(chunk)
            except OSError:
                pass

        requests = threading.Thread(target=forward)
        requests.start()
        try:
            while True:
                chunk = up.recv(65536)
                if not chunk:
                    break
                got.extend(chunk)
                conn.sendall(chunk)
        except OSError:
            pass
        conn.close()
        up.close()
        requests.join(5)

    t = threading.Thread(target=serve)
    t.start()
    subprocess.run(client_cmd_for_port(port), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
    t.join(10)
    listener.close()
    return bytes(got)


def settings_file_seeds(seeds, whole):
    """The settings file target's inputs from the sample's config.bin (whole): the layout byte
    (bit 0 a file in the memory's folder, bit 1 on the card, bits 2 and 3 the user's files beside
    them), the memory's file's length in two bytes, the memory's file, the card's. The sample as it
    is on the card and in the memory, then the damage a device meets (zeroed, cut, another version,
    another size) in either folder, with a whole file or only the user's files in the other one."""
    def put(name, layout, memory, card):
        seeds.put("settings", "fuzz_settings_file", name,
                  bytes([layout, len(memory) & 0xFF, len(memory) >> 8]) + memory + card)

    put("sample-on-card", 0x0A, b"", whole)
    put("sample-in-memory", 0x05, whole, b"")
    put("sample-in-both", 0x0B, whole, whole)
    damages = (("zeroed", bytes(len(whole))), ("cut", whole[:600]),
               ("other-version", struct.pack("<i", 99) + whole[4:]), ("other-size", whole + bytes(4)))
    for label, damaged in damages:
        for place, bit in (("memory", 0), ("card", 1)):
            other = 1 - bit
            # A whole file beside the user's files in the other folder; or those files there alone.
            files = [b"", b""]
            files[bit] = damaged
            files[other] = whole
            put("%s-in-%s-other-whole" % (label, place), (1 << bit) | (1 << other) | (4 << other), *files)
            files[other] = b""
            put("%s-in-%s-other-none" % (label, place), (1 << bit) | (4 << other), *files)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", required=True)
    p.add_argument("--sample", required=True)
    p.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz"))
    o = p.parse_args()
    build, sample = os.path.abspath(o.build), os.path.abspath(o.sample)
    seeds = Seeds(os.path.abspath(o.out))
    data = os.path.join(sample, "Storage Card", "MapData")
    user = os.path.join(sample, "Storage Card", "VelkoData")
    work = tempfile.mkdtemp(prefix="velko-fuzz-seeds-")
    try:
        dev = os.path.join(work, "dev")
        shutil.copytree(sample, dev, symlinks=True)

        # Tables and lists as the sample holds them.
        seeds.put("admin", "fuzz_admin", "sample-admin-db", read(os.path.join(data, "SearchDB", "Admin.db")))
        seeds.put("gpsconfig", "fuzz_gps_config", "sample-model-table",
                  read(os.path.join(sample, "Program Files", "Velko", "PDAGPSConfig.bin")))
        seeds.put("guide", "fuzz_guide_points", "sample-guide-points",
                  read(os.path.join(data, "POINT", "newGuidePoint.MDC")))
        seeds.put("guide", "fuzz_guide_facilities", "sample-rest-areas",
                  b"\x00" + read(os.path.join(data, "Wave", "RestareaDB.db")))
        seeds.put("guide", "fuzz_guide_facilities", "sample-highways",
                  b"\x01" + read(os.path.join(data, "Wave", "HighwayDB.db")))
        for k, name in ((0, "Wav.idx"), (2, "AddWav.idx"), (4, "MsgWav.idx")):
            seeds.put("guide", "fuzz_guide_voice", "sample-" + name.lower().replace(".", "-"),
                      bytes([k]) + read(os.path.join(data, "Wave", name)))
        for name in ("AREANAME.MDC", "ROAD_HIGHWAY.MDC", "ROAD_MAIN_S.MDC", "SYMBOL.MDC", "TOWN.MDC"):
            seeds.put("layers", "fuzz_layers", "sample-" + name.lower().replace(".", "-"),
                      read(os.path.join(data, "MAP", name)))
        seeds.put("layers", "fuzz_layers", "sample-neigh-lpg-mdc", read(os.path.join(data, "NEIGH", "LPG.MDC")))
        seeds.put("mapdoc", "fuzz_level_table", "sample-level-table", read(os.path.join(data, "level.bin")))
        for n, name in enumerate(("가람-나루R.vkp", "메모R.vkp", "이전경로R.vkp")):
            seeds.put("routefile", "fuzz_routefile", "sample-saved-route-%d" % (n + 1), read(os.path.join(user, name)))
        seeds.put("search", "fuzz_search", "sample-name-db", read(os.path.join(data, "SearchDB", "aVelko.db")))
        seeds.put("search", "fuzz_search", "sample-theme", read(os.path.join(data, "SearchDB", "Theme", "가람명소.thm")))
        seeds.put("search", "fuzz_search", "sample-nearby-bank", read(os.path.join(data, "NEIGH", "BANK.MDC")))
        seeds.put("search", "fuzz_search", "sample-admin-names", read(os.path.join(data, "SearchDB", "AdminName.db")))
        for label, name in (("settings", "config.bin"), ("safe-points", "guidepoint"), ("points", "position"),
                            ("points-folder", "출장.pos")):
            seeds.put("shelldata", "fuzz_shell_data", "sample-" + label, read(os.path.join(user, name)))
        settings_file_seeds(seeds, read(os.path.join(user, "config.bin")))
        seeds.put("shelldata", "fuzz_shell_data", "sample-recent",
                  read(os.path.join(sample, "My Documents", "Velko", "DestPosition")))
        seeds.put("userlists", "fuzz_user_lists", "recent-destinations",
                  b"\x00" + read(os.path.join(sample, "My Documents", "Velko", "DestPosition")))
        seeds.put("userlists", "fuzz_user_lists", "safe-points-added", b"\x01" + read(os.path.join(user, "guidepoint")))
        seeds.put("userlists", "fuzz_user_lists", "safe-points-switched-off",
                  b"\x02" + read(os.path.join(user, "Dguidepoint")))
        seeds.put("userlists", "fuzz_user_lists", "registered-points-default", b"\x03" + read(os.path.join(user, "position")))
        seeds.put("userlists", "fuzz_user_lists", "registered-points-folder", b"\x03" + read(os.path.join(user, "출장.pos")))
        seeds.put("store", "fuzz_store_registry", "sample-registry", read(os.path.join(sample, "registry.reg")))
        # A switch's record moving every entry of the sample's storage folder from the card to the
        # memory, the settings written last.
        names = sorted(n for n in os.listdir(user) if n.lower() != "config.bin")
        record = b"velko storage change from 1 to 0\n"
        record += b"".join(b"moved\t" + os.fsencode(n) + b"\t\n" for n in names)
        record += b"settings\tconfig.bin\t\nend %d\n" % (len(names) + 1)
        seeds.put("storagechange", "fuzz_storage_change", "sample-card-to-memory", record)
        seeds.put("trafficpages", "fuzz_traffic_roads", "sample-road-tables", read(os.path.join(data, "DARC", "DLevel1.db")))
        # The broadcast: the frequency table (mode 2), the content tables (modes 4-9).
        seeds.put("darc", "fuzz_darc", "sample-frequencies", b"\x02" + read(os.path.join(data, "DARC", "Freq.bin")))
        for mode, name in ((4, "SIMID.bin"), (5, "SIMTable01.bin"), (6, "WIMTable01.bin"), (7, "WIMID_Cur.bin"),
                           (8, "WIMID_Short.bin"), (9, "WIMID_Week.bin")):
            seeds.put("darccontent", "fuzz_darc_content", "sample-" + name.lower().replace(".", "-"),
                      bytes([mode]) + read(os.path.join(data, "DARC", name)))
        # The receiver unit's byte stream for the sample: traffic (mode 0), and with the content
        # through the receiver link (mode 11).
        stream = os.path.join(work, "stream.bin")
        run([tool(build, "velko-darcsynth"), "--root", dev, "--seconds", "4", "--out", stream])
        seeds.put("darc", "fuzz_darc", "sample-unit-stream", b"\x00" + read(stream)[:MAX_SEED - 1])
        run([tool(build, "velko-darcsynth"), "--root", dev, "--seconds", "40", "--content", "--out", stream])
        seeds.put("darccontent", "fuzz_darc_content", "sample-unit-stream", b"\x0b" + read(stream)[:MAX_SEED - 1])

        # A drive along a sample route: NMEA (piece sizes from the first byte) and the unit's frames.
        run([tool(build, "velko-route"), "--root", dev, "--net", "--from", "45735368,13536388",
             "--to", "45762670,13505493", "--save", "seeds"])
        route = os.path.join(dev, "Storage Card", "VelkoData", "seedsR.vkp")
        seeds.put("routefile", "fuzz_routefile", "sample-planned-route", read(route))
        nmea = os.path.join(work, "drive.nmea")
        run([tool(build, "velko-gpssynth"), "--route", route, "--speed", "60", "--seed", "1", "--out", nmea])
        text = read(nmea)
        seeds.put("gps", "fuzz_gps_nmea", "sample-drive", b"\x00" + text[:16 * 1024])
        seeds.put("gps", "fuzz_gps_nmea", "sample-drive-pieces", b"\x0b" + text[16 * 1024:24 * 1024])
        unit = os.path.join(work, "drive.unit")
        run([tool(build, "velko-gpssynth"), "--route", route, "--speed", "60", "--seed", "1", "--unit", "--out", unit])
        seeds.put("gps", "fuzz_gps_unit", "sample-drive-unit", b"\x00" + read(unit)[:16 * 1024])

        # A short headless run of velko on the copy: the trail and the object stores it leaves.
        script = os.path.join(work, "run.script")
        with open(script, "w") as f:
            f.write("answer ok\nwait 500\ntap 144 249\nwait 200\nquit\n")
        run([tool(build, "velko"), "--root", dev, "--headless", script, "--out",
             os.path.join(work, "out"), "--builtin-font"])
        locus = read(os.path.join(dev, "My Documents", "Velko", "locus.bin"))
        # An odd first byte lays the rest at the end of a whole trail file: its fields and last points.
        seeds.put("match", "fuzz_match_locus", "sample-trail-end", b"\x01" + locus[-4096:])
        store = os.path.join(dev, "objectstore")
        for name in sorted(os.listdir(store)):
            if name.endswith(".cedb"):
                seeds.put("store", "fuzz_store_objectstore", "sample-" + name.replace("%20", "-")[:-5],
                          read(os.path.join(store, name)))

        # The loopback route servers: their replies as they come off the socket (bus: first byte
        # even, subway: odd) and the saved answers.
        server = subprocess.Popen([tool(build, "velko-transitd"), "--bus-port", "0", "--subway-port", "0"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True)
        try:
            ports = server.stdout.readline()
            bus = int(ports.split("bus_port=")[1].split()[0])
            subway = int(ports.split("subway_port=")[1].split()[0])
            hall, dasom = "203378,532090", "215625,523778"
            for kind, port, first in (("bus", bus, b"\x00"), ("subway", subway, b"\x01")):
                reply = relay_reply(port, lambda p, k=kind: [tool(build, "velko-transit"), k, "--port", str(p),
                                                             "--from", hall, "--to", dasom])
                seeds.put("transit", "fuzz_transit_reply", "sample-" + kind, first + reply)
                saved = os.path.join(work, kind + ".vkp")
                run([tool(build, "velko-transit"), kind, "--port", str(port), "--from", hall, "--to", dasom,
                     "--save", saved])
                seeds.put("transit", "fuzz_transit_file", "sample-" + kind, read(saved))
        finally:
            server.stdin.close()
            server.wait(10)

        # The skin: a few of the archive's own PNG entries, and a small archive of them laid out as
        # the sample's (header word, three 16-bit values with the entry count second, 264-byte
        # entries of a name, an offset and a size, then the data).
        archive = read(os.path.join(sample, "Program Files", "Velko", "res", "ResData.bin"))
        count = struct.unpack_from("<h", archive, 6)[0]
        entries = []
        for i in range(count):
            at = 10 + 264 * i
            name = archive[at:at + 256]
            offset, size = struct.unpack_from("<II", archive, at + 256)
            entries.append((name, archive[offset:offset + size]))
        small = sorted((e for e in entries if len(e[1]) <= 2048), key=lambda e: len(e[1]))
        picked = small[:: max(1, len(small) // 8)][:8]
        for n, (name, png) in enumerate(picked[:4]):
            seeds.put("skin", "fuzz_skin_png", "sample-image-%d" % n, png)
        head = archive[:4] + struct.pack("<HhH", struct.unpack_from("<H", archive, 4)[0], len(picked),
                                         struct.unpack_from("<H", archive, 8)[0])
        at = 10 + 264 * len(picked)
        index, body = b"", b""
        for name, png in picked:
            index += name + struct.pack("<II", at + len(body), len(png))
            body += png
        seeds.put("skin", "fuzz_skin_archive", "sample-small-archive", head + index + body)

        # Roads and stocks of interest, as the traffic sheet saves them over the sample's broadcast.
        stream = os.path.join(work, "traffic.bin")
        run([tool(build, "velko-darcsynth"), "--root", dev, "--seconds", "20", "--out", stream])
        here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "darcview")
        run([tool(build, "velko-darcview"), "--root", dev, "--stream", stream, "--script",
             os.path.join(here, "browse.script"), "--out", os.path.join(work, "browse")])
        seeds.put("trafficpages", "fuzz_interest_roads", "sample-interest-roads", read(os.path.join(user_copy(dev), "itraffic.bin")))
        run([tool(build, "velko-darcsynth"), "--root", dev, "--seconds", "20", "--seed", "4", "--content",
             "--out", stream])
        run([tool(build, "velko-darcview"), "--root", dev, "--stream", stream, "--script",
             os.path.join(here, "content.script"), "--out", os.path.join(work, "content")])
        # The first byte 0: no search text, then the file.
        seeds.put("stockpages", "fuzz_interest_stocks", "sample-interest-stocks",
                  b"\x00" + read(os.path.join(user_copy(dev), "stock.bin")))

        # The road network: the national one is megabytes, so a fixture network from the same
        # builder, each file after its 16-bit length.
        fixture = os.path.join(work, "fixture")
        run([tool(build, "velko-mkdevice"), "--out", fixture, "--network", "fixture:grid3x3", "--quiet"])
        mr = None
        for base, dirs, files in os.walk(fixture):
            if os.path.basename(base).lower() == "mrdata":
                mr = base
        names = ["MRManage.bin", "MRNode.bin", "MRLink.bin", "MRVertex.bin", "MRCross.bin", "MRNeighb.bin",
                 "MRGuide.bin", "MRCrossName.bin", "LinkIDvsCode.db", "RoadNameIndex.bin", "RoadNameTbl.bin"]
        blob = b""
        for name in names:
            path = os.path.join(mr, name)
            blob += with_length(read(path)[:0xFFFF] if os.path.exists(path) else b"")
        seeds.put("network", "fuzz_network", "fixture-grid3x3", blob)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for line in seeds.written:
        print("seed", line)
    print("seeds=%d" % len(seeds.written))


if __name__ == "__main__":
    main()
