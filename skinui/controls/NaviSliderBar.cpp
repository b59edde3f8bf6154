#include "skinui/controls/NaviSliderBar.h"

#include "skinui/NaviBitmap.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/controls/NaviControlIds.h"

#include <algorithm>

namespace {

// The level blocks and the knob sit where the menus' volume bar was drawn for: blocks at screen
// (32 + 19k, 267), the knob at (27 + 19n, 263), or (111, 263) with all five blocks, for the bar
// of the basic menu at (12, 248), 153 x 43. A bar elsewhere takes them at the same offsets from
// its own corner, and a smaller bar (the advanced menu's) at offsets scaled to its size, so that
// they never leave it for the controls beside it.
constexpr int kFittedX = 12;
constexpr int kFittedY = 248;
constexpr int kFittedWidth = 153;
constexpr int kFittedHeight = 43;
constexpr int kBlockX = 32 - kFittedX;
constexpr int kBlockY = 267 - kFittedY;
constexpr int kBlockStep = 19;
constexpr int kKnobX = 27 - kFittedX;
constexpr int kKnobY = 263 - kFittedY;
constexpr int kKnobFullX = 111 - kFittedX; // the knob's place when all five blocks show
constexpr int kMaxBlocks = 5;

int Scaled(int offset, int size, int fitted) {
    return size >= fitted || size <= 0 ? offset : offset * size / fitted;
}

NaviBitmap* Load(NaviRcBuilder* builder, const CString& base, const char16_t* suffix) {
    CString name;
    name.Format(u"%s\\%s%s", builder->GetImageGroup().GetString(), base.GetString(), suffix);
    NaviBitmap* image = builder->LoadImage(name);
    if (image && image->IsEmpty()) {
        delete image;
        return nullptr;
    }
    return image;
}

} // namespace

NaviSliderBar::NaviSliderBar() {
    SetSize(96, 42);
}

NaviSliderBar::~NaviSliderBar() {
    delete m_disableImage;
    delete m_knobImage;
    delete m_levelImage;
}

int NaviSliderBar::BlockCount(int value) {
    return std::clamp(value / 20, 0, kMaxBlocks);
}

int NaviSliderBar::HitTest(int x, int y) {
    return PtInRect(&m_rect, POINT{x, y}) ? 1 : 0;
}

void NaviSliderBar::LoadImages(NaviRcBuilder* builder) {
    m_rect = RECT{m_x, m_y, m_x + m_width, m_y + m_height};
    if (!builder) return;
    SetImage(Load(builder, m_name, u""));
    delete m_disableImage;
    m_disableImage = Load(builder, m_name, u"_Disable");
    delete m_knobImage;
    m_knobImage = Load(builder, m_name, u"_SliderBtn");
    delete m_levelImage;
    m_levelImage = Load(builder, m_name, u"_SliderImg");
}

void NaviSliderBar::Draw(CDC* dc) {
    if (m_disabled) {
        if (m_disableImage) DrawImage(dc, m_x, m_y, m_disableImage);
        return;
    }
    DrawImage(dc, m_x, m_y, m_image);
    if (!m_levelImage) return;
    const int n = BlockCount(m_value);
    // DrawImage falls back on the bar image when given none, so every image is checked first.
    const auto x = [&](int offset) { return m_x + Scaled(offset, m_width, kFittedWidth); };
    const auto y = [&](int offset) { return m_y + Scaled(offset, m_height, kFittedHeight); };
    for (int k = 0; k < n; ++k) DrawImage(dc, x(kBlockX + kBlockStep * k), y(kBlockY), m_levelImage);
    if (m_knobImage)
        DrawImage(dc, x(n == kMaxBlocks ? kKnobFullX : kKnobX + kBlockStep * n), y(kKnobY), m_knobImage);
}

void NaviSliderBar::ProcessCommand(NaviCommand& cmd) {
    switch (cmd.id) {
    case kCmdSliderDisable:
        m_disabled = true;
        break;
    case kCmdSliderEnable:
        m_disabled = false;
        break;
    case kCmdSliderValue:
        m_disabled = cmd.param1 == 0;
        m_value = cmd.param1;
        break;
    default:
        break;
    }
}
