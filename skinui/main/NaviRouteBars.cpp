/*
 * Builds the two bars at the foot of the main screen: the route search bar of NaviToolButtons and
 * the waypoint bar of check buttons. Each bar owns the controls in m_children. HitTest remembers
 * the name of the first visible child under the pen, and OnPenDown passes the press on to that
 * child. ProcessCommand updates the bar's state and then decides which children are shown.
 * LoadImages must run first, because SetPos and UpdateVisibility do nothing until the children
 * exist.
 */
#include "skinui/main/NaviRouteBars.h"
#include "skinui/DrawControl.h"

#include "skinui/NaviBitmap.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/controls/NaviCheckButton.h"
#include "skinui/controls/NaviControlIds.h"

namespace {

// These names follow the first six Tool values; the last two values index the beginner buttons
// that LoadImages appends after them.
const char16_t* const kToolNames[6] = {u"출발지",   u"경유지",       u"목적지",
                                       u"경로탐색", u"경로탐색불가", u"이전"};
enum Tool { kStart, kVia, kDest, kSearch, kNoSearch, kBack, kBeginnerSearch, kBeginnerBack };

// Returns the first control with that name, or null when there is none; every entry is
// dereferenced, so the list must hold no nulls.
NaviControl* FindIn(const std::vector<NaviControl*>& controls, const CString& name) {
    for (NaviControl* c : controls)
        if (c->Name() == name) return c;
    return nullptr;
}

} // namespace

// --- tool button ---

NaviToolButton::NaviToolButton() {
    SetSize(33, 33);
}

// m_rect is the rectangle that LoadImages last computed from the position and size at that time.
int NaviToolButton::HitTest(int x, int y) {
    return PtInRect(&m_rect, POINT{x, y}) ? 1 : 0;
}

void NaviToolButton::LoadImages(NaviRcBuilder* builder) {
    // The hit rectangle is set before the builder check, so a button loaded without a builder
    // still takes taps.
    m_rect = RECT{m_x, m_y, m_x + m_width, m_y + m_height};
    if (!builder) return;
    CString name;
    name.Format(u"ToolBar\\%s", m_name.GetString());
    NaviBitmap* image = builder->LoadImage(name);
    // An empty bitmap is dropped, so the button is left with no image rather than a blank one.
    if (image && image->IsEmpty()) {
        delete image;
        image = nullptr;
    }
    SetImage(image);
}

// Visibility is not checked here; the bar draws only visible children.
void NaviToolButton::Draw(CDC* dc) {
    DrawImage(dc, m_x, m_y);
}

// --- route search bar ---

NaviRouteSearchBar::NaviRouteSearchBar() = default;

NaviRouteSearchBar::~NaviRouteSearchBar() {
    for (NaviControl* c : m_children) delete c;
}

NaviControl* NaviRouteSearchBar::FindChild(const CString& name) const {
    return FindIn(m_children, name);
}

void NaviRouteSearchBar::LoadImages(NaviRcBuilder* builder) {
    // Without a builder a 240x320 screen is assumed; a height of 320 puts the bar at y 281.
    const int height = builder ? builder->GetScreenHeight() : 320;
    const int width = builder ? builder->GetScreenWidth() : 240;
    NaviControl::SetPos(42, height - 39);
    for (NaviControl* c : m_children) delete c;
    m_children.clear();
    auto make = [&](const char16_t* name, int x, int w, int h) {
        auto* b = new NaviToolButton();
        b->SetName(name);
        b->SetVisible(false);
        b->SetSize(w, h);
        b->NaviControl::SetPos(x, m_y);
        b->SetPressFeedback(true);
        b->LoadImages(builder);
        m_children.push_back(b);
        return b;
    };
    // The six tools start at x 42 and are 33 apart, so "경로탐색" lands at 141.
    for (int i = 0; i < 6; ++i) make(kToolNames[i], 42 + 33 * i, 33, 33);
    NaviControl* back = m_children[kBack];
    back->SetSize(31, 37);
    // On a 240-wide screen "이전" moves to x 207 and grows to 31x37.
    back->NaviControl::SetPos(width - 33, m_y);
    // "경로탐색불가" takes the same place as "경로탐색" (42 + 99 = 141); UpdateVisibility shows exactly one
    // of the two.
    m_children[kNoSearch]->NaviControl::SetPos(m_x + 99, m_y);
    // The beginner buttons are appended at indexes 6 and 7, which is what kBeginnerSearch and
    // kBeginnerBack index; like the tools, they start hidden.
    make(u"탐색_초보", m_x + 2, 121, 37);
    make(u"이전_초보", 171, 67, 37);
}

