// The user's own places as destinations (see ViewPoints.h): registered points, home, recent
// destinations, safe-driving points and typed coordinates.
#include "app/points/ViewPoints.h"

#include "admin/AdminSearch.h"
#include "app/points/LatLonMoveDlg.h"
#include "app/points/PointCommands.h"
#include "app/points/PointRegDlg.h"
#include "app/points/PointTabDlg.h"
#include "app/points/PositionStore.h"
#include "app/points/RecentDestList.h"
#include "app/points/RecentDestTab.h"
#include "app/shell/AppValues.h"
#include "base/Coords.h"
#include "commondlg/NaviMessageBox.h"
#include "mapview/MapWnd.h"
#include "platform/base/Text.h"
#include "platform/window/AfxControls.h"
#include "position/GpsReceiver.h"
#include "route/RouteManager.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kStringNotWhileParked = 181;
constexpr int kStringOutsideMap = 191;
constexpr int kStringRecentNotSaved = 61206;
constexpr int kMessageSafePointAdded = 21;
// Every show branch passes this to PointsLevel to pick the map level at which the chosen point is
// displayed.
constexpr int kShowLevelStep = 8;

// What the coordinate dialog keeps between openings, for the whole process.
struct LatLonMemory {
    // MoveToLatLon seeds the dialog with these values and writes them back only after OK, so a
    // cancelled opening leaves the last confirmed entry.
    CString texts[CLatLonMoveDlg::kFieldCount];
    bool wgs84 = false;
    int type = CPointDialogBase::kTypeMove;
};
LatLonMemory g_latLon;

void Notice(const CString& text) {
    NaviMessageBox::ShowMessage(text, NaviMessageBox::kNotice);
}

// The same entry: the same waypoint number and name, and the same place. A destination taken from
// the list comes back from the route through network coordinates, which can move its map
// position by a unit or two (about two metres), so the places are compared with that tolerance;
// exact equality would add the same destination again each time it is chosen.
bool SameRecentPlace(const CRecentDestRecord& a, const CRecentDestRecord& b) {
    // With equal kind and name, entries at (1000, 2000) and (1002, 1999) count as the same, while
    // (1003, 2000) does not.
    constexpr std::int32_t kRoundTrip = 2;
    return a.kind == b.kind && std::memcmp(a.name, b.name, CRecentDestRecord::kNameSize) == 0 &&
           std::abs(a.x - b.x) <= kRoundTrip && std::abs(a.y - b.y) <= kRoundTrip;
}

// A name into a code-page-949 field of size bytes, cut before a character that would not fit whole.
void Cp949Field(const CString& text, char* field, std::size_t size) {
    // The conversion comes first, so the field size limits bytes rather than characters.
    const std::string bytes = Utf16ToCp949(text.Str());
    std::size_t n = 0;
    while (n < bytes.size()) {
        // A byte of 0x81 or above starts a two-byte character. For the bytes A, B, lead, trail,
        // lead, trail with size 5, n goes 1, 2, 4 and stops, because the next character would end
        // at byte 6. A lead byte with no trail byte is also dropped.
        const std::size_t width = static_cast<unsigned char>(bytes[n]) >= 0x81 ? 2 : 1;
        if (n + width > size || n + width > bytes.size()) break;
        n += width;
    }
    // Bytes past n are left untouched, so callers pass a zeroed field and the name ends in nulls.
    std::memcpy(field, bytes.data(), n);
}

} // namespace

CString CViewPoints::SafePointName(std::int32_t netX, std::int32_t netY) {
    // NetToDms splits each network coordinate into degrees, minutes and seconds, which fill the
    // fixed-width name. For example, 127°5'9" east and 37°30'0" north give "E1270509 N373000".
    int ed = 0, em = 0, es = 0, nd = 0, nm = 0, ns = 0;
    NetToDms(netX, ed, em, es);
    NetToDms(netY, nd, nm, ns);
    CString name;
    name.Format(u"E%03d%02d%02d N%02d%02d%02d", ed, em, es, nd, nm, ns);
    return name;
}

