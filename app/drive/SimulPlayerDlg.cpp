/*
 * Implements the floating simulation-player strip: its window template, the slider's route span
 * and jump step, the speed and play/stop buttons, and the search for the route link under a
 * dragged slider. The slider counts metres from the start of the path that Path() gives: a path
 * handed in, or else the route manager's selected route. The panel's named commands arrive through
 * ProcessEvent and change flags (holding, checkJump, endRequest) that the drive loop reads. After
 * a pause the loop calls FindJumpPoint and then TakeJumpDistance, and reports each step through
 * AdvanceSlider.
 */
#include "app/drive/SimulPlayerDlg.h"

#include "app/shell/CMainFrame.h"
#include "app/shell/WindowShape.h"
#include "platform/window/Window.h"
#include "route/RouteManager.h"
#include "route/RoutePath.h"
#include "search/NaviMediator.h"
#include "skinui/NaviBitmap.h"
#include "skinui/NaviCanvas.h"
#include "skinui/NaviPanel.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/controls/NaviCheckButton.h"

#include <algorithm>

namespace {

// Pixel placement of the slider, which OnInitDialog uses in place of the template's dialog-unit
// rectangle. Every button is kButtonWidth wide.
constexpr int kSliderX = 25, kSliderY = 14, kSliderWidth = 24, kSliderHeight = 131;
constexpr int kButtonWidth = 25;

void RegisterTemplate() {
    // A borderless popup of 37 x 131 dialog units with its vertical trackbar.
    DialogTemplateInfo info;
    info.dialogUnits = true;
    info.rect = RECT{0, 0, 37, 131};
    info.style = WS_POPUP;
    DialogItem slider;
    slider.id = CSimulPlayerDlg::kSliderId;
    slider.className = TRACKBAR_CLASS;
    slider.rect = RECT{14, 8, 28, 83};
    slider.style = WS_VISIBLE | TBS_VERT | TBS_NOTICKS;
    info.items.push_back(slider);
    AfxRegisterDialogTemplate(CSimulPlayerDlg::kTemplate, info);
}

} // namespace

CSimulPlayerDlg::CSimulPlayerDlg(CWnd* parent) : NaviDialog(kTemplate, parent, parent) {}

// Destroys a window that still exists before its panel is deleted.
CSimulPlayerDlg::~CSimulPlayerDlg() {
    if (GetSafeHwnd()) DestroyWindow();
    DeletePanel();
}

BOOL CSimulPlayerDlg::Create(CWnd* parent) {
    RegisterTemplate();
    return CDialog::Create(kTemplate, parent);
}

// A path set through SetRoutePath wins; SetRoute clears it so the manager's selected route is read
// again on each call.
const CRoutePath* CSimulPlayerDlg::Path() const {
    if (m_path) return m_path;
    const CRoute* route = m_routeManager ? m_routeManager->SelectedRoute() : nullptr;
    return route ? route->path.get() : nullptr;
}

void CSimulPlayerDlg::SetRoute(CRouteManager* manager) {
    m_routeManager = manager;
    m_path = nullptr;
    SetRoutePath(nullptr);
}

// A null path keeps any path set before. The length is clamped at 0 and the jump step grows with
// it: for example, 75000 m gives 3000 and 250000 m gives 10000. Before the slider exists,
// OnInitDialog applies the range later.
void CSimulPlayerDlg::SetRoutePath(const CRoutePath* path) {
    if (path) m_path = path;
    const CRoutePath* p = Path();
    m_routeLength = p ? std::max(0, p->TotalLength()) : 0;
    if (m_slider.GetSafeHwnd()) {
        m_slider.SetRange(0, m_routeLength, TRUE);
        m_slider.NotifyPos(0);
    }
    m_jumpStep = m_routeLength <= 50000    ? 1000
                 : m_routeLength <= 100000 ? 3000
                 : m_routeLength <= 200000 ? 5000
                                           : 10000;
}

