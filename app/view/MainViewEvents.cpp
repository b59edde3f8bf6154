// The main view's answers to the information line, the safe-zone deletion, the Dorva move and
// the hand-over (view/ViewEvents.h): the map held while a moved-to point is placed, and what the
// next map tap means after it.
#include "app/view/CMainView.h"

#include "app/points/PointDialogBase.h"

void CMainView::HoldMapForMove() {
    StopAutoReturn();
    m_markers.SetState(CSearchMarkers::kNone);
}

void CMainView::PickAfterEventsPoint(int kind) {
    SetPointPickMode(kind == CPointDialogBase::kTypeStart         ? kPickStart
                     : kind == CPointDialogBase::kTypeDestination ? kPickGoal
                     : kind == CPointDialogBase::kTypeWaypoint    ? kPickWaypoint
                                                                  : kPickMove);
}