void CViewPoints::ShowRegisteredPoints(bool reenter, bool restoreOnRefusal) {
    if (m_host.PointsSimulating()) {
        if (restoreOnRefusal) m_host.PointsScreenBack();
        return;
    }
    CPositionStore& store = CPositionStore::Instance();
    // The list is refused only when the store has neither folders nor points.
    if (store.GetFolderNames().empty() && store.GetCount() < 1) {
        Notice(u"등록된 지점이 없습니다");
        if (restoreOnRefusal) m_host.PointsScreenBack();
        return;
    }
    // The loop reopens the dialog after a refused route. reenter keeps the row, folder and type of
    // the last visit instead of resetting them.
    for (;;) {
        if (!reenter) m_pointListState = PointListState{};
        m_host.SetPointsScreen(u"등록지점관리");
        CPointTabDlg dialog(m_host.PointsParent());
        dialog.SetRcBuilder(m_host.PointsBuilder());
        dialog.SetPanelName(u"등록지점관리");
        dialog.SetDirectRoute(m_routes.HasGoal());
        CPointTabDlg::ListState state;
        state.pointRow = m_pointListState.row;
        state.folderRow = m_pointListState.page;
        state.type = m_pointListState.kind;
        dialog.SetListState(state);
        const INT_PTR code = dialog.DoModal();
        const int result = dialog.GetResult();
        // The dialog can change the stored points, so after each opening the host learns whether
        // any remain.
        m_host.NoteSavedPositions(store.GetCount() > 0);
        if (code == IDCANCEL) {
            m_pointListState = PointListState{};
            if (result == CPointTabDlg::kResultClosed) m_host.PointsScreenBack();
            return;
        }
        const CPointTabDlg::ListState& kept = dialog.GetListState();
        // The dialog's state is remembered before the result is checked, so that a reentry returns
        // to the same row.
        m_pointListState = PointListState{kept.folderRow, kept.pointRow, kept.type};
        std::int32_t netX = 0, netY = 0;
        CString name;
        // Closing, "here", or a row without a point ends the loop. The first two forget the list
        // state; a failed selection keeps it.
        if (result == CPointTabDlg::kResultClosed || result == CPointTabDlg::kResultHere ||
            !dialog.GetSelectedPoint(netX, netY, name)) {
            if (result == CPointTabDlg::kResultClosed || result == CPointTabDlg::kResultHere)
                m_pointListState = PointListState{};
            if (result == CPointTabDlg::kResultClosed) m_host.PointsScreenBack();
            return;
        }
        std::int32_t x = 0, y = 0;
        // The dialog hands back network coordinates, while showing and routing take map
        // coordinates.
        NetToMapCoord(netX, netY, x, y);
        const int level = m_host.PointsLevel(kShowLevelStep);
        if (result == CPointTabDlg::kResultShow) {
            m_host.ShowChosenPoint(x, y, m_pointListState.kind, name, level);
            return;
        }
        // A false return means the route was refused, so the loop reopens the list as it was left.
        if (m_host.RouteToChosenPoint(x, y, m_pointListState.kind, name)) return;
        reenter = true; // refused: the list again, as it was left
    }
}

void CViewPoints::RegisterMapCenter() {
    std::int32_t x = 0, y = 0;
    m_map.GetCenter(x, y);
    // The centre must be positive both in map and in network coordinates; otherwise nothing is
    // registered.
    if (x < 1 || y < 1) return;
    std::int32_t netX = 0, netY = 0;
    MapToNetCoord(x, y, netX, netY);
    if (netX < 1 || netY < 1) return;
    RegisterCurrentPoint(POINT{netX, netY});
}

void CViewPoints::RegisterCurrentPoint(const POINT& pos) {
    if (m_host.PointsSimulating()) return;
    m_host.HoldMapForPoint();
    CPointRegDlg dialog(m_host.PointsParent());
    dialog.SetRcBuilder(m_host.PointsBuilder());
    dialog.SetPanelName(u"지점등록");
    char label[21] = {};
    // The nearest map label names the point when the map window exists and yields a non-empty
    // label. The copy reads at most 20 of the 21 zeroed bytes, so it stays bounded. Otherwise the
    // host's place text is used.
    if (m_map.m_hWnd && m_map.GetNearestLabel(label) > 0 && label[0] != '\0')
        dialog.SetName(CString(Cp949ToUtf16(std::string(label, strnlen(label, sizeof label - 1)))));
    else
        dialog.SetName(m_host.PointsPlaceText());
    dialog.SetPosition(pos.x, pos.y);
    const INT_PTR code = dialog.DoModal();
    if (code == IDOK) m_host.NoteSavedPositions(CPositionStore::Instance().GetCount() > 0);
    // The screen goes back only when the dialog reports it was closed. The redraw and release
    // below undo the hold taken before the dialog opened.
    if (dialog.GetResult() == CPointRegDlg::kResultClosed) m_host.PointsScreenBack();
    if (m_map.m_hWnd) m_map.RequestRedraw(1);
    m_host.ReleaseMapForPoint();
}

