#include "app/view/ViewOverlay.h"

#include "app/drive/VehicleMatcher.h"
#include "app/points/PointDialogBase.h"
#include "app/points/PositionStore.h"
#include "app/points/SafePointList.h"
#include "app/shell/LockSet.h"
#include "app/shell/MapDocState.h"
#include "app/view/MapMarkIcon.h"

#include "base/Coords.h"
#include "mapview/MapWnd.h"
#include "platform/gdi/AfxGdi.h"
#include "position/Geometry.h"
#include "position/LocusRecorder.h"
#include "route/RouteManager.h"
#include "route/RoutePath.h"
#include "skinui/NaviBitmap.h"
#include "skinui/NaviSymbolManager.h"
#include "skinui/controls/NaviCarMark.h"
#include "skinui/controls/NaviSafeZoneMark.h"
#include "skinui/main/NaviMainScreen.h"

#include <cstdlib>

namespace {

// The box behind a saved position's name: light yellow.
constexpr COLORREF kSavedNameFill = 0xA5FFFF;
constexpr UINT kBoxedTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
constexpr DWORD kDrawLockMs = 10;

template <class T> T* Control(NaviMainScreen* screen, const char16_t* name) {
    return screen ? dynamic_cast<T*>(screen->FindControl(name)) : nullptr;
}

} // namespace

CRouteDrawLock::CRouteDrawLock(CLockSet* set, bool heldHere) : m_set(set) {
    if (!set || heldHere) {
        m_held = true;
        return;
    }
    m_taken = !set->IsLocked(0) && set->Lock(0, kDrawLockMs);
    m_held = m_taken;
}

CRouteDrawLock::~CRouteDrawLock() {
    if (m_taken) m_set->Unlock(0);
}

CViewOverlay::CViewOverlay(IOverlayHost& host, CRouteManager& routes, CMapWnd& map, CVehicleMatcher& matcher)
    : m_host(host), m_routeManager(routes), m_mapWnd(map), m_matcher(matcher) {}

CViewOverlay::~CViewOverlay() = default;

void CViewOverlay::MakeMarkIcon() {
    m_markIcon = std::make_unique<CMapMarkIcon>();
}

void CViewOverlay::DropMarkIcon() {
    m_markIcon.reset();
}

bool CViewOverlay::IsMenuOpen() {
    NaviMainScreen* screen = m_host.OverlayScreen();
    return screen && !screen->GetMenuName().IsEmpty();
}

void CViewOverlay::DrawPhase0(CDC* dc) {
    KeepMarksClear(dc);
    const bool onFoot = m_host.OverlayOnFoot();
    const bool overlayOff = m_host.OverlayOff();
    if (!onFoot) {
        // The route results change under a re-route or a search: drawn under entry 0, left out of
        // this frame while it is busy. This thread's own route operation holds it while a menu
        // may repaint the map: the results are drawn then only with the menu open. Another
        // thread's hold is never drawn through, menu or not (the results may be replaced under
        // the drawing).
        const bool heldHere = m_host.OverlayHoldsRoute();
        const CRouteDrawLock lock(m_host.OverlayLocks(), heldHere);
        if (lock.Held() && (!heldHere || IsMenuOpen())) m_routeManager.DrawResultRoutes(dc, m_mapWnd);
    }
    CLocusRecorder* trail = m_host.OverlayTrail();
    if (!overlayOff && trail && m_host.OverlayTrailShown()) {
        // The GPS thread adds to the trail while it is drawn.
        std::lock_guard guard(m_host.OverlayTrailLock());
        if (trail->HasPoints()) trail->Draw(*dc, m_mapWnd, 2, m_host.OverlayLevel());
    }
    if (overlayOff) return;
    if (!onFoot) {
        if (!m_routeManager.HasGoal()) return;
        std::int32_t cx = 0, cy = 0;
        m_mapWnd.GetCenter(cx, cy);
        const POINT goal = m_routeManager.GetGoalPos();
        const POINT line[2] = {POINT{cx, cy}, goal};
        CPen pen(PS_DASH, 1, kGoalLineColour);
        CPen* old = dc->SelectObject(&pen);
        m_mapWnd.DrawPolyline(dc, line, 2);
        dc->SelectObject(old);
    } else {
        const POINT target = m_routeManager.GetTargetPos();
        const POINT car = m_host.OverlayCar();
        if (target.x < 0 || target.y < 0 || car.x < 0 || car.y < 0) return;
        const POINT line[2] = {car, target};
        CPen pen(PS_SOLID, 5, kWalkLineColour);
        CPen* old = dc->SelectObject(&pen);
        m_mapWnd.DrawPolyline(dc, line, 2);
        dc->SelectObject(old);
    }
}

