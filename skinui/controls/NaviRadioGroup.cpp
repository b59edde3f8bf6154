/*
 * Keeps a list of rows that it owns and deletes, plus the index of the selected row (-1 for none).
 * AddButton grows the group's rectangle to take in each row. A tap works in three steps: HitTest
 * stores the point, OnPenDown presses the first visible row under it and releases the previous
 * one, and OnPenUp builds a tapped command carrying the index and row name. ProcessCommand handles
 * commands whose control is this group's name (rename, select, uncheck, add row). It passes
 * anything not aimed at the dialog on to the listener, including the group's own tap reports.
 */
#include "skinui/controls/NaviRadioGroup.h"
#include "skinui/DrawControl.h"

#include "skinui/NaviRcBuilder.h"
#include "skinui/controls/NaviControlIds.h"
#include "skinui/controls/NaviRadioButton.h"

namespace {

constexpr int kRowStep = 20;
constexpr int kRowX = 4;

} // namespace

NaviRadioGroup::NaviRadioGroup() {
    SetSize(0, 0);
}

NaviRadioGroup::~NaviRadioGroup() {
    for (NaviControl* button : m_buttons) delete button;
}

NaviControl* NaviRadioGroup::GetButton(int i) const {
    return Valid(i) ? m_buttons[i] : nullptr;
}

void NaviRadioGroup::AddButton(NaviControl* button) {
    // A null row or the group itself is refused. Adding the group to its own list would make the
    // destructor delete the group from inside itself.
    if (!button || button == this) return;
    m_buttons.push_back(button);
    const RECT r = button->GetRect();
    RECT grown{};
    UnionRect(&grown, &m_rect, &r);
    m_rect = grown;
    // The first row added becomes the selected index, but it is not set pressed.
    if (m_selected == -1) m_selected = 0;
}

void NaviRadioGroup::Select(int i) {
    if (!Valid(i)) return;
    m_selected = i;
    // Select presses the row without releasing the others; SelectOnly releases them first.
    m_buttons[i]->SetPressed(true);
}

void NaviRadioGroup::ClearSelection(int i) {
    // i is only range-checked. Whichever row is currently selected is the one released.
    if (!Valid(i)) return;
    if (NaviControl* selected = GetSelectedButton()) selected->SetPressed(false);
    m_selected = -1;
}

bool NaviRadioGroup::IsSelected(NaviControl* button) const {
    return button && GetSelectedButton() == button;
}

void NaviRadioGroup::SelectOnly(int i) {
    if (!Valid(i)) return;
    for (NaviControl* button : m_buttons) button->SetPressed(false);
    Select(i);
}

void NaviRadioGroup::MoveRow(NaviControl* row, int x, int y) {
    // Radio rows are moved with their own SetPos so their text rectangle moves too. Other controls
    // take the base move.
    if (auto* radio = dynamic_cast<NaviRadioButton*>(row))
        radio->SetPos(x, y);
    else
        row->SetPos(x, y);
}

void NaviRadioGroup::Draw(CDC* dc) {
    DrawImage(dc, m_x, m_y, m_image);
    for (NaviControl* button : m_buttons) {
        if (!button->IsVisible()) continue;
        const bool pressed = button->IsPressed();
        DrawControl(*button, dc);
        button->SetPressed(pressed);
    }
    // Radio rows widen themselves on their first draw, so the group's final rectangle and size are
    // fixed only after one draw.
    if (!m_groupLaidOut) {
        for (NaviControl* button : m_buttons) {
            const RECT r = button->GetRect();
            RECT grown{};
            UnionRect(&grown, &m_rect, &r);
            m_rect = grown;
        }
        m_x = m_rect.left;
        m_y = m_rect.top;
        SetSize(m_rect.right - m_rect.left, m_rect.bottom - m_rect.top);
        m_groupLaidOut = true;
    }
}

int NaviRadioGroup::HitTest(int x, int y) {
    // Only the point is recorded here; the row under it is found in OnPenDown.
    if (!PtInRect(&m_rect, POINT{x, y})) return 0;
    m_lastHit = POINT{x, y};
    return 1;
}

void NaviRadioGroup::OnPenDown() {
    m_previous = m_selected;
    for (int i = 0; i < GetCount(); ++i) {
        NaviControl* button = m_buttons[i];
        // Rows are tested in list order, and the first visible row that reports a hit wins.
        if (!button->IsVisible() || button->HitTest(m_lastHit.x, m_lastHit.y) == 0) continue;
        button->SetPressed(true);
        m_selected = i;
        m_pressed = true;
        break;
    }
    // If the tap hits no row, m_selected and m_pressed do not change, and OnPenUp then reports
    // nothing.
    if (m_previous != -1 && m_previous != m_selected && Valid(m_previous))
        m_buttons[m_previous]->SetPressed(false);
}

void NaviRadioGroup::OnPenUp() {
    if (!m_pressed) return;
    m_pressed = false;
    NaviCommand cmd;
    cmd.target = m_name;
    if (NaviControl* selected = GetSelectedButton()) cmd.text = selected->GetName();
    cmd.id = kCmdTapped;
    cmd.param1 = m_selected;
    ProcessCommand(cmd);
}

void NaviRadioGroup::ProcessCommand(NaviCommand& cmd) {
    if (cmd.control == m_name) {
        switch (cmd.id) {
        case kCmdRenameRow:
            if (Valid(cmd.param1)) m_buttons[cmd.param1]->AssignName(cmd.text);
            break;
        case kCmdSelect:
            SelectOnly(cmd.param1);
            break;
        case kCmdUncheck:
            ClearSelection(cmd.param1);
            break;
        case kCmdAddRow: {
            // The row y advances by 20 before each new row is created, so the first row added this
            // way lands 20 below the starting y.
            m_nextRowY += kRowStep;
            NaviRadioButton* row = m_builder
                                       ? m_builder->CreateRadioButton(cmd.text, 0, kRowX, m_nextRowY, true)
                                       : NaviRcBuilder::NewRadioButton(cmd.text, kRowX, m_nextRowY, true);
            AddButton(row);
            // The selection follows param1, which need not be the row just added, and other rows
            // keep their pressed state.
            Select(cmd.param1);
            break;
        }
        default:
            break;
        }
    }
    // Every command not aimed at the dialog reaches the listener, whether or not the group handled
    // it.
    if (cmd.target != kTargetDialog && m_listener) m_listener->ProcessEvent(cmd);
}
