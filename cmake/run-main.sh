#!/usr/bin/env bash
# The program's main job on the built-in sample device: the navigator itself. With a display it
# opens velko's window on a working copy of the sample device (BUILD/device, whose user files are
# kept when the sample is rebuilt) until the window is closed, a drive replayed into its receiver
# and guided along its route; without one it runs the showcase (cmake/showcase.py: velko headless
# with cmake/showcase.script on a copy of the sample device), writes the frames, logs and the
# contact sheet BUILD/run/showcase.png and prints a line per step and frames=, sounds= and exit=
# (failing when velko does or a step was not seen).
set -euo pipefail
build=${1:-build/release}
here=$(cd "$(dirname "$0")" && pwd)
sample="$build/sample"
builder="$build/bin/velko-mkdevice"
# The builder keeps its spoken clips in the build folder, so that building the sample again is quick.
export VELKO_VOICE_CACHE="${VELKO_VOICE_CACHE:-$build/voice-cache}"
velko="$build/bin/velko"
# (Re)build the sample device when it is missing, older than its builder, or its build did not
# finish (a make run stopped while it was written leaves the root marked).
if [ ! -f "$sample/device.ini" ] || [ "$builder" -nt "$sample/device.ini" ] || [ -e "$sample/device.unfinished" ]; then
  echo "building the sample device in $sample"
  # The build's own device, which nothing runs on (velko runs on the working copy): made anew.
  rm -rf "$sample"
  "$builder" --out "$sample"
fi
# A window where a display answers; a DISPLAY left from another session (its server gone) is no
# display: the showcase runs headless, as where none is set.
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && ! why=$(python3 "$here/display_usable.py"); then
  echo "no window: $why; the showcase runs headless"
  DISPLAY=
  WAYLAND_DISPLAY=
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # The window runs on the user's working copy of the sample (BUILD/device): what the user saves
  # there (recent destinations, points, settings) stays across rebuilds of the sample.
  bash "$here/device-copy.sh" "$sample" "$build/device"
  built=$sample
  sample="$build/device"
  # A drive along a sample route (eastbound on 누리고속도로, out at 가람IC and up into the town to
  # 가람시청), synthesised as NMEA at 60 km/h and replayed in a loop into COM1 (DIR/dev/COM1, where
  # velko looks for it), so the car follows its fixes in the window. The same route is the
  # device's current route (RouteTbl.bin) when velko starts: the car is guided along it, with the
  # turn arrow, the highway panel and spoken prompts, to 가람시청. Without the tools' output velko
  # runs without a feed.
  feed=$(mktemp -d)
  replayer=
  cleanup() {
    [ -n "$replayer" ] && kill "$replayer" 2> /dev/null
    [ -L "$sample/dev/COM1" ] && rm -f "$sample/dev/COM1"
    rm -rf "${feed:?}"
  }
  trap cleanup EXIT
  # velko-route saves the route where the program lists its saved routes, on the build's own device
  # (never among the user's routes on the working copy), and it is taken out of there at once. It
  # never saves over a route: one an earlier run left (stopped before it took it away) goes first.
  saved="$built/Storage Card/VelkoData/runfeedR.vkp"
  rm -f "$saved"
  if "$build/bin/velko-route" --root "$built" --net --from 45729040,13495908 \
       --to 45763755,13506271 --save runfeed > /dev/null 2>&1 && mv "$saved" "$feed/route.vkp" &&
     "$build/bin/velko-gpssynth" --route "$feed/route.vkp" --speed 60 --seed 1 \
       --out "$feed/drive.nmea" 2> /dev/null &&
     mkdir -p "$sample/My Documents/Velko" &&
     cp "$feed/route.vkp" "$sample/My Documents/Velko/RouteTbl.bin.new" &&
     mv "$sample/My Documents/Velko/RouteTbl.bin.new" "$sample/My Documents/Velko/RouteTbl.bin"; then
    mkdir -p "$sample/dev"
    if [ ! -e "$sample/dev/COM1" ] || [ -L "$sample/dev/COM1" ]; then
      rm -f "$sample/dev/COM1"
      "$build/bin/velko-gpsreplay" --pty --link "$sample/dev/COM1" --loop "$feed/drive.nmea" \
        > /dev/null 2>&1 &
      replayer=$!
      for _ in 1 2 3 4 5 6 7 8 9 10; do [ -e "$sample/dev/COM1" ] && break; sleep 0.2; done
      echo "gps feed: a drive to 가람시청 replayed into COM1, guided along its route"
    fi
  else
    echo "gps feed: none (the sample route could not be synthesised)"
  fi
  echo "main job: velko on the sample device (close the window to end)"
  set +e
  "$velko" --root "$sample"
  code=$?
  set -e
  echo "exit=$code"
  exit "$code"
fi
python3 "$here/showcase.py" --build "$build" --sample "$sample" --out "$build/run"
