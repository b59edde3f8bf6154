/*
 * Builds and runs the route information dialog. OnInitDialog builds a root panel that holds an
 * item list of two pages (information and summary), plus a tab control with one tab per route
 * result whose id has a tab. FillInfoPage selects a result in the route manager and writes its
 * texts through SetLabel, which records each text in m_labels and also sends it to the panel.
 * BuildSummary computes a CRouteSummary of the selected route, ShowPage lays one page of it into
 * the summary rows and icons, and OnPaint draws the highway shields over that page. ProcessEvent
 * turns button names into an action code and closes the dialog for most of them; the caller reads
 * the code with GetActionCode.
 */
#include "app/routes/RouteInfoDlg.h"

#include "app/routes/RouteSummary.h"
#include "base/InputPanel.h"
#include "config/NaviConfig.h"
#include "platform/window/Shell.h"
#include "platform/window/Window.h"
#include "route/RouteManager.h"
#include "skinui/NaviCanvas.h"
#include "skinui/NaviFrameWnd.h"
#include "skinui/NaviPanel.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/controls/NaviCheckButton.h"
#include "skinui/controls/NaviControlIds.h"
#include "skinui/controls/NaviItemList.h"
#include "skinui/controls/NaviLabel.h"
#include "skinui/controls/NaviTabCtrl.h"
#include "skinui/main/NaviMenuPages.h"
#include "skinui/screens/NaviControlTree.h"

namespace {

// Name of the item list that holds both pages. It is the path prefix for every FindControl on the
// summary page, and SwitchPage sends it kCmdSelect with 0 for the information page and 1 for the
// summary page.
constexpr const char16_t* kPages = u"경로정보패널들";
// Name of the tab control. ProcessEvent compares a command's target to it, and OnInitDialog sends
// it kCmdSelect to mark the selected result's tab.
constexpr const char16_t* kTabs = u"텝_경로탐색결과";
constexpr int kLabelStyle = 4;
constexpr COLORREF kLabelColour = RGB(0, 0, 0);

struct TabRow {
    const char16_t* image;
    const char16_t* text;
};
// Indexed by route id minus one, so id 1 uses the first row and id 4 the last; TabOf is the only
// reader.
constexpr TabRow kTabRows[CRouteInfoDlg::kMaxTabs] = {
    {u"텝_고속우선", u"고속"}, {u"텝_추천", u"추천"}, {u"텝_일반1", u"일반1"}, {u"텝_일반2", u"일반2"}};

// Names of the five summary row buttons; ProcessEvent accepts them and does nothing.
constexpr const char16_t* kRowButtons[CRouteSummary::kRowsPerPage] = {u"1", u"2", u"3", u"4", u"5"};
// ShowPage hides these before each page layout. One of them shows again only when a row of the
// layout names it as its icon.
constexpr const char16_t* kPointIcons[] = {u"출발지",  u"목적지",  u"경유지1", u"경유지2",
                                           u"경유지3", u"경유지4", u"경유지5"};

// DoModal calls this just before NaviDialog::DoModal, which receives kTemplate from the
// constructor. It registers a 240 by 320 visible popup under that id.
void RegisterTemplate() {
    DialogTemplateInfo info;
    info.rect = RECT{0, 0, 240, 320};
    info.style = WS_POPUP | WS_VISIBLE;
    AfxRegisterDialogTemplate(CRouteInfoDlg::kTemplate, info);
}

// Turns a zero-based row into a one-based control name, so row 0 gives "1번째 구간정보".
// BuildSummaryPage creates the labels under these names and ShowPage finds them by the same names,
// so the two must stay identical.
CString RowLabelName(int row) {
    CString name;
    name.Format(u"%d번째 구간정보", row + 1);
    return name;
}

} // namespace

// The default road-number naming narrows the number to short and passes it to ExpresswayName;
// SetRoadNumberNames replaces it before BuildSummary runs.
CRouteInfoDlg::CRouteInfoDlg(CWnd* parent)
    : NaviDialog(kTemplate, parent, parent),
      m_roadNumberName([](int number) { return CString(ExpresswayName(static_cast<short>(number))); }) {}

CRouteInfoDlg::~CRouteInfoDlg() {
    DeletePanel();
}

