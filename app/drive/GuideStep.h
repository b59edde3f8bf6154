// One guidance step, the same for a real drive's fixes (drive/FixWork, on the GPS reader thread)
// and for the simulated drive's steps (the view's answer to drive/SimulatedDrive): a change to how
// a position is guided along the route is made here once. The callers keep what is theirs: the
// locks they hold, the vehicle record they guide, the highway panel's state they pass, and where
// the result goes (a fix's snapshot, the simulated drive's display).
#pragma once

class CGuideInfo;
class CGuideManager;
class CGuideSafePoints;
class CRouteManager;
class CRoutePath;
struct MatchResult;

namespace guide_step {

// Guides the car one step and fills info's turn display. With a path (the route's entry 1 held by
// the caller): the route's progress up to item, then the step towards the next waypoint still
// ahead and the destination (in network coordinates, as guidance measures). Without one: the step
// on the position alone. cont is guidance's own result (0 once it has ended). Called under the
// guidance lock.
void Guide(CGuideManager& guide, CRouteManager& routes, CGuideSafePoints& points, const MatchResult& car,
           CRoutePath* path, int item, int& cont, CGuideInfo& info);

// Fills info's highway display for the panel's page and list. When the first page of a chosen
// kind has nothing ahead, the panel goes back to its whole list: the display is filled for that
// and the command of the list shown (which the panel takes as "the whole list") is returned;
// null otherwise.
const char16_t* FillHighway(CGuideManager& guide, const MatchResult& car, CRoutePath* path, int page,
                            int list, CGuideInfo& info);

} // namespace guide_step
