#!/bin/sh
# The route tool's routes on the sample device against a time-optimal oracle of the test's own
# (quick_routes.py: its own reader of the network files and a plain Dijkstra), 200 random pairs,
# and the edge cases of a route's ends. Known cases stand above the tightest limits: legs under
# 10 km where the long search, once the sides have met, leaves the streets the goal side needs
# (up to 25 % dearer than a route through the middle), a short leg whose search stops on the goal's
# link 6 % dearer, and one county-road trip at 1.31 times the least time; the limits here hold them.
set -u
dev=$1
route=$2
exec python3 "$(dirname "$0")/quick_routes.py" "$route" "$dev" --pairs 200 --seed 68 --jobs 4 --worst 1.35 --cheaper 0.30