INT_PTR CRouteInfoDlg::DoModal() {
    RegisterTemplate();
    return NaviDialog::DoModal();
}

// Only highwayFlag 1 counts as highway; 0, 2 or any other value gives the general-road text. The
// traffic flag only adds the (교통) prefix.
CString CRouteInfoDlg::CompositionText(bool traffic, int highwayFlag) {
    if (traffic) return highwayFlag == 1 ? u"(교통)고속도로로 구성" : u"(교통)일반도로로 구성";
    return highwayFlag == 1 ? u"고속도로로 구성" : u"일반도로로 구성";
}

// Metres are scaled by 0.001 in float and printed with two decimals, so 1500 gives "1.50 Km" and 0
// gives "0.00 Km".
CString CRouteInfoDlg::DistanceText(int metres) {
    CString text;
    text.Format(u"%.2f Km", static_cast<double>(static_cast<float>(metres) * 0.001f));
    return text;
}

// No zero padding: 9:05:03 prints as "9시 5분 3초".
CString CRouteInfoDlg::ClockText(const CTime& time) {
    CString text;
    text.Format(u"%d시 %d분 %d초", time.GetHour(), time.GetMinute(), time.GetSecond());
    return text;
}

CString CRouteInfoDlg::RemainingText(int seconds) {
    // Whole hours however many days they make: a day-long route shows 24시간, not nothing.
    const int t = seconds < 0 ? 0 : seconds;
    const int hours = t / 3600;
    // Minutes left over after whole hours and seconds after whole minutes. For 3725 s: hours 1,
    // minutes 62 - 60 = 2, rest 3725 - 3720 = 5, giving "1시간 2분 5초"; 59 s gives "0분 59초"; a
    // negative value is clamped and gives "0분 0초".
    const int minutes = t / 60 - 60 * (t / 3600);
    const int rest = t - 60 * (t / 60);
    CString text;
    if (hours < 1)
        text.Format(u"%d분 %d초", minutes, rest);
    else
        text.Format(u"%d시간 %d분 %d초", hours, minutes, rest);
    return text;
}

bool CRouteInfoDlg::TabOf(int routeId, CString& image, CString& text) {
    // Ids 1 to 4 have a tab. For 0, 5 or a negative id the outputs are left untouched and the
    // caller skips the result.
    if (routeId < 1 || routeId > kMaxTabs) return false;
    image = kTabRows[routeId - 1].image;
    text = kTabRows[routeId - 1].text;
    return true;
}

CRoute* CRouteInfoDlg::SelectedRoute() const {
    return m_routeManager ? m_routeManager->SelectedRoute() : nullptr;
}

// Linear search over m_labels. For an unknown name it returns a function-static empty string, so
// the returned reference never dangles. A reference into m_labels, though, is only good until a
// later SetLabel appends a new name.
const CString& CRouteInfoDlg::LabelText(const char16_t* name) const {
    static const CString empty;
    for (const auto& [label, text] : m_labels)
        if (label == name) return text;
    return empty;
}

// Overwrites every entry with the same name, or appends one if none matches. The text is always
// forwarded to the panel as well, so m_labels mirrors the last text each label was sent.
void CRouteInfoDlg::SetLabel(const char16_t* name, const CString& text) {
    bool found = false;
    for (auto& [label, value] : m_labels)
        if (label == name) {
            value = text;
            found = true;
        }
    if (!found) m_labels.emplace_back(name, text);
    SendToPanel(name, kCmdSetLabelText, -1, text);
}

void CRouteInfoDlg::Close() {
    // With a live window the dialog ends through OnCancel; before the window exists or after it is
    // gone, only the activation state is marked as closing.
    if (GetSafeHwnd())
        OnCancel();
    else
        SetActivationState(kActivationClosing);
}