void CViewPoints::GoToRegisteredName(const char16_t* entry, bool restoreOnRefusal) {
    if (m_host.PointsOnFoot()) {
        Notice(u"보행자 모드에서는 실행할수 없습니다.");
        if (restoreOnRefusal) m_host.PointsScreenBack();
        return;
    }
    if (m_host.PointsResearching()) {
        Notice(u"재탐색 중입니다. 탐색이 완료된 후 다시 시도하여 주십시요");
        if (restoreOnRefusal) m_host.PointsScreenBack();
        return;
    }
    const CString wanted(entry);
    // The first stored point whose name equals entry exactly becomes the goal; later points with
    // the same name are never reached.
    for (const CPosRecord& record : CPositionStore::Instance().GetAll()) {
        const CString name = CPointDialogBase::FromCp949(record.name, CPosRecord::kNameSize);
        if (name != wanted) continue;
        // The store keeps network coordinates; the route points are set in map coordinates.
        std::int32_t x = 0, y = 0;
        NetToMapCoord(record.x, record.y, x, y);
        // A value below 1 means the goal could not be set on a road, so no route search starts.
        if (m_routes.SetGoal(x, y, wanted) < 1) {
            m_host.PointsNoRoadForGoal();
            if (restoreOnRefusal) m_host.PointsScreenBack();
            return;
        }
        m_host.PointsSearchRoute();
        return;
    }
    CString text;
    text.Format(u"등록지점 중 '%s' 항목이 없습니다. 새로 등록해 주십시오", entry);
    Notice(text);
    if (restoreOnRefusal) m_host.PointsScreenBack();
}

void CViewPoints::ShowRecentDestinations(bool reenter, bool restoreOnRefusal) {
    if (m_host.PointsSimulating()) {
        if (restoreOnRefusal) m_host.PointsScreenBack();
        return;
    }
    if (CRecentDestList::Instance().GetCount() < 1) {
        Notice(u"등록된 최근목적지가 존재하지 않습니다.");
        if (restoreOnRefusal) m_host.PointsScreenBack();
        return;
    }
    for (;;) {
        // m_recentSelection outlives each call, so a reentry reopens with the same row and tab.
        if (!reenter) m_recentSelection.Reset();
        m_host.SetPointsScreen(u"최근목적지");
        CSelectedPoint chosen;
        const int result = RunRecentDestinations(m_host.PointsParent(), m_host.PointsBuilder(),
                                                 m_routes.HasGoal(), m_recentSelection, chosen);
        if (result == CRecentDestTab::kClosed) {
            m_recentSelection.Reset();
            m_host.PointsScreenBack();
            return;
        }
        // kCurrentPosition and any other result end without going back a screen, and the selection
        // is forgotten.
        if (result != CRecentDestTab::kShow && result != CRecentDestTab::kRouteNow) {
            m_recentSelection.Reset();
            return;
        }
        const CString name = CPointDialogBase::FromCp949(chosen.name, CSelectedPoint::kNameSize - 1);
        if (result == CRecentDestTab::kShow) {
            m_host.ShowChosenPoint(chosen.x, chosen.y, chosen.type, name, m_host.PointsLevel(kShowLevelStep));
            return;
        }
        // A refused route reopens the list with the selection kept.
        if (m_host.RouteToChosenPoint(chosen.x, chosen.y, chosen.type, name)) return;
        reenter = true;
    }
}