void NaviRouteSearchBar::SetPos(int x, int y) {
    NaviControl::SetPos(x, y);
    // Nothing is moved until all eight children exist.
    if (m_children.size() < 8) return;
    for (int i = 0; i < 6; ++i) m_children[i]->SetPos(x + 33 * i, y);
    m_children[kNoSearch]->SetPos(x + 99, y);
    m_children[kBack]->SetPos(207, y);
    m_children[kBeginnerSearch]->SetPos(x + 2, y);
    m_children[kBeginnerBack]->SetPos(171, y);
}

// Everything is hidden first, so only the cases below show anything; during simulation or
// follow-car the bar stays empty.
void NaviRouteSearchBar::UpdateVisibility() {
    if (m_children.size() < 8) return;
    for (NaviControl* c : m_children) c->SetVisible(false);
    if (m_simulating || m_followCar) return;
    // m_mode holds a menu command id. The basic menu shows only the beginner buttons, and only
    // while the route is idle.
    if (m_mode == kCmdMenuBasic) {
        if (m_state == kCmdRouteIdle) {
            m_children[kBeginnerSearch]->SetVisible(true);
            if (m_backAvailable) m_children[kBeginnerBack]->SetVisible(true);
        }
        return;
    }
    m_children[kStart]->SetVisible(true);
    m_children[kVia]->SetVisible(true);
    m_children[kDest]->SetVisible(true);
    m_children[kSearch]->SetVisible(m_searchPossible);
    m_children[kNoSearch]->SetVisible(!m_searchPossible);
    if (m_backAvailable) m_children[kBack]->SetVisible(true);
}

// Every command, even an unrecognised one, ends by recomputing visibility.
void NaviRouteSearchBar::ProcessCommand(NaviCommand& cmd) {
    switch (cmd.id) {
    case kCmdRouteIdle:
        m_state = kCmdRouteIdle;
        // An idle report that carries text makes "이전" available; only ClearBackFlag makes it
        // unavailable again.
        if (!cmd.text.IsEmpty()) m_backAvailable = true;
        break;
    case kCmdRouteGuiding:
        m_state = kCmdRouteGuiding;
        m_searchPossible = false;
        break;
    case kCmdScreenSize:
        // param2 is the screen height: 280 puts the bar at y 241.
        SetPos(42, cmd.param2 - 39);
        break;
    case kCmdFollowCar:
        m_followCar = true;
        // Following the car also counts as guiding, so the basic menu's beginner buttons stay
        // hidden once it is turned off.
        m_state = kCmdRouteGuiding;
        break;
    case kCmdFollowOff:
        m_followCar = false;
        break;
    case kCmdSimulationOn:
        m_simulating = true;
        break;
    case kCmdSimulationOff:
        m_simulating = false;
        break;
    case kCmdMenuBasic:
    case kCmdMenuAdvanced:
    case kCmdMenuMine:
        m_mode = cmd.id;
        break;
    case kCmdRouteSearchOn:
        m_searchPossible = true;
        break;
    case kCmdRouteSearchOff:
        m_searchPossible = false;
        break;
    default:
        break;
    }
    UpdateVisibility();
}