void CRouteInfoDlg::ProcessEvent(NaviCommand& cmd) {
    const CString& name = cmd.target;
    struct Closing {
        const char16_t* name;
        int action;
    };
    // Buttons that end the dialog at once with a fixed action code; the caller acts on
    // GetActionCode after DoModal returns.
    static constexpr Closing kClosing[] = {{u"경유지관리", 15}, {u"출발지이동", 13}, {u"목적지이동", 14},
                                           {u"현위치", 4},      {u"이전", 3},        {u"안내시작", 6},
                                           {u"경로취소", 5},    {u"전체경로", 9}};
    for (const Closing& c : kClosing)
        if (name == c.name) {
            m_action = c.action;
            Close();
            return;
        }
    // Sets m_action to 11 without closing. A later unknown name closes the dialog without touching
    // m_action, so it then returns 11; otherwise m_action keeps its initial 6.
    if (name == u"경로요약") {
        m_action = 11;
        SwitchPage(true);
    } else if (name == u"<<이전") {
        SwitchPage(false);
    } else if (name == u"경로설정" || name == u"추가경로") {
        m_action = 7;
        Close();
    } else if (name == kTabs) {
        // param1 is the tab index, not a route id. m_tabIds maps it to the id, and the summary is
        // rebuilt only while the summary page is showing.
        const int tab = cmd.param1;
        if (tab < 0 || tab >= m_tabCount) return;
        FillInfoPage(m_tabIds[tab]);
        if (m_summaryMode) BuildSummary();
    } else if (name == u"경로저장") {
        m_action = 8;
        Close();
    } else if (name == u"모의주행") {
        m_action = 10;
        Close();
    } else if (name == u"1" || name == u"2" || name == u"3" || name == u"4" || name == u"5") {
        // The rows only show.
    } else if (name == u"위로버튼") {
        // 위로버튼 moves to the next page number and 아래로버튼 to the previous one, each bounded by
        // PageCount and 1.
        if (m_currentPage < m_summary.PageCount()) ShowPage(m_currentPage + 1);
    } else if (name == u"아래로버튼") {
        if (m_currentPage > 1) ShowPage(m_currentPage - 1);
    } else {
        Close();
    }
}

void CRouteInfoDlg::SwitchPage(bool summary) {
    // The wait cursor covers the summary build. m_summaryMode is set only after the page switch,
    // and OnPaint reads it to decide whether to draw shields.
    const HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    if (summary) BuildSummary();
    SendToPanel(kPages, kCmdSelect, summary ? 1 : 0);
    m_summaryMode = summary ? 1 : 0;
    ::SetCursor(old);
    if (GetSafeHwnd()) Invalidate(FALSE);
}

void CRouteInfoDlg::FillInfoPage(int routeId) {
    if (!m_routeManager) return;
    // Select the result with that id (0: the first).
    int index = 0;
    // Keeps the last index whose id matches. For ids {2, 3} and routeId 3 the index is 1; for
    // routeId 0 or an id with no match it stays 0, the first result.
    for (int i = 0; i < m_routeManager->GetRouteCount(); ++i)
        if (routeId != 0 && m_routeManager->GetResultId(i) == routeId) index = i;
    // With no results nothing is selected, and the labels below show zero distance, zero remaining
    // time and the current time as arrival.
    if (m_routeManager->GetRouteCount() > 0) m_routeManager->SelectResult(m_routeManager->GetResultId(index));
    const CRoute* route = SelectedRoute();
    const CRoutePath* path = route ? route->path.get() : nullptr;
    const int highway = path ? path->Header(CRoutePath::kHighway) : 0;
    SetLabel(u"탐색결과", CompositionText(route && route->useTraffic != 0, highway));
    SetLabel(u"전체거리값", DistanceText(path ? path->TotalLength() : 0));
    // The clock is shifted by m_clockOffset seconds, and the arrival time is built from that
    // shifted time.
    const CTime now = CTime::GetCurrentTime() + CTimeSpan(m_clockOffset);
    SetLabel(u"현재시각값", ClockText(now));
    // A remaining time given through SetEstimatedTime wins over the path's own total time, even
    // when the given value is 0.
    const int t = m_estimatedSet ? m_estimatedSeconds : path ? path->TotalTime() : 0;
    SetLabel(u"잔여시간값", RemainingText(t));
    SetLabel(u"도착예정시각값", ClockText(now + CTimeSpan(t < 0 ? 0 : t)));
    CString text;
    text.Format(u"목적지 : %s", m_routeManager->GetGoalName().GetString());
    SetLabel(u"목적지", text);
    // Only the first waypoint is shown; with no waypoints the text is the prefix alone.
    text.Format(u"경유지 : %s", m_routeManager->GetWaypointCount() > 0
                                    ? m_routeManager->GetWaypointName(0).GetString()
                                    : u"");
    SetLabel(u"경유지", text);
    text.Format(u"출발지 : %s", m_routeManager->GetStartName().GetString());
    SetLabel(u"출발지", text);
    if (GetSafeHwnd()) Invalidate(FALSE);
}