void CSimulPlayerDlg::SetSpeed(int index) {
    m_speedIndex = std::clamp(index, 0, kSpeeds - 1);
    if (m_speedIndex != m_shownSpeed) RefreshSpeedControls();
}

int CSimulPlayerDlg::GetSliderPos() const {
    return m_slider.GetSafeHwnd() ? m_slider.GetPos() : 0;
}

// Speed down is disabled at index 0 and speed up at the last index. Only the label of the current
// speed stays visible, because all three share one place.
void CSimulPlayerDlg::RefreshSpeedControls() {
    m_shownSpeed = m_speedIndex;
    if (m_speedDown) m_speedDown->SetEnabled(m_speedIndex != 0);
    if (m_speedUp) m_speedUp->SetEnabled(m_speedIndex != kSpeeds - 1);
    for (int i = 0; i < kSpeeds; ++i)
        if (m_speed[i]) m_speed[i]->SetVisible(i == m_speedIndex);
    if (GetSafeHwnd()) Invalidate(FALSE);
}

// Play and stop share one place, so exactly one shows: stop while playing.
void CSimulPlayerDlg::ShowPlaying(bool playing) {
    if (m_play) m_play->SetVisible(!playing);
    if (m_stop) m_stop->SetVisible(playing);
    if (GetSafeHwnd()) Invalidate(FALSE);
}

// Repeated pauses keep the first pause's position. checkJump tells FindJumpPoint that the slider
// may have moved since the pause.
void CSimulPlayerDlg::Pause() {
    if (m_holding) return;
    m_holding = 1;
    m_checkJump = 1;
    ShowPlaying(false);
    m_pausePos = GetSliderPos();
}

// target is the distance still to go. For example, a length of 10000, slider 4000 and items'
// remaining distances {10000, 7000, 5000, 2000} give target 6000. The bisection runs lo 0→1 and hi
// 3→2, then stops at mid 1. Since 5000 < 6000 the answer is item 1, and the jump distance is
// 7000-6000 = 1000.
int CSimulPlayerDlg::FindJumpPoint() {
    const int pos = GetSliderPos();
    const CRoutePath* path = Path();
    const int count = path ? path->ItemCount() : 0;
    // Unmoved since the pause, or nothing to land on: the drive goes on from where it is, and
    // the loop stops asking.
    if (pos == m_pausePos || count <= 0) {
        m_checkJump = 0;
        return -1;
    }
    m_checkJump = 0;
    const LinkItemList& items = path->Items();
    const long long target = static_cast<long long>(m_routeLength) - pos; // still to go
    auto dist = [&](int i) { return static_cast<long long>(items[i].remaining); };
    // Bisection over the items' distances to the destination, which fall along the route.
    int lo = 0, hi = count - 1, mid = 0;
    bool exact = false;
    for (;;) {
        mid = (lo + hi) / 2;
        // Stops once lo and hi are adjacent or equal. With a single item, mid is 0 at once and the
        // jump distance is the slider position itself.
        if (mid == hi || mid == lo) break;
        if (dist(mid) == target) {
            exact = true;
            break;
        }
        if (target < dist(mid))
            lo = mid;
        else
            hi = mid;
    }
    int answer = mid;
    if (!exact && target < dist(lo)) {
        if (dist(hi) < target)
            answer = lo;
        else if (dist(hi) > target)
            answer = hi;
    }
    // The remaining distance at the item's start minus the target gives how far into the item the
    // point lies. An exact match gives 0, which TakeJumpDistance raises to 1.
    m_jumpDistance = answer == 0 ? pos : static_cast<int>(dist(answer) - target);
    m_jumpIndex = answer;
    m_jumpPending = 1;
    return answer;
}

// Answers 1 when no jump is pending or its distance is below 1, and clears the pending jump in any
// case.
int CSimulPlayerDlg::TakeJumpDistance() {
    const int distance = m_jumpPending && m_jumpDistance >= 1 ? m_jumpDistance : 1;
    m_jumpPending = 0;
    return distance;
}

