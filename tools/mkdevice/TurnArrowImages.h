// The turn-arrow pictures of the guidance display: each one shows its manoeuvre (a turn at a
// crossing, keeping left or right at a fork, leaving or joining the expressway, a U-turn, a
// roundabout exit, going on under, over or through something), flat or as seen from behind and
// above the car, on a panel that reads on light and dark maps alike.
#pragma once

#include "platform/base/WinTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace mkdev {

// Whether a manifest style names a turn-arrow picture: "turn-KIND" (flat) or "turn3d-KIND"
// (bird's-eye), KIND one of
//   at-D          a turn at a crossing into the road leaving at D degrees clockwise from ahead
//   uturn         turning back (to the left)
//   keep-left, keep-right                the branch of a fork
//   exit-left, exit-right, exit-ahead    off the expressway, whose carriageway goes on
//   enter-left, enter-right, enter-ahead onto the expressway's slip road
//   under, over   ahead through the underpass / over the flyover
//   side, main    onto the side road (on the right) / staying on the main road
//   crosswalk, toll                      ahead over a crossing / through the toll gates
//   round-D       round the roundabout (anticlockwise) to the exit at D degrees
bool IsTurnArrowStyle(const std::string& style);

// Draws the picture of a turn-arrow style into a w x h image: fill(points, colour) fills one
// polygon in image pixels. The panel is drawn in `panel`, the arrow in `arrow`; the corners
// outside the panel are left to the caller's background. Throws std::runtime_error for a KIND it
// does not know.
void DrawTurnArrow(const std::string& style, int w, int h, COLORREF panel, COLORREF arrow,
                   const std::function<void(const std::vector<POINT>&, COLORREF)>& fill);

} // namespace mkdev
