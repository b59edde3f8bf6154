// The information line, the announced safe-driving section, moves by Dorva code and the hand-over
// file (see ViewEvents.h).
#include "app/view/ViewEvents.h"

#include "admin/AdminSearch.h"
#include "app/points/DorvaMoveDlg.h"
#include "app/points/PointRegDlg.h"
#include "app/points/ViewPoints.h"
#include "app/shell/MainDoc.h"
#include "commondlg/NaviMessageBox.h"
#include "config/NaviConfig.h"
#include "mapview/MapWnd.h"
#include "platform/base/Text.h"
#include "route/RouteManager.h"
#include "skinui/NaviCommand.h"
#include "skinui/controls/NaviControlIds.h"
#include "skinui/controls/NaviSafeZoneMark.h"
#include "skinui/main/NaviMainScreen.h"

namespace {

constexpr int kQuestion = 3000;
constexpr int kNotice = 3001;
constexpr int kYes = 4001;
constexpr int kStringDorvaOutside = 211;
constexpr const char16_t* kDorvaPanel = u"도르바이동";
// The level step a point shown from the Dorva dialog is shown at (the level in use when there
// are fewer steps).
constexpr int kShowLevelStep = 8;

// The information kinds of the status line, modes 1 to 5.
constexpr const char16_t* kEventLabels[5] = {u"[행정구역]", u"[경위도]", u"[차량운행정보]", u"[도로정보]",
                                             u"[DORVA]"};

// What the Dorva dialog starts with, kept from one run to the next for the whole process: the
// three code texts and the point kind (4: move the map).
struct DorvaMemory {
    CString texts[3];
    int kind = CPointDialogBase::kTypeMove;
};

DorvaMemory& Dorva() {
    static DorvaMemory memory;
    return memory;
}

} // namespace

// ---- the information line ----

void CViewEvents::NextEventString() {
    // Modes run 1 to 5 and back to 1; a stored value outside them (config.bin is the user's file)
    // starts again at 1 instead of counting on.
    m_mode = static_cast<std::int16_t>(m_mode >= 1 && m_mode < 5 ? m_mode + 1 : 1);
    if (NaviMainScreen* screen = m_host.EventsScreen()) {
        NaviCommand cmd;
        cmd.target = u"NaviMain";
        cmd.text = kEventLabels[m_mode - 1];
        cmd.control = u"EventString";
        cmd.id = kCmdEventHold;
        screen->ProcessCommand(cmd);
    }
    m_config.SetValue(SettingId::EventStringMode, m_mode);
    m_config.SaveSettings(-1);
}

void CViewEvents::TakeStoredMode() {
    SetMode(m_config.GetValue(SettingId::EventStringMode));
}

// ---- the safe-driving section being announced ----

CString CViewEvents::PointNameText(std::int32_t netX, std::int32_t netY) {
    return CViewPoints::SafePointName(netX, netY);
}

void CViewEvents::DeleteSafeZoneSection() {
    NaviMainScreen* screen = m_host.EventsScreen();
    auto* mark = screen ? dynamic_cast<NaviSafeZoneMark*>(screen->FindControl(u"SafeZone")) : nullptr;
    if (!mark) return;
    // The alert: the point's network x and y first (either below 1 is no alert), then its
    // heading, two further values and the point's kind.
    int x = 0, y = 0, heading = 0, extra = 0, level = 0, kind = 0;
    mark->GetAlertAll(&x, &y, &heading, &extra, &level, &kind);
    // Without an alert there is no point to switch off (the sign keeps a passed point's values).
    if (x < 1 || y < 1 || m_safeZoneKind.load() == 0) return;
    if (NaviMessageBox::ShowMessage(u"안전운행 구간을 삭제 하시겠습니까?", kQuestion) != kYes) return;

    CPointRegDlg adder(m_host.EventsParent());
    adder.SetPosition(x, y);
    adder.SetName(PointNameText(x, y));
    // Stored as kind, heading and the alert's next value: guidance matches switched-off points by
    // position and heading.
    if (!adder.AddRemovedSafeDrivePoint(static_cast<std::uint16_t>(kind), static_cast<std::uint16_t>(heading),
                                        static_cast<std::uint16_t>(extra)))
        return; // the list and the file stay as they were; the adder has told the user
    m_host.EventsGuideSwitchedOff();
    mark->ResetBlink();
    m_safeZoneKind = 0;
}

