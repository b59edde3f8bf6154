/*
 * Shows up to two nearby map features, m_entries[0] and m_entries[1], as a small bar that a toggle
 * button opens into a list with an icon, distance symbol and name per row. LoadImages builds every
 * child control and must run before Draw has anything to draw. HitTest stores the hit in
 * m_hitCode, and the following OnPenDown passes the press to that child. ProcessCommand only sets
 * the flags that IsShowable reads, and both Draw and HitTest do nothing while IsShowable is false.
 */
#include "skinui/main/NaviPoiBar.h"
#include "skinui/DrawControl.h"

#include "platform/base/Text.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/NaviSymbolManager.h"
#include "skinui/controls/NaviButton.h"
#include "skinui/controls/NaviCheckButton.h"
#include "skinui/controls/NaviControlIds.h"
#include "skinui/controls/NaviLabel.h"

#include <cstring>
#include <string_view>

namespace {

// Index 0 is the toggle shown while the bar is closed, and index 1 the one shown while it is open;
// Draw and HitTest both pick by m_open.
const char16_t* const kToggleNames[2] = {u"토글버튼_보기", u"토글버튼_닫기"};

} // namespace

NaviPoiBar::NaviPoiBar() = default;

// Deletes the children that LoadImages created; the bar owns them.
NaviPoiBar::~NaviPoiBar() {
    delete m_handle;
    for (NaviCheckButton* b : m_toggles) delete b;
    for (NaviCheckButton* b : m_rows) delete b;
    delete m_label;
}

CString NaviPoiBar::EntryName(const MapFeatureInfo& entry) {
    // The record's 21 bytes need not end in a zero: never read past them.
    const std::size_t n = strnlen(entry.name, sizeof entry.name);
    CString text;
    // The bytes are converted from code page 949 to UTF-16 and copied into a CString.
    text = Cp949ToUtf16(std::string_view(entry.name, n)).c_str();
    return text;
}

// -1 toggles the open state, 0 closes the bar and any other value opens it; for example, 5 opens
// it.
void NaviPoiBar::SetCurrentEntry(int v) {
    m_open = v == -1 ? !m_open : v != 0;
}

void NaviPoiBar::ClearItems() {
    m_entries[0].Clear();
    m_entries[1].Clear();
}

// Any one of the five flags hides the bar and turns HitTest into a miss.
bool NaviPoiBar::IsShowable() const {
    return !m_hidden && !m_simulating && !m_suppressed && !m_followCar && !m_routeResultMode;
}

void NaviPoiBar::LoadImages(NaviRcBuilder* builder) {
    // Without a builder the children from the last load are kept; otherwise the old ones are
    // deleted before being rebuilt, so a reload does not leak them.
    if (!builder) return;
    delete m_handle;
    for (NaviCheckButton*& b : m_toggles) {
        delete b;
        b = nullptr;
    }
    for (NaviCheckButton*& b : m_rows) {
        delete b;
        b = nullptr;
    }
    delete m_label;
    builder->SetImageGroup(u"POIBAR");
    m_handle = builder->CreateButton(u"꼭지", true, true, false, true, 93, 27, 13, 11, m_buttonListener);
    for (int i = 0; i < 2; ++i) {
        builder->SetCheckGroup(kToggleNames[i]);
        // Both toggles share one 29x29 place at (85, 2); only the toggle matching m_open is drawn
        // or hit-tested.
        m_toggles[i] = builder->CreateCheckButton(kToggleNames[i], true, true, false, 85, 2, 29, 29, false,
                                                  false, m_buttonListener, false, nullptr);
    }
    builder->SetCheckGroup(u"텍스트배경");
    for (int i = 0; i < 2; ++i)
        m_rows[i] = builder->CreateCheckButton(u"", true, false, false, m_listX, m_listY + 22 * i, 166, 23,
                                               true, false, m_buttonListener, false, nullptr);
    // One label is shared by every text line and is moved and retitled before each draw.
    m_label = new NaviLabel();
    m_label->SetName(u"NaviPOIBar_String");
    m_label->SetPos(60, 43);
    m_label->SetStyle(kLabelNoBackground | kLabelNoBold);
    m_label->LoadImages(builder);
}