void CRouteInfoDlg::BuildSummary() {
    CRoute* route = SelectedRoute();
    // Any missing part leaves m_summary, m_currentPage and the shown page as they were.
    if (!route || !route->path || !m_routeManager) return;
    // The link source is set up once: a caller's source from SetLinkSource if given, otherwise a
    // network source built on m_dataFolder, which OnInitDialog reads from the configuration.
    if (!m_source) {
        if (!m_ownSource) m_ownSource = std::make_unique<CNetLinkSource>(m_dataFolder);
        m_source = m_ownSource.get();
    }
    std::vector<SummaryWaypoint> waypoints;
    for (int i = 0; i < route->waypoints.Count(); ++i)
        waypoints.push_back(
            {route->waypoints[i].pos.mapId, route->waypoints[i].pos.linkId, route->waypoints[i].name});
    const HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    m_summary.Build(*route->path, m_routeManager->GetStartName(), m_routeManager->GetGoalName(), waypoints,
                    *m_source, m_roadNumberName);
    ::SetCursor(old);
    // Every rebuild starts again at page 1.
    m_currentPage = 1;
    ShowPage(1);
}

void CRouteInfoDlg::ShowPage(int page) {
    // Pages outside 1 to PageCount are ignored, so with an empty summary nothing changes.
    if (page < 1 || page > m_summary.PageCount()) return;
    m_currentPage = page;
    // m_shown keeps this page's layout; OnPaint later uses its spots to draw the highway shields.
    m_shown = m_summary.Layout(page);
    NaviPanel* panel = GetPanel();
    if (!panel) return;
    for (const char16_t* icon : CRouteSummary::kRoadIcons)
        if (NaviControl* c = FindControl(panel, CString(kPages) + u"/경로요약페이지/" + icon))
            c->SetVisible(false);
    for (const char16_t* icon : kPointIcons)
        if (NaviControl* c = FindControl(panel, CString(kPages) + u"/경로요약페이지/" + icon))
            c->SetVisible(false);
    for (int r = 0; r < CRouteSummary::kRowsPerPage; ++r) {
        auto* label = dynamic_cast<NaviLabel*>(
            FindControl(panel, CString(kPages) + u"/경로요약페이지/" + RowLabelName(r)));
        if (!label) continue;
        label->SetText(CString());
        // Labels beyond the layout's rows stay blank after the clear above.
        if (r >= static_cast<int>(m_shown.rows.size())) continue;
        const SummaryRow& row = m_shown.rows[static_cast<std::size_t>(r)];
        label->SetText(row.text);
        label->SetStyle(kLabelStyle);
        label->MoveTo(row.labelX, row.labelY);
        // The two highway icons are not placed here: OnPaint draws them from m_shown.spots
        // together with their road numbers.
        if (!row.icon.IsEmpty() && row.icon != u"고속도로1" && row.icon != u"고속도로2") {
            if (NaviControl* icon = FindControl(panel, CString(kPages) + u"/경로요약페이지/" + row.icon)) {
                icon->MoveTo(row.iconX, row.iconY);
                icon->SetVisible(true);
            }
        }
    }
    if (NaviControl* up = FindControl(panel, CString(kPages) + u"/경로요약페이지/위로버튼"))
        up->SetVisible(m_shown.upShown);
    if (NaviControl* down = FindControl(panel, CString(kPages) + u"/경로요약페이지/아래로버튼"))
        down->SetVisible(m_shown.downShown);
    if (GetSafeHwnd()) Invalidate(FALSE);
}

