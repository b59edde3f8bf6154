/*
 * Draws an event message in a bubble near the bottom right of the screen, built from a left cap,
 * repeated 7-pixel middle tiles and a right cap. Images 0-2 form the normal set and 3-5 the
 * highlighted one. ProcessCommand tracks the follow-car, simulation, menu and route state, and
 * recomputes whether the bubble sits raised after every command. A hold command sets a text that
 * later texts cannot replace until two Draw calls have passed. Draw stores the bubble's rectangle,
 * so HitTest answers for the last bubble drawn.
 */
#include "skinui/controls/NaviEventText.h"

#include "skinui/controls/NaviControlIds.h"
#include "skinui/controls/SkinImage.h"

namespace {

constexpr int kTile = 7;
constexpr int kLeftPlacedRight = 174; // screenWidth - this is the margin that puts the right cap at 162
constexpr int kBubbleHeight = 25;

} // namespace

NaviEventText::NaviEventText() = default;

NaviEventText::~NaviEventText() {
    for (NaviBitmap* image : m_images) delete image;
}

// The screen size is taken from the builder only when there is one; otherwise the earlier values
// stay.
void NaviEventText::LoadImages(NaviRcBuilder* builder) {
    if (builder) {
        m_screenHeight = builder->GetScreenHeight();
        m_screenWidth = builder->GetScreenWidth();
    }
    CString name;
    for (int i = 0; i < 6; ++i) {
        name.Format(u"%s\\%d", m_name.GetString(), i);
        ReloadSkinImage(m_images[i], builder, name);
    }
}

void NaviEventText::SetText(const CString& text, int kind) {
    m_kind = kind;
    SetText(text);
}

void NaviEventText::SetText(const CString& text) {
    // While a hold is counting down, new text is dropped.
    if (m_holdCount == 0) m_text.Format(u"%s", text.GetString());
}

// Simulation never raises the bubble. When following the car, it is raised only in the basic menu
// with no route running. Otherwise it is raised unless the basic menu has a route running, so with
// following off and the advanced menu it is raised.
void NaviEventText::UpdateRaised() {
    if (m_simulating)
        m_raised = false;
    else if (m_followCar)
        m_raised = m_menuMode == kCmdMenuBasic && m_routeState == kCmdRouteIdle;
    else
        m_raised = !(m_menuMode == kCmdMenuBasic && m_routeState != kCmdRouteIdle);
}

void NaviEventText::ProcessCommand(NaviCommand& cmd) {
    switch (cmd.id) {
    // Following the car also counts as guiding a route.
    case kCmdFollowCar:
        m_followCar = true;
        m_routeState = kCmdRouteGuiding;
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
        m_menuMode = cmd.id;
        break;
    case kCmdRouteIdle:
    case kCmdRouteGuiding:
        m_routeState = cmd.id;
        break;
    case kCmdEventNormal:
    case kCmdEventUpper:
    case kCmdEventHighlight:
        if (m_holdCount == 0) m_text = cmd.text;
        m_kind = cmd.id;
        break;
    case kCmdScreenSize:
        m_screenHeight = cmd.param2;
        m_screenWidth = cmd.param1;
        break;
    case kCmdEventHold:
        // Two Draw calls must pass before other texts can replace this one.
        m_holdCount = 2;
        m_text = cmd.text;
        break;
    default:
        break;
    }
    // This runs after every command, including the ones this control ignores.
    UpdateRaised();
}

void NaviEventText::Draw(CDC* dc) {
    // The hold counts down on every Draw, even when nothing is drawn.
    if (m_holdCount > 0) --m_holdCount;
    if (!dc || m_text.IsEmpty()) return;
    const HDC hdc = dc->GetSafeHdc();
    CFont font;
    font.CreateFont(-m_fontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, HANGEUL_CHARSET, 0, 0, 0, 0, u"NORMAL");
    const HGDIOBJ oldFont = SelectObject(hdc, font.GetSafeHandle());
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const bool highlighted = m_kind == kCmdEventHighlight;
    const COLORREF oldColor = dc->SetTextColor(highlighted ? RGB(255, 255, 255) : RGB(0, 0, 0));

    RECT measured{0, 0, 0, 0};
    dc->DrawText(m_text, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    const int textWidth = measured.right - measured.left;
    const int margin = m_leftPlaced ? m_screenWidth - kLeftPlacedRight : 2;
    // The bubble's top is 67 above the screen bottom when raised and 27 otherwise. On a 320-high
    // screen that is 253 or 293.
    const int y = m_screenHeight - (m_raised ? 67 : 27);
    const int textRight = m_screenWidth - margin - 10;
    RECT text{textRight - textWidth, y + 5, textRight, y + 5 + (measured.bottom - measured.top)};

    NaviBitmap* const* set = m_images + (highlighted ? 3 : 0);
    // The tiles cover the text width in whole 7-pixel steps, so a text 50 wide gets 7 tiles.
    const int n = textWidth / kTile;
    // Drawing starts at the right cap and moves left.
    int x = m_screenWidth - 12 - margin;
    // One press look for the whole bubble.
    const bool pressed = m_pressed;
    auto put = [&](NaviBitmap* image, int at) {
        m_pressed = pressed;
        if (image) DrawImage(dc, at, y, image);
    };
    put(set[2], x);
    for (int i = 0; i < n; ++i) {
        x -= kTile;
        put(set[1], x);
    }
    // After the tiles, one more middle tile goes 4 pixels further left, then the left cap 14
    // pixels left of the last tile's position.
    put(set[1], x - 4);
    put(set[0], x - 14);
    // The press look lasts for one drawing only.
    m_pressed = false;

    // The text is drawn twice, one pixel apart, to thicken the strokes.
    dc->DrawText(m_text, &text, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    OffsetRect(&text, -1, 0);
    dc->DrawText(m_text, &text, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);

    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
    SelectObject(hdc, oldFont);
    // The hit rectangle runs from the left cap's x to the right cap's x and is 25 high.
    m_rect = RECT{x - 14, y, m_screenWidth - 12 - margin, y + kBubbleHeight};
}

int NaviEventText::HitTest(int x, int y) {
    if (!PtInRect(&m_rect, POINT{x, y})) return 0;
    // A highlighted bubble answers 2; any other answers 1.
    return m_kind == kCmdEventHighlight ? 2 : 1;
}