// ---- moves by Dorva code ----

void CViewEvents::GetDorvaCodeTexts(CString texts[3]) {
    for (int i = 0; i < 3; ++i) texts[i] = Dorva().texts[i];
}

void CViewEvents::MoveByDorvaCode(bool reenter) {
    for (;;) {
        if (!reenter) m_host.SetEventsLastScreen(kDorvaPanel);
        DorvaMemory& memory = Dorva();
        NaviMainScreen* screen = m_host.EventsScreen();
        CDorvaMoveDlg dialog(m_host.EventsParent());
        dialog.SetPanelName(m_host.EventsLastScreen());
        if (screen) dialog.SetRcBuilder(screen->GetRcBuilder());
        dialog.SetType(memory.kind);
        dialog.SetAdvancedTabs(!screen || screen->GetMode() != kCmdMenuBasic);
        dialog.SetCodeTexts(memory.texts);
        dialog.SetDirectRoute(m_routes.HasGoal());
        if (dialog.DoModal() != IDOK) {
            // "현위치" asks for the vehicle again; any other way out goes back to the main screen.
            if (dialog.IsCurrentPosition())
                m_host.EventsFollowVehicle();
            else
                m_host.EventsScreenBack();
            return;
        }
        dialog.GetCodeTexts(memory.texts);
        memory.kind = dialog.GetType();
        const int kind = memory.kind;
        m_host.HoldMapForMove();

        std::int32_t x = 0, y = 0;
        DorvaCode code;
        if (!dialog.GetPosition(x, y, code)) {
            NaviMessageBox::ShowMessage(AfxLoadString(kStringDorvaOutside), kNotice);
            m_host.ReleaseMapForMove();
            return;
        }
        x = static_cast<std::int32_t>(static_cast<double>(x) * 1.2);
        if (x < 1 || y < 1) {
            m_host.ReleaseMapForMove();
            return;
        }

        if (!dialog.IsRouteNow()) {
            const int step = m_host.EventsLevelStep(kShowLevelStep);
            const int level = step >= 0 ? step : m_host.EventsMapLevel();
            m_host.StopEventsFollowing();
            m_host.UseEventsPoint(x, y, kind, CString(), level);
            m_host.ReleaseMapForMove();
            m_host.PickAfterEventsPoint(kind);
            if (NaviMainScreen* shown = m_host.EventsScreen()) {
                NaviCommand cmd;
                cmd.target = u"NaviMain";
                cmd.text = m_host.EventsLastScreen();
                cmd.id = kCmdCloseMenus;
                shown->ProcessCommand(cmd);
            }
            m_map.RequestRedraw(1);
            if (m_map.m_hWnd) m_map.UpdateWindow();
            return;
        }

        // Routed at once: the point named by its district.
        char answer[CAdminSearch::kAnswerSize] = {};
        CString name;
        if (m_areas.DoSrch(x, y, answer)) name.Format(u"%s", CString(Cp949ToUtf16(answer)).GetString());
        if (m_host.RouteToEventsPoint(x, y, kind, name)) return;
        reenter = true; // refused: the dialog again, on the same panel
    }
}

// ---- the hand-over file ----

int CViewEvents::ReadHandoverFile() {
    std::int32_t x = 0, y = 0;
    if (CMainDoc::TakeHandoverPoint(x, y)) {
        m_handoverPoint = POINT{x, y};
        m_host.UseEventsPoint(x, y, -1, u"P", m_host.EventsMapLevel());
    }
    return 1;
}