// A hidden bar misses; otherwise the first visible child in m_children order wins, and its name is
// kept for OnPenDown.
int NaviRouteSearchBar::HitTest(int x, int y) {
    if (!m_visible) return 0;
    for (NaviControl* c : m_children)
        if (c->IsVisible() && c->HitTest(x, y)) {
            m_hitName = c->Name();
            return 1;
        }
    return 0;
}

void NaviRouteSearchBar::OnPenDown() {
    if (NaviControl* c = FindChild(m_hitName)) c->OnPenDown();
}

void NaviRouteSearchBar::Draw(CDC* dc) {
    for (NaviControl* c : m_children)
        if (c->IsVisible()) DrawControl(*c, dc);
}

// --- waypoint bar ---

NaviWaypointBar::NaviWaypointBar() {
    // Capacity for five names is reserved, the most AddWaypoint accepts.
    m_names.reserve(kMaxWaypoints);
}

NaviWaypointBar::~NaviWaypointBar() {
    for (NaviControl* c : m_children) delete c;
}

NaviControl* NaviWaypointBar::FindChild(const CString& name) const {
    return FindIn(m_children, name);
}

void NaviWaypointBar::LoadImages(NaviRcBuilder* builder) {
    const int height = builder ? builder->GetScreenHeight() : 320;
    // A height of 320 puts the bar at y 252.
    NaviControl::SetPos(72, height - 68);
    for (NaviControl* c : m_children) delete c;
    m_children.clear();
    if (!builder) return;
    builder->SetImageGroup(u"ToolBar");
    auto make = [&](const CString& name, int x, int y, int w, int h) {
        NaviCheckButton* b = builder->CreateCheckButton(name, true, true, false, x, y, w, h, false, false,
                                                        nullptr, false, nullptr);
        b->SetTransparent(true);
        return b;
    };
    // m_children order is the add button, the five waypoints, then move, delete and go-to.
    m_add = make(u"경유지추가", m_x, m_y, 0, 0);
    m_children.push_back(m_add);
    for (int i = 0; i < kMaxWaypoints; ++i) {
        CString name;
        name.Format(u"경유지%d", i + 1);
        // Waypoint buttons stack upward from the bar, 22 apart: with the bar at y 252 they sit at
        // 230, 208, 186, 164 and 142.
        m_points[i] = make(name, m_x, m_y - 22 * (i + 1), 57, 23);
        m_children.push_back(m_points[i]);
    }
    m_move = make(u"이동", m_x, m_y, 0, 0);
    m_delete = make(u"삭제", m_x, m_y, 0, 0);
    m_goTo = make(u"지점이동", m_x, m_y, 0, 0);
    m_children.push_back(m_move);
    m_children.push_back(m_delete);
    m_children.push_back(m_goTo);
    // The bar starts with nothing to show.
    Refresh();
}

// The add, delete and move buttons go back to the bar's origin, and the waypoints are restacked 24
// apart; go-to is placed only by SelectWaypoint.
void NaviWaypointBar::SetPos(int x, int y) {
    NaviControl::SetPos(x, y);
    if (!m_add) return;
    m_add->SetPos(x, y);
    m_delete->SetPos(x, y);
    m_move->SetPos(x, y);
    for (int i = 0; i < kMaxWaypoints; ++i) m_points[i]->SetPos(x, y - 24 * (i + 1));
}

// Only the name list changes; the buttons follow at the next Refresh.
int NaviWaypointBar::AddWaypoint(const CString& name) {
    if (static_cast<int>(m_names.size()) >= kMaxWaypoints) return -1;
    m_names.push_back(name);
    return 1;
}

int NaviWaypointBar::RemoveWaypoint(int index) {
    if (index < 0 || index >= static_cast<int>(m_names.size())) return -1;
    // Later names move down one index.
    m_names.erase(m_names.begin() + index);
    return 1;
}