// While a jump is pending and the car is already on the jump's item, the slider advances as usual
// and the jump stays pending.
void CSimulPlayerDlg::AdvanceSlider(int linkIndex, int travelled, int moving) {
    if (m_jumpPending && m_jumpIndex != linkIndex) {
        m_jumpIndex = 0;
        m_jumpPending = 0;
        m_slider.NotifyPos(travelled);
        return;
    }
    const int pos = GetSliderPos();
    // At or past the route's end the slider wraps to 0. Otherwise a moving car adds 80, 180 or 280
    // by the speed index.
    if (pos >= m_routeLength)
        m_slider.NotifyPos(0);
    else if (moving > 0)
        m_slider.NotifyPos(pos + GetSpeedStep());
}

void CSimulPlayerDlg::ProcessEvent(NaviCommand& cmd) {
    const CString& name = cmd.target;
    if (name == u"속도업") {
        SetSpeed(m_speedIndex + 1);
        RefreshSpeedControls();
    } else if (name == u"속도다운") {
        SetSpeed(m_speedIndex - 1);
        RefreshSpeedControls();
    } else if (name == u"종료") {
        m_endRequest = 1;
    } else if (name == u"플레이") {
        // checkJump is clear while playing, so the button pauses. Otherwise a pause is still
        // unresolved: the drive resumes and checkJump stays set for FindJumpPoint.
        if (!m_checkJump) {
            Pause();
        } else {
            m_slider.SetDragging(false);
            m_holding = 0;
            ShowPlaying(true);
        }
    } else if (name == u"정지") {
        Pause();
    } else if (name == u"목적지") {
        Pause();
        // Forward jumps are summed in 64 bits. A step that would reach or pass the route's end
        // leaves the slider where it is.
        const long long next = static_cast<long long>(GetSliderPos()) + m_jumpStep;
        if (next < m_routeLength) m_slider.NotifyPos(static_cast<int>(next));
    } else if (name == u"출발지") {
        Pause();
        const long long next = static_cast<long long>(GetSliderPos()) - m_jumpStep;
        // For example, position 800 with step 1000 gives -200, so the slider stays at 800.
        if (next > 0) m_slider.NotifyPos(static_cast<int>(next));
    }
}

// Answers null before the panel or builder exists, so callers check each button pointer.
NaviCheckButton* CSimulPlayerDlg::AddButton(const char16_t* name, int x, int y, int height, bool visible) {
    NaviPanel* panel = GetPanel();
    NaviRcBuilder* builder = GetRcBuilder();
    if (!panel || !builder) return nullptr;
    NaviCheckButton* button = builder->CreateCheckButton(name, visible, true, true, x, y, kButtonWidth,
                                                         height, false, false, panel, false, nullptr);
    panel->AddChild(button);
    return button;
}

void CSimulPlayerDlg::MakeRegion() {
    RECT client;
    GetClientRect(&client);
    const int w = client.right - client.left, h = client.bottom - client.top;
    if (w <= 0 || h <= 0) return;
    // Frees the previous region before a new one is made, so repeated calls keep a single region
    // object.
    if (m_region.GetSafeHandle()) m_region.DeleteObject();
    m_region.CreateRectRgn(0, 0, w, h);
    CutRoundCorners(m_region, w, 0, h);
    // The window takes its own copy; the dialog keeps the region object.
    ApplyWindowRegion(*this, m_region);
}