void NaviPoiBar::Draw(CDC* dc) {
    if (!dc || !HasSelection() || !IsShowable() || !m_label) return;
    const HDC hdc = dc->GetSafeHdc();
    // On the map, icon 1 is drawn before icon 0, so entry 0's icon ends up on top.
    if (m_open && m_symbols)
        for (int i : {1, 0})
            if (!IsEmptyEntry(m_entries[i]))
                m_symbols->DrawPoiBarIcon(hdc, i, m_entries[i].screenX, m_entries[i].screenY);
    NaviCheckButton* toggle = m_toggles[m_open ? 1 : 0];
    if (toggle) DrawControl(*toggle, dc);
    if (!m_open) return;
    for (int i = 0; i < 2; ++i) {
        const MapFeatureInfo& e = m_entries[i];
        // An empty entry 0 shows the "nothing near" text in row 0 and stops, while an empty entry
        // 1 stops after row 0 is complete.
        if (IsEmptyEntry(e)) {
            if (i == 1) return;
            if (m_rows[0]) DrawControl(*m_rows[0], dc);
            m_label->SetPos(50, 43);
            m_label->SetText(kNothingNear);
            DrawControl(*m_label, dc);
            if (m_handle) DrawControl(*m_handle, dc);
            return;
        }
        if (m_rows[i]) DrawControl(*m_rows[i], dc);
        if (m_symbols) {
            m_symbols->DrawDisSymbol(hdc, e.flags[0], 72, 48 + 22 * i);
            m_symbols->DrawPoiBarIcon(hdc, i, 44, 57 + 22 * i);
        }
        // Each row's text sits 22 pixels below the one before: row 1's name is at (88, 65).
        m_label->SetPos(88, 43 + 22 * i);
        m_label->SetText(EntryName(e));
        DrawControl(*m_label, dc);
        if (m_handle) DrawControl(*m_handle, dc);
    }
}

// The toggle is tested first; rows count only while the bar is open and their entry is not empty,
// and a row hit stores and returns its row number, 1 or 2.
int NaviPoiBar::HitTest(int x, int y) {
    if (!HasSelection() || !IsShowable()) return 0;
    NaviCheckButton* toggle = m_toggles[m_open ? 1 : 0];
    if (toggle && toggle->HitTest(x, y)) {
        m_hitCode = m_open ? kPoiHitClose : kPoiHitOpen;
        return kPoiHitClose;
    }
    if (m_open)
        for (int i = 0; i < 2; ++i)
            if (!IsEmptyEntry(m_entries[i]) && m_rows[i] && m_rows[i]->HitTest(x, y)) {
                m_hitCode = i + 1;
                return i + 1;
            }
    return 0;
}

void NaviPoiBar::OnPenDown() {
    NaviControl* target = nullptr;
    switch (m_hitCode) {
    case kPoiHitRow1:
        target = m_rows[0];
        break;
    case kPoiHitRow2:
        target = m_rows[1];
        break;
    case kPoiHitLabel:
        target = m_label;
        break;
    case kPoiHitClose:
        target = m_toggles[1];
        break;
    case kPoiHitOpen:
        target = m_toggles[0];
        break;
    default:
        break;
    }
    // Only children marked for press feedback see the press; any other hit code, or none, does
    // nothing.
    if (target && target->HasPressFeedback()) target->OnPenDown();
}

// Commands not listed are ignored; m_suppressed and m_routeResultMode are never changed here.
void NaviPoiBar::ProcessCommand(NaviCommand& cmd) {
    switch (cmd.id) {
    case kCmdIndicatorHide:
        m_hidden = true;
        break;
    case kCmdIndicatorShow:
        m_hidden = false;
        break;
    case kCmdFollowCar:
        m_followCar = true;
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
    default:
        break;
    }
}