void CRouteInfoDlg::BuildInfoPage(NaviRcBuilder* b, NaviPanel* page) {
    b->SetImageGroup(u"RouteResult");
    page->AddChild(b->CreateFrameWnd(u"경로정보_타이틀", true, true, 0, 0, 0, 0));
    page->AddChild(b->CreateFrameWnd(u"회색라인", true, true, 15, 51, 0, 0));
    // The grey bars sit three pixels above the place labels at y 147, 172 and 197.
    for (int y : {144, 169, 194}) page->AddChild(b->CreateFrameWnd(u"회색바", true, true, 19, y, 0, 0));
    b->SetImageGroup(u"AddressSearch");
    b->SetCheckGroup(u"버튼2");
    // Two rows above the tabs.
    BuildMessageButtons(b, page, GetPanel(), kMessageRowHigh, u"안내시작", u"모의주행", u"경로요약",
                        u"안내시작", u"모의주행", u"경로요약");
    // Which name the middle button gets depends on m_uiType; ProcessEvent treats both the same.
    const char16_t* again = m_uiType == 2004 ? u"경로설정" : u"추가경로";
    BuildMessageButtons(b, page, GetPanel(), kMessageRowLow, u"전체경로", again, u"경로취소", u"전체경로",
                        again, u"경로취소");
    b->SetImageGroup(u"RouteResult");
    struct LabelSpot {
        const char16_t* name;
        int x, y;
    };
    const LabelSpot labels[] = {
        {u"탐색결과", 17, 32},     {u"전체거리", 60, 58},        {u"현재시각", 59, 78},
        {u"도착예정시각", 35, 98}, {u"잔여시간", 59, 118},       {u"전체거리값", 121, 58},
        {u"현재시각값", 121, 78},  {u"도착예정시각값", 121, 98}, {u"잔여시간값", 121, 118},
        {u"목적지", 29, 147},      {u"경유지", 29, 172},         {u"출발지", 29, 197}};
    for (const LabelSpot& l : labels) {
        NaviLabel* label = b->CreateLabel(l.name, l.x, l.y, 0, 14, kLabelColour, 0, 0, RGB(255, 255, 255));
        // Only these four captions get a fixed text. The value labels and place labels start
        // empty, and FillInfoPage fills them through SetLabel.
        const bool caption =
            std::u16string_view(l.name) == u"전체거리" || std::u16string_view(l.name) == u"현재시각" ||
            std::u16string_view(l.name) == u"도착예정시각" || std::u16string_view(l.name) == u"잔여시간";
        if (caption) label->SetText(l.name);
        // A place's name stops short of the buttons at x 179 beside it.
        if (l.x == 29) label->SetMaxWidth(179 - 3 - 29);
        page->AddChild(label);
    }
    // The move buttons appear only when there is exactly one result. 경유지관리 appears only when the
    // route has waypoints.
    if (m_routeManager && m_routeManager->GetRouteCount() == 1) {
        b->SetCheckGroup(u"이동버튼");
        page->AddChild(b->CreateCheckButton(u"목적지이동", true, true, true, 179, 146, 36, 18, false, false,
                                            GetPanel(), false, nullptr));
        if (m_routeManager->GetWaypointCount() > 0)
            page->AddChild(b->CreateCheckButton(u"경유지관리", true, true, true, 179, 171, 36, 18, false,
                                                false, GetPanel(), false, nullptr));
        page->AddChild(b->CreateCheckButton(u"출발지이동", true, true, true, 179, 196, 36, 18, false, false,
                                            GetPanel(), false, nullptr));
    }
}