BOOL CSimulPlayerDlg::OnInitDialog() {
    NaviDialog::OnInitDialog();
    CreatePanel(this);
    NaviPanel* panel = GetPanel();
    if (panel) panel->SetListener(this);
    NaviRcBuilder* builder = GetRcBuilder();
    if (m_slider.SubclassDlgItem(kSliderId, this)) {
        if (builder) {
            NaviBitmap* car = builder->LoadImage(u"SimulRoute\\SliderCar");
            if (car) car->SetTransparent(true);
            m_slider.SetImages(builder->LoadImage(u"SimulRoute\\SliderBar"), car);
        }
        m_slider.MoveWindow(kSliderX, kSliderY, kSliderWidth, kSliderHeight);
        m_slider.LoadSizes();
        if (m_slider.BarWidth() > 0) m_slider.FitToBar();
        // Touching the slider pauses the drive, so a drag always starts from a recorded pause
        // position.
        m_slider.SetTouchHandler([this] { Pause(); });
        m_slider.SetRange(0, m_routeLength, TRUE);
    }
    const RECT rect = GetPanelRect();
    if (rect.right > rect.left && rect.bottom > rect.top) MoveWindow(&rect);
    if (builder) builder->SetImageGroup(u"SimulRoute");
    // The three speed labels share one place and start hidden; RefreshSpeedControls shows the
    // current one. Stop starts visible, as the drive starts playing.
    m_speed[0] = AddButton(u"100", 0, 37, 37, false);
    m_speed[1] = AddButton(u"200", 0, 37, 37, false);
    m_speed[2] = AddButton(u"300", 0, 37, 37, false);
    m_play = AddButton(u"플레이", 0, 103, 29, false);
    m_stop = AddButton(u"정지", 0, 103, 29, true);
    m_speedUp = AddButton(u"속도업", 0, 0, 36, true);
    m_speedDown = AddButton(u"속도다운", 0, 73, 32, true);
    MakeRegion();
    RefreshSpeedControls();
    // Set last, so OnPaint draws only once the slider and buttons exist.
    m_paintEnabled = 1;
    return TRUE;
}

LRESULT CSimulPlayerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SHOWWINDOW:
        Invalidate(FALSE);
        break;
    case WM_KEYUP:
        if (m_eventTarget) m_eventTarget->ForwardKey(static_cast<int>(wParam));
        break;
    case WM_ACTIVATE: {
        const WORD state = LOWORD(wParam);
        if ((state == WA_ACTIVE || state == WA_CLICKACTIVE) && m_frame) m_frame->ShowFullScreen();
        break;
    }
    // Consumed here without the base procedure: a slider move repaints the strip. The pen message
    // is swallowed.
    case kMsgSliderPosChanged:
        Invalidate(FALSE);
        return 0;
    case kMsgSliderPen:
        return 0;
    default:
        break;
    }
    return NaviDialog::WindowProc(message, wParam, lParam);
}

void CSimulPlayerDlg::OnPaint() {
    // The paint DC is made before any early return, so the update region is validated even when
    // nothing is drawn.
    CPaintDC dc(this);
    if (!m_paintEnabled) return;
    const RECT rect = GetPanelRect();
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return;
    CDC memory;
    NaviCanvas canvas;
    // Draws into an off-screen bitmap of the panel's size and blits it at once, which avoids
    // flicker.
    if (!canvas.Create(&dc, RECT{0, 0, width, height}, &memory)) return;
    // The strip's controls are placed within the strip itself.
    Draw(&memory);
    canvas.Blit(&dc, &memory);
    canvas.Release(&memory);
}

void CSimulPlayerDlg::OnLButtonDown(UINT /*flags*/, CPoint point) {
    if (NaviPanel* panel = GetPanel()) panel->DispatchPenDown(point.x, point.y);
    // UpdateWindow paints at once, so the pressed button shows before the next message.
    Invalidate(FALSE);
    UpdateWindow();
}

void CSimulPlayerDlg::OnLButtonUp(UINT /*flags*/, CPoint point) {
    if (NaviPanel* panel = GetPanel()) panel->DispatchPenUp(point.x, point.y);
    if (GetSafeHwnd()) {
        Invalidate(FALSE);
        UpdateWindow();
    }
}

void CSimulPlayerDlg::OnDestroy() {
    // Painting is switched off first, so no paint during teardown uses the freed region or images.
    m_paintEnabled = 0;
    if (m_region.GetSafeHandle()) m_region.DeleteObject();
    m_slider.SetImages(nullptr, nullptr);
    NaviDialog::OnDestroy();
}