void CViewPoints::AddRouteToRecentDestinations() {
    std::vector<CRecentDestRecord> records;
    auto add = [&records](const char* name, POINT pos, int number) {
        // A waypoint or goal with a negative coordinate is skipped and not recorded.
        if (pos.x < 0 || pos.y < 0) return;
        CRecentDestRecord r;
        std::memcpy(r.name, name, CRecentDestRecord::kNameSize);
        r.x = pos.x;
        r.y = pos.y;
        r.kind = number;
        records.push_back(r);
    };
    // The waypoints' names and positions as the route's own list holds them.
    for (int i = 0; i < m_routes.GetWaypointCount(); ++i) {
        // The buffer is one byte longer than the field and zeroed, so the copy in add always reads
        // a full, null-padded name.
        char name[CRecentDestRecord::kNameSize + 1] = {};
        Cp949Field(m_routes.GetWaypointLabel(i), name, CRecentDestRecord::kNameSize);
        // Waypoints are numbered from 1 in route order. The goal follows with 0, so RowText shows
        // it by its bare name.
        add(name, m_routes.GetWaypointPos(i), i + 1);
    }
    add(m_routes.GetGoalNameA(), m_routes.GetGoalPos(), 0);
    // With no usable waypoint or goal, the list and its file stay untouched.
    if (records.empty()) return;

    CRecentDestList& list = CRecentDestList::Instance();
    auto byKey = [](const CRecentDestRecord& a, const CRecentDestRecord& b) {
        return a.values[0] < b.values[0];
    };
    // Each record gets a key one below the first entry's values[0], so after the sort it comes
    // first. With keys 5, 6 and 9, a new entry gets 4. Waypoints are handled before the goal, so
    // the goal ends on top. An empty list starts at key 0.
    for (CRecentDestRecord& record : records) {
        const CRecentDestRecord* first = list.GetAt(0);
        const std::int32_t key = first ? first->values[0] - 1 : 0;
        int same = -1;
        for (int i = 0; i < list.GetCount(); ++i)
            if (SameRecentPlace(*list.GetAt(i), record)) {
                same = i;
                break;
            }
        if (same >= 0) {
            // Met again: it becomes the most recent entry, without a second copy.
            record = *list.GetAt(same);
            list.RemoveAt(same);
            record.values[0] = key;
            list.InsertAt(same, record);
        } else {
            record.values[0] = key;
            // The last entry holds the highest key, the oldest. It is dropped first so that a full
            // list still takes the new record.
            if (list.GetCount() >= kMaxRecentDestinations) list.RemoveAt(list.GetCount() - 1); // the oldest
            list.Add(record);
        }
        // The list is sorted after each record so that GetAt(0) gives the next record's key and
        // later duplicates are searched in the current order.
        list.StableSort(byKey);
    }
    // Written aside and renamed over the old file: a failed save keeps the old list on disk.
    if (!list.SaveTo(navi::g_recentDestPath.GetString())) Notice(AfxLoadString(kStringRecentNotSaved));
}

void CViewPoints::MoveToLatLon(bool reenter) {
    for (;;) {
        if (!reenter) m_host.SetPointsScreen(u"경위도이동");
        CLatLonMoveDlg dialog(m_host.PointsParent());
        dialog.SetRcBuilder(m_host.PointsBuilder());
        dialog.SetPanelName(u"경위도이동");
        dialog.SetFieldTexts(g_latLon.texts);
        dialog.SetWgs84(g_latLon.wgs84);
        dialog.SetType(g_latLon.type);
        dialog.SetDirectRoute(m_routes.HasGoal());
        const INT_PTR code = dialog.DoModal();
        // Any result other than OK goes back a screen, unless the dialog ended with the
        // current-position choice.
        if (code != IDOK) {
            if (!dialog.IsCurrentPosition()) m_host.PointsScreenBack();
            return;
        }
        // The fields, datum and type are remembered only after OK, so the next opening shows what
        // was confirmed.
        dialog.GetFieldTexts(g_latLon.texts);
        g_latLon.wgs84 = dialog.IsWgs84();
        g_latLon.type = dialog.GetType();
        m_host.HoldMapForPoint();
        std::int32_t x = 0, y = 0;
        CLatLonMoveDlg::Angle lon, lat;
        // A position outside the map gives a notice and releases the map hold taken above.
        if (!dialog.GetPosition(x, y, lon, lat)) {
            Notice(AfxLoadString(kStringOutsideMap));
            m_host.ReleaseMapForPoint();
            return;
        }
        if (x < 1 || y < 1) return;
        if (!dialog.IsRouteNow()) {
            m_host.ShowChosenPoint(x, y, g_latLon.type, CString(), m_host.PointsLevel(kShowLevelStep));
            m_host.ReleaseMapForPoint();
            return;
        }
        CString name;
        char answer[CAdminSearch::kAnswerSize] = {};
        // The administrative-area search names the point when it returns an answer; otherwise the
        // route gets an empty name.
        if (m_areas.DoSrch(x, y, answer)) name.Format(u"%s", CString(Cp949ToUtf16(answer)).GetString());
        if (m_host.RouteToChosenPoint(x, y, g_latLon.type, name)) {
            m_host.ReleaseMapForPoint();
            return;
        }
        // A refused route reopens the coordinate dialog without setting the screen again.
        reenter = true;
    }
}