void CRouteInfoDlg::BuildSummaryPage(NaviRcBuilder* b, NaviPanel* page) {
    b->SetImageGroup(u"AddressSearch");
    b->SetCheckGroup(u"버튼2");
    BuildMessageButtons(b, page, GetPanel(), kMessageRowLow, u"<<이전", u"안내시작", nullptr, u"<<이전",
                        u"안내시작", nullptr);
    b->SetImageGroup(u"RouteSummary");
    page->AddChild(b->CreateFrameWnd(u"경로요약타이틀", true, true, 0, 0, 62, 23));
    page->AddChild(b->CreateFrameWnd(u"경로목록타이틀", true, true, 14, 30, 58, 15));
    page->AddChild(b->CreateFrameWnd(u"경로리스트Bg", true, true, 13, 50, 214, 193));
    b->SetCheckGroup(u"경로리스트버튼");
    // Row buttons and row labels are added from the last row to the first. Each label starts with
    // its own name as text until ShowPage clears it.
    for (int r = CRouteSummary::kRowsPerPage - 1; r >= 0; --r)
        page->AddChild(b->CreateCheckButton(kRowButtons[r], true, true, true, CRouteSummary::kRowX,
                                            CRouteSummary::kRowY[r], 194, 25, true, false, GetPanel(), false,
                                            nullptr));
    for (int r = CRouteSummary::kRowsPerPage - 1; r >= 0; --r) {
        NaviLabel* label =
            b->CreateLabel(RowLabelName(r), CRouteSummary::kRowX + 5, CRouteSummary::kRowY[r] + 6, 175, 25,
                           kLabelColour, 0, 0, RGB(255, 255, 255));
        label->SetText(RowLabelName(r));
        page->AddChild(label);
    }
    NaviCheckButton* up = b->CreateCheckButton(u"위로버튼", false, true, true, 193, 62, 19, 21, false, false,
                                               GetPanel(), false, nullptr);
    NaviCheckButton* down = b->CreateCheckButton(u"아래로버튼", false, true, true, 193, 207, 19, 21, false,
                                                 false, GetPanel(), false, nullptr);
    page->AddChild(up);
    page->AddChild(down);
    // Sizes of the ten road icons, in the order of CRouteSummary::kRoadIcons; they are created
    // hidden at 0,0 and positioned later.
    const SIZE iconSizes[] = {{21, 17}, {29, 17}, {30, 21}, {30, 21}, {30, 21},
                              {30, 21}, {30, 21}, {30, 21}, {30, 21}, {30, 21}};
    for (int i = 0; i < 10; ++i) {
        NaviControl* icon =
            b->CreateCheckButton(CRouteSummary::kRoadIcons[i], false, false, false, 0, 0, iconSizes[i].cx,
                                 iconSizes[i].cy, false, false, nullptr, false, nullptr);
        page->AddChild(icon);
    }
    for (const char16_t* name : kPointIcons) {
        const std::u16string_view n(name);
        // 출발지 is 21 wide, 목적지 20, and each 경유지 icon 25.
        const int w = n == u"출발지" ? 21 : n == u"목적지" ? 20 : 25;
        NaviControl* icon = b->CreateFrameWnd(name, true, true, 0, 0, w, 21);
        icon->SetVisible(false);
        page->AddChild(icon);
    }
}

void CRouteInfoDlg::BuildTabs(NaviRcBuilder* b) {
    // m_tabIds[i] is the route id of tab i. Results are first capped at kMaxTabs and ids without a
    // tab are dropped, so results with ids {1, 5, 3} give m_tabIds {1, 3} and m_tabCount 2.
    m_tabCount = 0;
    CString images[kMaxTabs], texts[kMaxTabs];
    const int results = m_routeManager ? std::min(m_routeManager->GetRouteCount(), kMaxTabs) : 0;
    for (int i = 0; i < results; ++i) {
        const int id = m_routeManager->GetResultId(i);
        // An id that has no tab (outside 1 to 4) is left out.
        if (!TabOf(id, images[m_tabCount], texts[m_tabCount])) continue;
        m_tabIds[m_tabCount++] = id;
    }
    // Without a panel only the ids are collected and no control is built.
    if (!GetPanel()) return;
    b->SetTabGroup(u"RouteResult");
    b->SetImageGroup(u"RouteResult");
    auto* tabs = new NaviTabCtrl();
    tabs->AssignName(kTabs);
    tabs->SetPos(4, 284);
    tabs->SetSize(232, 29);
    tabs->SetPressFeedback(true);
    tabs->SetListener(GetPanel());
    if (m_tabCount > 0) {
        tabs->SetTabs(images, m_tabCount);
        tabs->SetTabTexts(texts, m_tabCount);
    }
    tabs->LoadImages(b);
    GetPanel()->AddChild(tabs);
}

