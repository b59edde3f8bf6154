// The main view's answers to the multi-route search (routes/MultiRoute.h): the map held where the
// search leaves it and the voice message said when the routes are found.
#include "app/view/CMainView.h"

#include "position/GuideManager.h"

void CMainView::HoldMultiRouteMap() {
    StopAutoReturn();
    StopFollowing();
}

void CMainView::PlayMultiRouteMessage(int id) {
    if (m_guide) m_guide->PlayMessage(id);
}