void CViewOverlay::DrawPhase1(CDC* dc) {
    DrawSavedPositions(dc);
    DrawHandMarker(dc);
    NaviMainScreen* screen = m_host.OverlayScreen();
    const POINT carAt = m_host.OverlayCar();
    const int headingIndex = m_host.OverlayHeadingIndex();
    const int viewMode = m_host.OverlayViewMode();
    const bool carKnown = carAt.x >= 0 && carAt.y >= 0 && headingIndex >= 0;
    if (auto* car = Control<NaviCarMark>(screen, u"Car")) {
        if (carKnown) {
            std::int32_t sx = carAt.x, sy = carAt.y;
            m_mapWnd.PointToScreen(sx, sy);
            car->SetPos(sx, sy);
            car->SetCarIndex(viewMode == 1   ? kCarImageHeadingUp
                             : viewMode == 2 ? kCarImageBird
                                             : headingIndex);
        }
    }
    if (m_host.OverlayLevel() > 4) {
        DrawSafePoints(dc);
        DrawSafeAlertSign(dc);
    }
    if (!m_host.OverlayOnFoot())
        m_routeManager.DrawRoutes(dc, m_mapWnd);
    else
        m_routeManager.DrawPinMarker(dc, m_mapWnd);
    DrawFacilityMarks(dc);
    if (carKnown) {
        int direction = kNoDirection;
        if (viewMode == 2) {
            direction = kBirdDirection;
        } else {
            const POINT target = m_routeManager.GetTargetPos();
            if (m_routeManager.HasGoal() && target.x >= 0 && target.y >= 0) {
                std::int32_t cx = 0, cy = 0;
                m_mapWnd.GetCenter(cx, cy);
                direction = static_cast<int>(CalcBearing(cx, cy, target.x, target.y)) / 10;
                // Heading up: relative to the heading, kept in 0-35 (the difference may be negative).
                if (viewMode == 1) direction = ((direction - headingIndex) % 36 + 36) % 36;
            }
        }
        m_host.SetOverlayDirection(direction);
        if (auto* car = Control<NaviCarMark>(screen, u"Car")) car->SetCircleIndex(direction);
    }
    if (!m_host.OverlayFollowing() && screen && screen->GetSymbolManager()) {
        std::int32_t cx = 0, cy = 0;
        m_mapWnd.GetCenter(cx, cy);
        m_mapWnd.PointToScreen(cx, cy);
        screen->GetSymbolManager()->DrawSymbol(dc, 15, cx - 19, cy - 19);
    }
    m_host.DrawOverlaySearchMarks(dc);
    m_host.OverlayFrameDrawn();
}

void CViewOverlay::DrawHandMarker(CDC* dc) {
    const POINT handover = m_host.OverlayHandoverPoint();
    NaviMainScreen* screen = m_host.OverlayScreen();
    if (m_host.OverlayLevel() <= 3 || handover.x < 0 || handover.y < 0 || !screen) return;
    NaviSymbolManager* symbols = screen->GetSymbolManager();
    if (!symbols) return;
    std::int32_t x = handover.x, y = handover.y;
    m_mapWnd.PointToScreen(x, y);
    if (m_host.OverlayPointShown(POINT{x, y})) symbols->DrawHand(dc->GetSafeHdc(), x, y);
}