bool CViewPoints::IsCarMoving() const {
    // Driving: guidance runs, or the receiver reports the car in motion.
    GpsPosRecord fix{};
    // A last fix with status 'A' and a speed above zero counts as moving.
    return m_host.PointsSimulating() || m_host.PointsGuiding() ||
           (m_host.PointsLastFix(fix) && fix.status == 'A' && fix.speed > 0);
}

void CViewPoints::AddSafeDrivePointHere() {
    if (!IsCarMoving()) {
        Notice(AfxLoadString(kStringNotWhileParked));
        return;
    }
    std::int32_t x = 0, y = 0;
    m_map.GetCenter(x, y);
    std::int32_t netX = 0, netY = 0;
    MapToNetCoord(x, y, netX, netY);
    CPointRegDlg adder(m_host.PointsParent());
    adder.SetPosition(netX, netY);
    adder.SetName(SafePointName(netX, netY));
    const int roadKind = m_host.PointsRoadKind();
    // Road kind 5 is stored as class 0; every other kind is stored as it is.
    const int roadClass = roadKind == 5 ? 0 : roadKind;
    const int mapHeading = m_host.PointsHeading();
    // A negative heading becomes 0, and others wrap into 0 to 359. For example, 370 gives 10.
    const int heading = mapHeading < 0 ? 0 : mapHeading % 360;
    // Stored as (0 a point of the user's, heading, road class): the adder takes the two values
    // in the other order.
    if (!adder.AddSafeDrivePoint(0, static_cast<std::uint16_t>(roadClass),
                                 static_cast<std::uint16_t>(heading)))
        return;
    // These steps run only after the point was stored. They refresh guidance and the safe-point
    // state, play the confirmation message and redraw the map.
    m_host.GuideUserSafePoints();
    m_host.NoteSafePoints();
    m_host.PlayPointsMessage(kMessageSafePointAdded);
    if (m_map.m_hWnd) m_map.RequestRedraw(1);
}

void CViewPoints::ManageSafeDrivePoints(int reenter) {
    for (;;) {
        if (!reenter) m_safeSelection.Reset();
        m_host.SetPointsScreen(u"안전운행관리");
        CSafePointSelection chosen;
        bool restored = false;
        const int result = RunSafeDrivingPoints(m_host.PointsParent(), m_host.PointsBuilder(),
                                                m_routes.HasGoal(), m_safeSelection, chosen, restored);
        // Guidance follows the lists as the dialog left them: a deleted point is no longer
        // announced, a restored one is guided again at once.
        m_host.GuideUserSafePoints();
        if (restored) m_host.GuideSwitchedOffPoints();
        if (result == 0) { // both lists empty: nothing opened
            Notice(u"등록/삭제된 안전운행 구간이 존재하지 않습니다.");
            m_host.PointsScreenBack();
            return;
        }
        // The current-position result returns without going back a screen; the view has already
        // been asked to show the car.
        if (result == CSafeDrivingDlg::kCurrentPosition) return;
        if (result == CSafeDrivingDlg::kClosed) {
            m_host.PointsScreenBack();
            return;
        }
        // Any other result ends here, leaving m_safeSelection for the next call.
        if (result != CSafeDrivingDlg::kShow && result != CSafeDrivingDlg::kRouteNow) return;
        const CString name = CPointDialogBase::FromCp949(chosen.name, CSelectedPoint::kNameSize - 1);
        if (result == CSafeDrivingDlg::kShow) {
            m_host.ShowChosenPoint(chosen.x, chosen.y, chosen.type, name, m_host.PointsLevel(kShowLevelStep));
            return;
        }
        if (m_host.RouteToChosenPoint(chosen.x, chosen.y, chosen.type, name)) return;
        // A refused route reopens the dialog with the same list, row and type.
        reenter = 1;
    }
}
