// The status panel's information line, deleting the announced safe-driving section, moves by
// location code and the point hand-over file.
#include "app/view/CMainView.h"

#include "app/points/DorvaMoveDlg.h"
#include "app/points/PointRegDlg.h"
#include "app/shell/MainDoc.h"
#include "commondlg/NaviMessageBox.h"
#include "config/NaviConfig.h"
#include "platform/base/Text.h"
#include "platform/files/Files.h"
#include "skinui/controls/NaviControlIds.h"
#include "skinui/controls/NaviSafeZoneMark.h"
#include "skinui/main/NaviMainScreen.h"

namespace {

constexpr int kEventStringSetting = 42;
constexpr int kQuestion = 3000;
constexpr int kNotice = 3001;
constexpr int kYes = 4001;
constexpr int kStringDorvaOutside = 211;
constexpr const char16_t* kDorvaPanel = u"도르바이동";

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

void CMainView::NextEventString() {
    // Modes run 1 to 5 and back to 1; a stored value outside them (config.bin is the user's file)
    // starts again at 1 instead of counting on.
    m_eventMode = static_cast<std::int16_t>(m_eventMode >= 1 && m_eventMode < 5 ? m_eventMode + 1 : 1);
    if (m_mainScreen) {
        NaviCommand cmd;
        cmd.target = u"NaviMain";
        cmd.text = kEventLabels[m_eventMode - 1];
        cmd.control = u"EventString";
        cmd.id = kCmdEventHold;
        m_mainScreen->ProcessCommand(cmd);
    }
    m_config->SetValue(kEventStringSetting, m_eventMode);
    m_config->SaveSettings(-1);
}

// ---- the safe-driving section being announced ----

CString CMainView::PointNameText(std::int32_t netX, std::int32_t netY) { return CViewPoints::SafePointName(netX, netY); }

void CMainView::DeleteSafeZoneSection() {
    auto* mark =
        m_mainScreen ? dynamic_cast<NaviSafeZoneMark*>(m_mainScreen->FindControl(u"SafeZone")) : nullptr;
    if (!mark) return;
    // The alert: the point's network x and y first (either below 1 is no alert), then its
    // heading, two further values and the point's kind.
    int x = 0, y = 0, heading = 0, extra = 0, level = 0, kind = 0;
    mark->GetAlertAll(&x, &y, &heading, &extra, &level, &kind);
    // Without an alert there is no point to switch off (the sign keeps a passed point's values).
    if (x < 1 || y < 1 || m_safeZoneKind.load() == 0) return;
    if (NaviMessageBox::ShowMessage(u"안전운행 구간을 삭제 하시겠습니까?", kQuestion) != kYes) return;

    CPointRegDlg adder(this);
    adder.SetPosition(x, y);
    adder.SetName(PointNameText(x, y));
    // Stored as kind, heading and the alert's next value: guidance matches switched-off points by
    // position and heading.
    if (!adder.AddRemovedSafeDrivePoint(static_cast<std::uint16_t>(kind), static_cast<std::uint16_t>(heading),
                                        static_cast<std::uint16_t>(extra)))
        return; // the list and the file stay as they were; the adder has told the user
    ApplyDisabledGuidePoints();
    mark->ResetBlink();
    m_safeZoneKind = 0;
}

// ---- moves by Dorva code ----

void CMainView::GetDorvaCodeTexts(CString texts[3]) {
    for (int i = 0; i < 3; ++i) texts[i] = Dorva().texts[i];
}

void CMainView::MoveByDorvaCode(bool reenter) {
    for (;;) {
        if (!reenter) m_lastSearchName = kDorvaPanel;
        DorvaMemory& memory = Dorva();
        CDorvaMoveDlg dialog(this);
        dialog.SetPanelName(m_lastSearchName);
        if (m_mainScreen) dialog.SetRcBuilder(m_mainScreen->GetRcBuilder());
        dialog.SetType(memory.kind);
        dialog.SetAdvancedTabs(!m_mainScreen || m_mainScreen->GetMode() != kCmdMenuBasic);
        dialog.SetCodeTexts(memory.texts);
        dialog.SetDirectRoute(m_routeManager.HasGoal());
        if (dialog.DoModal() != IDOK) {
            // "현위치" asks for the vehicle again; any other way out goes back to the main screen.
            if (dialog.IsCurrentPosition())
                StartFollowing();
            else
                RestoreMainScreen();
            return;
        }
        dialog.GetCodeTexts(memory.texts);
        memory.kind = dialog.GetType();
        const int kind = memory.kind;
        StopAutoReturn();
        m_mediatorState = 0;

        std::int32_t x = 0, y = 0;
        DorvaCode code;
        if (!dialog.GetPosition(x, y, code)) {
            NaviMessageBox::ShowMessage(AfxLoadString(kStringDorvaOutside), kNotice);
            StartAutoReturn();
            return;
        }
        x = static_cast<std::int32_t>(static_cast<double>(x) * 1.2);
        if (x < 1 || y < 1) {
            StartAutoReturn();
            return;
        }

        if (!dialog.IsRouteNow()) {
            const int step = StepToLevel(8);
            const int level = step >= 0 ? step : m_mapLevel;
            StopFollowing();
            UseSelectedPoint(x, y, kind, CString(), true, level, 0);
            StartAutoReturn();
            m_pointPickMode = kind == CPointDialogBase::kTypeStart         ? kPickStart
                              : kind == CPointDialogBase::kTypeDestination ? kPickGoal
                              : kind == CPointDialogBase::kTypeWaypoint    ? kPickWaypoint
                                                                           : kPickMove;
            if (m_mainScreen) {
                NaviCommand cmd;
                cmd.target = u"NaviMain";
                cmd.text = m_lastSearchName;
                cmd.id = kCmdCloseMenus;
                m_mainScreen->ProcessCommand(cmd);
            }
            m_mapWnd.RequestRedraw(1);
            if (m_mapWnd.m_hWnd) m_mapWnd.UpdateWindow();
            return;
        }

        // Routed at once: the point named by its district.
        char answer[CAdminSearch::kAnswerSize] = {};
        CString name;
        if (m_adminSearch.DoSrch(x, y, answer)) name.Format(u"%s", CString(Cp949ToUtf16(answer)).GetString());
        bool taken = false;
        if (kind == CPointDialogBase::kTypeWaypoint) {
            taken = AddWaypoint(x, y, name);
        } else {
            // The route point operation takes its position from the view's last chosen point.
            SetChosenPoint(x, y);
            taken = SetRoutePointByKind(kind, name);
            if (taken) SearchRouteAndShow();
        }
        if (taken) return;
        reenter = true; // refused: the dialog again, on the same panel
    }
}

// ---- the hand-over file ----

int CMainView::ReadHandoverFile() {
    std::int32_t x = 0, y = 0;
    if (CMainDoc::TakeHandoverPoint(x, y)) {
        m_handoverPoint = POINT{x, y};
        UseSelectedPoint(x, y, -1, u"P", true, m_mapLevel, 0);
    }
    return 1;
}