void CViewOverlay::DrawFacilityMarks(CDC* dc) {
    if (!m_markIcon || m_host.OverlayGuiding() || (m_facilityMarks[0] < 0 && m_facilityMarks[1] < 0)) return;
    if (!m_host.OverlayFollowing()) return;
    if (m_routeManager.GetRouteOption(0) == 0) return;
    // The route and the engines change under the per-fix work and a re-route: this frame leaves
    // the markers out while either is busy.
    const CRouteDrawLock route(m_host.OverlayLocks(), m_host.OverlayHoldsRoute());
    if (!route.Held()) return;
    CVehicleMatcher::Hold engines(m_matcher, 10);
    if (!engines.Held()) return;
    CMapMatchBase* engine = engines.Engine();
    const CRoute* selected = m_routeManager.SelectedRoute();
    const CRoutePath* path = selected ? selected->path.get() : nullptr;
    for (int k : m_facilityMarks) {
        if (k < 0 || !path || !engine) continue;
        RouteFacility facility;
        int mapId = 0, linkId = 0;
        std::uint16_t directionAndKind = 0;
        if (!path->GetFacility(k, facility, CRoutePath::kCodeAllButJunction) ||
            !path->GetItemIds(facility.entry.itemIndex, mapId, linkId, directionAndKind))
            continue;
        // The facility's place: the end of its link in the direction the route takes it.
        std::int32_t netX = 0, netY = 0;
        std::int16_t heading = 0;
        if (!engine->GetLinkEnd(mapId, linkId, directionAndKind & 0xFF, netX, netY, heading)) continue;
        std::int32_t x = 0, y = 0;
        NetToMapCoord(netX, netY, x, y);
        m_mapWnd.PointToScreen(x, y);
        m_markIcon->SetPoint(x, y);
        m_markIcon->Draw(dc);
    }
}

RECT CViewOverlay::BoxedTextRect(CDC* dc, const CString& text, int x, int y, RECT& textRect) {
    textRect = RECT{x, y, x, y};
    CString measured = text;
    dc->DrawText(measured, &textRect, kBoxedTextFormat | DT_CALCRECT);
    RECT box = textRect;
    ::InflateRect(&box, 2, 2);
    return box;
}

void CViewOverlay::DrawBoxedText(CDC* dc, const CString& text, int x, int y, COLORREF fill) {
    if (!dc || text.IsEmpty()) return;
    RECT rect;
    const RECT box = BoxedTextRect(dc, text, x, y, rect);
    CPen frame(PS_SOLID, 1, RGB(64, 64, 64));
    CBrush brush(fill);
    CPen* oldPen = dc->SelectObject(&frame);
    CBrush* oldBrush = dc->SelectObject(&brush);
    dc->Rectangle(&box);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->SetTextColor(RGB(0, 0, 0));
    dc->DrawText(text, &rect, kBoxedTextFormat);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
}

std::vector<std::pair<const CPosRecord*, POINT>> CViewOverlay::ShownSavedPositions() {
    std::vector<std::pair<const CPosRecord*, POINT>> shown;
    const CMapDocState* doc = m_host.OverlayDoc();
    if (!doc || !doc->savedPositionsExist || m_host.OverlayLevel() <= 7) return shown;
    for (const CPosRecord& position : CPositionStore::Instance().GetAll()) {
        // The store keeps network coordinates.
        std::int32_t x = 0, y = 0;
        NetToMapCoord(position.x, position.y, x, y);
        m_mapWnd.PointToScreen(x, y);
        if (m_host.OverlayPointShown(POINT{x, y})) shown.emplace_back(&position, POINT{x, y});
    }
    return shown;
}

