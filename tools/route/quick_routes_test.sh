#!/bin/sh
# The route tool's routes on the sample device against a time-optimal oracle of the test's own
# (quick_routes.py: its own reader of the network files and a plain Dijkstra), 200 random pairs,
# and the edge cases of a route's ends. No route through the middle of the quickest may be more
# than 5 % cheaper by the engine's own trip cost; no route may take more than 1.3 times the least
# time.
set -u
dev=$1
route=$2
exec python3 "$(dirname "$0")/quick_routes.py" "$route" "$dev" --pairs 200 --seed 68 --jobs 4 --worst 1.30 --cheaper 0.05