BOOL CRouteInfoDlg::OnInitDialog() {
    NaviDialog::OnInitDialog();
    // The data folder is read before anything can call BuildSummary, which needs it for the
    // default link source.
    if (const CNaviConfig* config = CNaviConfig::GetInstance()) m_dataFolder = config->GetDataFolder();
    CreatePanel(this);
    NaviPanel* root = GetPanel();
    NaviRcBuilder* b = GetRcBuilder();
    if (root) root->SetListener(this);
    if (root && b) {
        // When opened from a search the root becomes a titled window; otherwise it is a
        // full-screen panel with its own 현위치 button.
        if (!m_fromSearch) {
            b->SetImageGroup(u"Window");
            root->AssignName(GetPanelName());
            root->SetSize(b->GetScreenWidth(), b->GetScreenHeight());
            root->SetPos(0, 0);
            root->LoadImages(b);
            root->AddChild(b->CreateButton(u"현위치", true, true, true, false, 197, 3, 41, 32, root));
        } else {
            b->CreateTitledWindow(root, GetPanelName());
        }
        NaviItemList* pages = b->CreateItemList(kPages);
        pages->SetPos(18, 48);
        pages->SetSize(205, 236);
        NaviPanel* info = b->CreatePanel(u"경로정보페이지");
        NaviPanel* summary = b->CreatePanel(u"경로요약페이지");
        for (NaviPanel* p : {info, summary}) {
            p->SetPos(18, 48);
            p->SetSize(205, 236);
            p->SetTransparent(true);
            p->SetListener(root);
        }
        BuildInfoPage(b, info);
        BuildSummaryPage(b, summary);
        pages->AddItem(info);
        pages->AddItem(summary);
        summary->SetVisible(false);
        root->AddChild(pages);
        // Tabs are built after the pages so they are added to the root after the item list.
        BuildTabs(b);
    } else {
        BuildTabs(nullptr);
    }
    HideTaskbar();
    const RECT rect = GetPanelRect();
    // The window is moved only when the panel rectangle is non-empty.
    if (rect.right > rect.left && rect.bottom > rect.top) MoveWindow(&rect);
    // The selected result's page and tab.
    const int selected = m_routeManager && SelectedRoute() && m_routeManager->SelectedIndex() >= 0
                             ? m_routeManager->GetResultId(m_routeManager->SelectedIndex())
                             : 0;
    FillInfoPage(selected);
    for (int i = 0; i < m_tabCount; ++i)
        if (m_tabIds[i] == selected) SendToPanel(kTabs, kCmdSelect, i);
    return TRUE;
}

void CRouteInfoDlg::OnPaint() {
    CPaintDC dc(this);
    const RECT rect = GetPanelRect();
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Nothing is drawn for an empty panel rectangle or when the off-screen canvas cannot be
    // created.
    if (width <= 0 || height <= 0) return;
    CDC memory;
    NaviCanvas canvas;
    if (!canvas.Create(&dc, RECT{0, 0, width, height}, &memory)) return;
    Draw(&memory);
    // The highway shields of the summary rows, each with its road number.
    NaviPanel* panel = GetPanel();
    if (m_summaryMode && panel) {
        // spot.icon & 1 picks the first or second road icon. Each shield is moved, given its
        // number, drawn into the memory DC and hidden again, so it appears only in this paint pass
        // and not in the panel's own drawing.
        for (const SummaryIconSpot& spot : m_shown.spots) {
            auto* shield = dynamic_cast<NaviCheckButton*>(FindControl(
                panel, CString(kPages) + u"/경로요약페이지/" + CRouteSummary::kRoadIcons[spot.icon & 1]));
            if (!shield) continue;
            shield->MoveTo(spot.x, spot.y);
            shield->SetVisible(true);
            CString number;
            number.Format(u"%d", spot.roadNumber);
            shield->SetText(number);
            shield->SetShowText(true);
            shield->SetColors(0, 2, 0xFFFFFF, 11);
            shield->Draw(&memory);
            shield->SetVisible(false);
        }
    }
    canvas.Blit(&dc, &memory);
    canvas.Release(&memory);
}

void CRouteInfoDlg::OnDestroy() {
    // The summary and the owned link source are released before the base class tears the window
    // down.
    m_summary = CRouteSummary();
    m_ownSource.reset();
    NaviDialog::OnDestroy();
}