// Where the registered points, the car and the goal flag will stand in this frame, given to the map
// before its labels are drawn: a name the user registered on a landmark is not drawn over the
// map's own name and symbol for it, and no facility's picture lies on the car.
void CViewOverlay::KeepMarksClear(CDC* dc) {
    if (m_host.OverlayOff()) return;
    NaviMainScreen* screen = m_host.OverlayScreen();
    NaviSymbolManager* symbols = screen ? screen->GetSymbolManager() : nullptr;
    const auto keepImage = [this](const NaviBitmap* image, int x, int y) {
        if (image) m_mapWnd.KeepClear(RECT{x, y, x + image->GetWidth(), y + std::abs(image->GetHeight())});
    };
    for (const auto& [position, at] : ShownSavedPositions()) {
        // The name's box as DrawBoxedText draws it, then the icon's.
        const CString name = CPointDialogBase::FromCp949(position->name, CPosRecord::kNameSize);
        RECT text;
        if (!name.IsEmpty()) m_mapWnd.KeepClear(BoxedTextRect(dc, name, at.x + 20, at.y - 11, text));
        if (symbols) keepImage(symbols->InterestIcon(position->value2), at.x - 20, at.y - 13);
    }
    // The car: no map label or picture is drawn on it. Its image stands centred on its point; the
    // bird's-eye car is drawn in two pieces over 44 x 26 pixels around it.
    const POINT carAt = m_host.OverlayCar();
    const int headingIndex = m_host.OverlayHeadingIndex();
    if (carAt.x >= 0 && carAt.y >= 0 && headingIndex >= 0) {
        std::int32_t x = carAt.x, y = carAt.y;
        m_mapWnd.PointToScreen(x, y);
        const int viewMode = m_host.OverlayViewMode();
        const int index = viewMode == 1 ? kCarImageHeadingUp : viewMode == 2 ? kCarImageBird : headingIndex;
        int halfW = 22, halfH = 13;
        if (auto* car = Control<NaviCarMark>(screen, u"Car"))
            if (const NaviBitmap* image = car->GetCarImage(index)) {
                halfW = image->GetWidth() / 2;
                halfH = std::abs(image->GetHeight()) / 2;
            }
        m_mapWnd.KeepClear(RECT{x - halfW, y - halfH, x + halfW, y + halfH});
    }
    if (!m_host.OverlayOnFoot() && m_routeManager.HasGoal() && symbols) {
        // The goal flag hangs from its point: its top-left 7 left of and 28 above it.
        const POINT goal = m_routeManager.GetGoalPos();
        std::int32_t x = goal.x, y = goal.y;
        m_mapWnd.PointToScreen(x, y);
        keepImage(symbols->Symbol(1), x - 7, y - 28);
    }
}

void CViewOverlay::DrawSavedPositions(CDC* dc) {
    NaviMainScreen* screen = m_host.OverlayScreen();
    NaviSymbolManager* symbols = screen ? screen->GetSymbolManager() : nullptr;
    for (const auto& [position, at] : ShownSavedPositions()) {
        DrawBoxedText(dc, CPointDialogBase::FromCp949(position->name, CPosRecord::kNameSize), at.x + 20,
                      at.y - 11, kSavedNameFill);
        // The record's second byte is the icon, the first the speaker (voice) setting.
        if (symbols)
            symbols->DrawInterestIcon(dc, position->value2, position->value1 != 0, at.x - 20, at.y - 13);
    }
}

void CViewOverlay::DrawSafePoints(CDC* dc) {
    const CMapDocState* doc = m_host.OverlayDoc();
    if (!doc || !doc->safePointsExist || m_host.OverlayLevel() <= 6) return;
    auto* mark = Control<NaviSafeZoneMark>(m_host.OverlayScreen(), u"SafeZone");
    const CSafePointList& points = CSafePointList::Added();
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    // The numbers in the map's own text colour, which stands out from the colours of the scheme
    // in use (black by day, white on the night map).
    const COLORREF oldColour = dc->SetTextColor(doc->textColor);
    for (int i = 0; i < points.GetCount(); ++i) {
        const CSafePointRecord* point = points.GetAt(i);
        if (!point) continue;
        // The points are kept in network coordinates.
        std::int32_t x = 0, y = 0;
        NetToMapCoord(point->x, point->y, x, y);
        m_mapWnd.PointToScreen(x, y);
        if (!m_host.OverlayPointShown(POINT{x, y})) continue;
        if (mark) mark->DrawSign(dc, x - 16, y - 24, 1);
        // Numbered in the list's order, from 1.
        CString number;
        number.Format(u"@%d", i + 1);
        dc->ExtTextOut(x + 8, y - 20, 0, nullptr, number, nullptr);
    }
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
}

void CViewOverlay::DrawSafeAlertSign(CDC* dc) {
    auto* mark = Control<NaviSafeZoneMark>(m_host.OverlayScreen(), u"SafeZone");
    if (!mark || !mark->IsAlertVisible(false)) return;
    // The alert's point in network coordinates, then its kind: 1, 2 and 3 have signs 4, 2 and 3.
    int netX = 0, netY = 0, kind = 0;
    mark->GetAlertAll(&netX, &netY, nullptr, nullptr, nullptr, &kind);
    static constexpr int kSignOfKind[] = {0, 4, 2, 3};
    if (kind < 1 || kind > 3) return;
    std::int32_t x = 0, y = 0;
    NetToMapCoord(netX, netY, x, y);
    m_mapWnd.PointToScreen(x, y);
    if (m_host.OverlayPointShown(POINT{x, y})) mark->DrawSign(dc, x - 16, y - 23, kSignOfKind[kind]);
}