// Also hides the action buttons and clears any selection.
int NaviWaypointBar::Refresh() {
    m_current = -1;
    if (!m_add) return 0;
    for (NaviControl* c : m_children) c->SetVisible(false);
    const int count = static_cast<int>(m_names.size());
    for (int i = 0; i < count && i < kMaxWaypoints; ++i) m_points[i]->SetVisible(true);
    if (count == 0) return 0;
    m_add->SetVisible(true);
    // m_current becomes one past the last index: three names give 3.
    m_current = count;
    return count;
}

// The name is matched against the waypoint buttons' names, such as "경유지2"; with no match nothing
// changes.
void NaviWaypointBar::SelectWaypoint(const CString& name) {
    for (int i = 0; i < kMaxWaypoints; ++i) {
        NaviCheckButton* b = m_points[i];
        if (!b || b->Name() != name) continue;
        m_current = i;
        const POINT p = b->GetPos();
        // The actions sit just right of the button's right edge: a button at (72, 230), 57 wide,
        // puts them at x 128, with move at y 186, go-to at 206 and delete at 226.
        const int x = p.x + b->GetSize().cx - 1;
        m_move->SetPos(x, p.y - 44);
        m_goTo->SetPos(x, p.y - 24);
        m_delete->SetPos(x, p.y - 4);
        m_move->SetVisible(true);
        m_goTo->SetVisible(true);
        m_delete->SetVisible(true);
        return;
    }
}

// HitTest also serves as the pen-up step: when a press is pending, the first visible child under
// the pen is acted on by a command the bar sends to itself.
int NaviWaypointBar::HitTest(int x, int y) {
    for (NaviControl* c : m_children)
        if (c->IsVisible() && c->HitTest(x, y)) {
            m_hitName = c->Name();
            if (m_pressed) {
                // The pen is lifted over the control it went down on: act on it.
                m_pressed = false;
                NaviCommand cmd;
                cmd.target = kTargetWaypointBar;
                cmd.text = m_hitName;
                ProcessCommand(cmd);
            }
            return 1;
        }
    return 0;
}

void NaviWaypointBar::OnPenDown() {
    m_pressed = true;
    // Every waypoint is unchecked first, and the tapped one is checked again below, so at most one
    // stays checked.
    for (NaviCheckButton* b : m_points)
        if (b) b->SetChecked(false);
    for (NaviControl* c : m_children)
        if (c->IsVisible() && c->Name() == m_hitName) {
            c->OnPenDown();
            break;
        }
    for (NaviCheckButton* b : m_points)
        if (b && b->Name() == m_hitName) b->SetChecked(true);
}

void NaviWaypointBar::Draw(CDC* dc) {
    for (NaviControl* c : m_children)
        if (c->IsVisible()) DrawControl(*c, dc);
}

void NaviWaypointBar::ProcessCommand(NaviCommand& cmd) {
    // A command for kTargetWaypoints rebuilds the buttons and shows the bar, but only when there
    // is at least one name.
    if (cmd.target == kTargetWaypoints) {
        if (Refresh() > 0) m_visible = true;
        return;
    }
    if (cmd.target == kTargetWaypointBar) {
        const CString& t = cmd.text;
        // Tapping an action hides the bar; tapping any other name selects that waypoint.
        if (t == u"이동" || t == u"삭제" || t == u"경유지추가" || t == u"지점이동")
            m_visible = false;
        else
            SelectWaypoint(t);
        return;
    }
    // Commands for any other target are ignored, and the list edits below do not refresh the
    // buttons.
    if (cmd.target != kTargetMain) return;
    switch (cmd.id) {
    case kCmdAddWaypoint:
        AddWaypoint(cmd.text);
        break;
    case kCmdClearWaypoints:
        ClearWaypoints();
        break;
    case kCmdRemoveWaypoint:
        RemoveWaypoint(cmd.param1);
        break;
    case kCmdScreenSize:
        // param2 is the screen height: 320 puts the bar at y 252.
        SetPos(72, cmd.param2 - 68);
        break;
    case kCmdFollowCar:
        m_visible = false;
        break;
    default:
        break;
    }
}
