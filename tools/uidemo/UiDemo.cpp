// velko-uidemo: a frame window with a child view, a modal dialog over it, a region-shaped popup, a
// timer, a worker thread that asks for redraws, a sound, a message box, a hot key and the shell
// stand-ins, run in the SDL host (a person) or the headless host (a script).
//
// Commands (a key on the view, or a tap on the button row at the bottom of the view):
//   d dialog   p popup   t timer on   k timer off   w worker   s sound   m message box
//   u invalidate and update twice   x a child that destroys itself when tapped   c controls dialog
// In the dialog: o (or its OK box) ends it, q (or its Quit box) posts WM_QUIT with code 7.
// Everything the demo sees is written to OUT/events.log, one line per event with the tick.
#include "platform/base/Clock.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/SdlHost.h"
#include "platform/sound/Sound.h"
#include "platform/window/Afx.h"
#include "platform/window/Shell.h"
#include "platform/window/WindowHost.h"
#include "tools/uidemo/ControlsDemo.h"
#include "tools/uidemo/EventsLog.h"
#include "tools/common/CommandLine.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Only ticks with this id are counted and logged by OnTimer; 't' starts it and 'k' stops it.
constexpr UINT kTimerId = 1000;
constexpr UINT kTimerPeriod = 20;
// Ticks 1 to 100 are each logged, then only every thousandth (1000, 2000, ...), so 30,000 ticks
// leave 130 TIMER lines.
constexpr int kTicksLoggedEach = 100;
constexpr int kTickLogInterval = 1000;
// The worker sends 21 and gets 42 back as the SendMessageW result.
constexpr UINT WM_DEMO_ASK = WM_APP + 1;    // sent by the worker; answers wParam * 2
// Posted rather than sent, so the worker does not wait for the repaint.
constexpr UINT WM_DEMO_REDRAW = WM_APP + 2; // posted by the worker
// InitInstance registers this id with a rectangle and title before any dialog is built from it.
constexpr UINT kDialogTemplate = 200;

// Opened in main before AfxWinMain runs and closed after it returns; Write takes its own lock, so
// the worker thread may log too.
EventsLog g_log;
// Set in InitInstance; handlers compare against it to log ui=1 when they run on the UI thread.
std::thread::id g_uiThread;

// Each line is the tick, a tab, then the text; readers split at the first tab. Lines logged before
// g_log is opened are dropped.
void Log(const std::string& line) {
    g_log.Write(std::to_string(TheClock().TickCount()) + '\t' + line);
}

// A null handle gives "none". The buffer is zeroed, so it ends in a terminator even if nothing is
// written, and any character above 0x7F becomes '?'.
std::string ClassOf(HWND hwnd) {
    if (!hwnd) return "none";
    char16_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    std::string out;
    for (const char16_t* p = name; *p; ++p) out += *p < 0x80 ? static_cast<char>(*p) : '?';
    return out;
}

// Left, top, right, bottom, for example "0,26,240,320" for the shrunk frame.
std::string RectText(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// One " CLASS=shown|hidden@RECT" item per shell class; a class with no window gives
// "none=hidden@0,0,0,0", since the rectangle stays zeroed.
std::string ShellState() {
    std::string out;
    for (const char16_t* cls : {u"HHTaskbar", u"MS_SIPBUTTON", u"SipWndClass"}) {
        HWND h = FindWindowW(cls, nullptr);
        RECT r{};
        if (h) GetWindowRect(h, &r);
        out.append(" ").append(ClassOf(h) + "=" + (h && IsWindowVisible(h) ? "shown" : "hidden") + "@" +
                               RectText(r));
    }
    return out;
}

// Logged as modal=1 by the timer while a dialog or message box loop is running.
bool InModal() {
    return WinModalDepth() > 0;
}

// A short 440 Hz tone, mono, 16-bit, 22050 samples per second, as a WAV image.
std::vector<BYTE> MakeTone(int ms) {
    // For 200 ms: 22050 * 200 / 1000 = 4410 samples, 8820 data bytes, 8864 bytes with the 44-byte
    // header.
    const std::uint32_t samples = 22050u * static_cast<std::uint32_t>(ms) / 1000u;
    const std::uint32_t data = samples * 2;
    std::vector<BYTE> wav(44 + data);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) wav[at + i] = static_cast<BYTE>(v >> (8 * i));
    };
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        wav[at] = static_cast<BYTE>(v);
        wav[at + 1] = static_cast<BYTE>(v >> 8);
    };
    std::memcpy(&wav[0], "RIFF", 4);
    // The RIFF size counts everything after its first 8 bytes: 36 header bytes plus the data, 8856
    // for 200 ms.
    put32(4, 36 + data);
    std::memcpy(&wav[8], "WAVEfmt ", 8);
    // Format chunk: 16 bytes long, PCM (1), one channel, 22050 samples per second, 44100 bytes per
    // second (two per sample), 2-byte blocks, 16 bits.
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, 22050);
    put32(28, 44100);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&wav[36], "data", 4);
    put32(40, data);
    for (std::uint32_t i = 0; i < samples; ++i) {
        // A triangle wave keeps this free of floating point.
        const int phase = static_cast<int>((i * 440u * 4u / 22050u) % 4u);
        const int frac = static_cast<int>((i * 440u * 4u * 1000u / 22050u) % 1000u);
        // Quarter 0 rises 0 to 1000, quarter 1 falls back to 0, quarter 2 falls to -1000, quarter
        // 3 rises to 0.
        int v = phase == 0 ? frac : phase == 1 ? 1000 - frac : phase == 2 ? -frac : frac - 1000;
        // Times 8 gives at most ±8000, inside int16; the int16-to-uint16 cast keeps the
        // two's-complement bits that put16 stores low byte first.
        put16(44 + i * 2, static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 8)));
    }
    return wav;
}

// Transparent mode leaves the fill drawn beneath the text showing between glyphs.
void Text(CDC* dc, int x, int y, const char16_t* text, COLORREF color) {
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(color);
    dc->TextOut(x, y, text, static_cast<int>(std::char_traits<char16_t>::length(text)));
}

// Labels of the six buttons along the bottom of the view; kButtonKeys holds the command each
// sends, at the same index.
const char16_t* const kButtons[] = {u"Dlg", u"Pop", u"Tmr", u"Wrk", u"Snd", u"Msg"};
const char kButtonKeys[] = {'d', 'p', 't', 'w', 's', 'm'};

// ---- the region-shaped popup ----

class CRegionPopup : public CWnd {
public:
    // A 120x120 popup at (60,100), owned by the frame. On a failed CreateEx no region is made and
    // the caller deletes the object.
    BOOL Make(CWnd* owner) {
        if (!CreateEx(0, nullptr, u"Popup", WS_POPUP, 60, 100, 120, 120, owner->m_hWnd, nullptr))
            return FALSE;
        // A plus sign: taps in the corners fall through to the window below.
        HRGN shape = CreateRectRgn(40, 0, 80, 120);
        // After CombineRgn the bar is no longer needed; the combined shape is handed to the window
        // by SetWindowRgn and is not deleted here.
        HRGN bar = CreateRectRgn(0, 40, 120, 80);
        CombineRgn(shape, shape, bar, RGN_OR);
        DeleteObject(bar);
        SetWindowRgn(shape, TRUE);
        // Shown without taking activation from the frame.
        ShowWindow(SW_SHOWNA);
        return TRUE;
    }
    void OnPaint() override {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(rc);
        dc.FillSolidRect(rc, RGB(255, 140, 0));
        Text(&dc, 44, 54, u"Pop", RGB(0, 0, 0));
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    // The test's tap at (65,105) is the popup's corner (5,5), outside both bars, so it reaches the
    // view instead of this handler.
    void OnLButtonDown(UINT, CPoint p) override {
        Log("POPUP TAP " + std::to_string(p.x) + " " + std::to_string(p.y));
    }
    // Every popup is made with new in Command; destroying its window deletes it, so Command drops
    // its pointer right after DestroyWindow.
    void PostNcDestroy() override { delete this; }
};

// ---- a child that destroys itself in its own handler ----

class CSelfDestroy : public CWnd {
public:
    void OnPaint() override {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(rc);
        dc.FillSolidRect(rc, RGB(200, 0, 0));
        Text(&dc, 4, 10, u"Bye", RGB(255, 255, 255));
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnLButtonDown(UINT, CPoint) override {
        // Kept in a local because m_hWnd belongs to the object DestroyWindow deletes; the test
        // expects alive=0.
        const HWND self = m_hWnd;
        Log("SELFDESTROY tap");
        DestroyWindow(); // deletes this object: nothing of it is touched afterwards
        Log(std::string("SELFDESTROY done alive=") + (::IsWindow(self) ? "1" : "0"));
    }
    void PostNcDestroy() override { delete this; }
};

// ---- the dialog ----

class CDemoDialog : public CDialog {
public:
    explicit CDemoDialog(CWnd* parent) : CDialog(kDialogTemplate, parent) {}
    BOOL OnInitDialog() override {
        Log("DIALOG INIT");
        return TRUE;
    }
    void OnPaint() override {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(rc);
        dc.FillSolidRect(rc, RGB(230, 230, 250));
        dc.Draw3dRect(rc, RGB(0, 0, 0), RGB(0, 0, 0));
        Text(&dc, 10, 10, u"Modal dialog", RGB(0, 0, 0));
        dc.FillSolidRect(CRect(10, 120, 80, 150), RGB(0, 160, 0));
        Text(&dc, 34, 130, u"OK", RGB(255, 255, 255));
        dc.FillSolidRect(CRect(100, 120, 170, 150), RGB(160, 0, 0));
        Text(&dc, 118, 130, u"Quit", RGB(255, 255, 255));
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    // The two boxes match the rectangles painted in OnPaint. With the dialog client at (30,80), a
    // screen tap at (50,90) arrives here as (20,10).
    void OnLButtonDown(UINT, CPoint p) override {
        Log("DIALOG TAP " + std::to_string(p.x) + " " + std::to_string(p.y));
        if (CRect(10, 120, 80, 150).PtInRect(p)) EndDialog(IDOK);
        // The quit ends the modal loop with result -1 and then ends the program with exit code 7.
        if (CRect(100, 120, 170, 150).PtInRect(p)) PostQuitMessage(7);
    }
    void OnChar(UINT ch, UINT, UINT) override {
        if (ch == 'o') EndDialog(IDOK);
        if (ch == 'q') {
            Log("DIALOG QUIT");
            PostQuitMessage(7);
        }
    }
};

// ---- document, view, frame ----

class CDemoDoc : public CDocument {
    DECLARE_DYNCREATE(CDemoDoc)
};
// The runtime class lets the document template create the document, as the view and frame below
// are created.
IMPLEMENT_DYNCREATE(CDemoDoc, CDocument)

class CDemoView : public CView {
    DECLARE_DYNCREATE(CDemoView)
public:
    // Counts every tick, logged or not; 'k' reports it and it is never reset.
    int m_timerCount = 0;
    // Each OnDraw call; 'u' compares it before and after to count paints.
    int m_paints = 0;
    // WM_DEMO_REDRAW messages received; at most 20 green blocks are drawn for them.
    int m_workerRedraws = 0;
    // Set by WM_DEMO_REDRAW and cleared by the next OnDraw, so one PAINT line follows each
    // request.
    bool m_redrawRequested = false;
    // Null when no popup exists; the object is deleted by its own PostNcDestroy, not through this
    // pointer.
    CRegionPopup* m_popup = nullptr;

    void OnDraw(CDC* dc) override {
        ++m_paints;
        if (m_redrawRequested) {
            m_redrawRequested = false;
            Log(std::string("PAINT after worker request ui=") +
                (std::this_thread::get_id() == g_uiThread ? "1" : "0"));
        }
        CRect rc;
        GetClientRect(rc);
        dc->FillSolidRect(rc, RGB(240, 248, 255));
        Text(dc, 8, 8, u"Velko UI demo", RGB(0, 0, 128));
        // Timer progress: one block per tick, wrapping after 20.
        for (int i = 0; i < m_timerCount % 21; ++i) dc->FillSolidRect(8 + i * 11, 30, 9, 9, RGB(0, 128, 255));
        // Second row (y 44) of green blocks, one per worker redraw, on the same 11-pixel pitch.
        for (int i = 0; i < m_workerRedraws && i < 20; ++i)
            dc->FillSolidRect(8 + i * 11, 44, 9, 9, RGB(0, 160, 0));
        for (int i = 0; i < 6; ++i) {
            CRect b = ButtonRect(i, rc);
            dc->FillSolidRect(b, RGB(200, 200, 200));
            dc->Draw3dRect(b, RGB(255, 255, 255), RGB(96, 96, 96));
            Text(dc, b.left + 2, b.top + 10, kButtons[i], RGB(0, 0, 0));
        }
    }
    // 38 pixels wide on a 40-pixel pitch, 30 tall, ending 4 above the bottom: button 2 spans x 80
    // to 118.
    static CRect ButtonRect(int i, const CRect& client) {
        return CRect(i * 40, client.bottom - 34, i * 40 + 38, client.bottom - 4);
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

    // Every tap is logged; only taps inside a button rectangle run a command.
    void OnLButtonDown(UINT, CPoint p) override {
        Log("VIEW TAP " + std::to_string(p.x) + " " + std::to_string(p.y));
        CRect rc;
        GetClientRect(rc);
        for (int i = 0; i < 6; ++i)
            if (ButtonRect(i, rc).PtInRect(p)) Command(kButtonKeys[i]);
    }
    // Bit 0x8000 of GetKeyState means the key is down; the worker's Shift press shows here as
    // shift=1.
    void OnKeyDown(UINT ch, UINT, UINT) override {
        Log("VIEW KEYDOWN " + std::to_string(ch) +
            " shift=" + ((GetKeyState(VK_SHIFT) & 0x8000) ? "1" : "0") +
            " ui=" + (std::this_thread::get_id() == g_uiThread ? "1" : "0"));
    }
    void OnKeyUp(UINT ch, UINT, UINT) override { Log("VIEW KEYUP " + std::to_string(ch)); }
    // Only ASCII characters go to Command; letters with no case there are ignored.
    void OnChar(UINT ch, UINT, UINT) override {
        Log("VIEW CHAR " + std::to_string(ch));
        if (ch < 0x80) Command(static_cast<char>(ch));
    }
    void OnTimer(UINT_PTR id) override {
        if (id != kTimerId) return;
        ++m_timerCount;
        // Every tick of the first hundred, then every thousandth: a long wait with the timer
        // running (a day is 4.3 million ticks) keeps the log small.
        if (m_timerCount <= kTicksLoggedEach || m_timerCount % kTickLogInterval == 0)
            Log("TIMER " + std::to_string(id) + " n=" + std::to_string(m_timerCount) +
                " modal=" + (InModal() ? "1" : "0"));
        // Repaints only the blue block row (y 30 to 39) without erasing.
        CRect bar(0, 30, 240, 40);
        InvalidateRect(bar, FALSE);
    }
    // Logs first, then lets CView do its own activation handling.
    void OnActivateView(BOOL activate, CView* a, CView* d) override {
        Log(std::string("VIEW ACTIVATEVIEW ") + (activate ? "1" : "0"));
        CView::OnActivateView(activate, a, d);
    }
    // The demo's own messages and WM_HOTKEY are answered here before CView's dispatch sees them.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_DEMO_ASK) {
            Log("ASK from worker " + std::to_string(wParam) +
                " ui=" + (std::this_thread::get_id() == g_uiThread ? "1" : "0"));
            // This value becomes the worker's SendMessageW result.
            return static_cast<LRESULT>(wParam * 2);
        }
        if (message == WM_DEMO_REDRAW) {
            ++m_workerRedraws;
            m_redrawRequested = true;
            Log("REDRAW request");
            // The paint then runs on the UI thread, where OnDraw logs ui=1.
            Invalidate(FALSE);
            return 0;
        }
        if (message == WM_HOTKEY) {
            Log("HOTKEY " + std::to_string(wParam));
            return 0;
        }
        return CView::WindowProc(message, wParam, lParam);
    }

    void Command(char c) {
        switch (c) {
        case 'd': {
            Log("DIALOG OPEN");
            // A stack dialog; DoModal returns 1 (IDOK) from OK, or -1 when WM_QUIT ended its loop.
            CDemoDialog dialog(this);
            const INT_PTR result = dialog.DoModal();
            Log("DIALOG END result=" + std::to_string(result));
            break;
        }
        case 'c':
            Log("CONTROLS OPEN");
            // Log is passed as the callback through which the controls dialog writes its events.
            RunControlsDemo(this, Log);
            break;
        case 'p':
            // A second 'p' destroys a living popup; if its window is already gone, a new popup is
            // made.
            if (m_popup && ::IsWindow(m_popup->m_hWnd)) {
                m_popup->DestroyWindow();
                m_popup = nullptr;
                Log("POPUP CLOSED");
            } else {
                m_popup = new CRegionPopup;
                // Owned by the frame, not the view. A failed Make still logs POPUP OPEN.
                if (!m_popup->Make(GetParentFrame())) {
                    delete m_popup;
                    m_popup = nullptr;
                }
                Log("POPUP OPEN");
            }
            break;
        case 't':
            // 20 ms period; the test sees ticks at +20, 40, 60, 80 and 100.
            SetTimer(kTimerId, kTimerPeriod);
            Log("TIMER START");
            break;
        case 'k':
            KillTimer(kTimerId);
            Log("TIMER STOP n=" + std::to_string(m_timerCount));
            break;
        case 'w':
            RunWorker();
            break;
        case 's': {
            auto* image = new std::vector<BYTE>(MakeTone(200));
            const std::uint32_t hash = SoundHash(*image);
            const BOOL ok = PlaySoundW(reinterpret_cast<LPCWSTR>(image->data()), nullptr,
                                       SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
            delete image; // the player keeps its own copy
            char hex[16];
            // Eight hex digits and a terminator fit in 16 bytes; sounds.log shows the same hash.
            std::snprintf(hex, sizeof hex, "%08x", hash);
            Log(std::string("SOUND ok=") + (ok ? "1" : "0") + " hash=" + hex);
            break;
        }
        case 'm': {
            // The test expects answer 7 (No) and flags 0024 (Yes/No plus the question icon) in
            // msgbox.log.
            const int answer =
                AfxMessageBox(u"경로를 이탈 하였습니다. 계속하시겠습니까?", MB_YESNO | MB_ICONQUESTION);
            Log("MSGBOX answer=" + std::to_string(answer));
            break;
        }
        case 'u': {
            // The first UpdateWindow paints the invalidated view; the second finds nothing
            // invalid, so the count is 1.
            const int before = m_paints;
            Invalidate(FALSE);
            UpdateWindow();
            UpdateWindow();
            Log("UPDATE paints=" + std::to_string(m_paints - before));
            break;
        }
        case 'x': {
            auto* child = new CSelfDestroy;
            // Control id 300 at (180,60)-(230,100) in the view; once destroyed, a tap at (200,80)
            // reaches the view.
            if (!child->Create(nullptr, u"Bye", WS_CHILD | WS_VISIBLE, CRect(180, 60, 230, 100), this, 300))
                delete child;
            Log("SELFDESTROY created");
            break;
        }
        default:
            break;
        }
    }

    // The lambda captures these locals by reference; join below keeps them alive until the worker
    // ends.
    void RunWorker() {
        Log("WORKER start");
        std::atomic<bool> done{false};
        std::atomic<LRESULT> answer{0};
        // The worker gets only the handle and never touches this object.
        const HWND view = m_hWnd;
        std::thread worker([&] {
            // Keys from another thread: Shift held around Z makes an upper-case Z on the UI thread.
            keybd_event(VK_SHIFT, 0, 0, 0);
            keybd_event('Z', 0, 0, 0);
            keybd_event('Z', 0, KEYEVENTF_KEYUP, 0);
            keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
            answer = ::SendMessageW(view, WM_DEMO_ASK, 21, 0);
            // A worker never paints: it asks the UI thread to.
            ::PostMessageW(view, WM_DEMO_REDRAW, 0, 0);
            done = true;
        });
        // Answer the worker's SendMessage while waiting for it.
        while (!done.load()) {
            MSG m;
            ::PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        worker.join();
        Log("WORKER answer=" + std::to_string(answer.load()));
    }
};
IMPLEMENT_DYNCREATE(CDemoView, CView)

class CDemoFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CDemoFrame)
public:
    // Starts true, so the first activation takes the whole screen.
    bool m_shrunk = true;

    // A window inside this frame or owned by it (its dialogs and popups) is not another program.
    bool IsOurs(HWND other) const {
        return other &&
               (other == m_hWnd || ::IsChild(m_hWnd, other) || ::GetWindow(other, GW_OWNER) == m_hWnd);
    }

    int OnCreate(LPCREATESTRUCT cs) override {
        if (CFrameWnd::OnCreate(cs) == -1) return -1;
        // The shell windows, found by their rectangles.
        EnumWindows(
            [](HWND h, LPARAM) -> BOOL {
                RECT r;
                ::GetWindowRect(h, &r);
                // The input-panel button's rectangle as the shell state logs it; the next test is
                // the taskbar strip along the top.
                if (r.left == 204 && r.top == 295 && r.right == 240 && r.bottom == 319)
                    ::ShowWindow(h, SW_HIDE);
                if (r.left == 0 && r.top == 0 && r.right == 240 && r.bottom == 26) ::ShowWindow(h, SW_HIDE);
                return TRUE;
            },
            0);
        return 0;
    }
    void OnActivate(UINT state, CWnd* other, BOOL minimized) override {
        CFrameWnd::OnActivate(state, other, minimized);
        const HWND otherHwnd = other ? other->m_hWnd : nullptr;
        Log("FRAME ACTIVATE state=" + std::to_string(state) + " other=" + ClassOf(otherHwnd));
        // The input panel is pushed down on every activation, whether or not the frame changes
        // size.
        SHSipPreference(m_hWnd, SIP_FORCEDOWN);
        HWND taskbar = FindWindowW(u"HHTaskbar", nullptr);
        HWND button = FindWindowW(u"MS_SIPBUTTON", nullptr);
        // Becoming active while shrunk hides the taskbar and button and covers the full 240x320
        // screen.
        if (m_shrunk && state != WA_INACTIVE) {
            if (taskbar) ::ShowWindow(taskbar, SW_HIDE);
            if (button) ::ShowWindow(button, SW_HIDE);
            MoveWindow(0, 0, 240, 320, TRUE);
            m_shrunk = false;
        } else if (!m_shrunk && state == WA_INACTIVE && !IsOurs(otherHwnd)) {
            if (taskbar) ::ShowWindow(taskbar, SW_SHOW);
            if (button) ::ShowWindow(button, SW_SHOW);
            // Top at 26, just below the 26-pixel taskbar, height 294 so the bottom stays at 320.
            MoveWindow(0, 26, 240, 294, TRUE);
            m_shrunk = true;
        }
        CRect r;
        GetWindowRect(r);
        // Written right after the FRAME ACTIVATE line, which the test relies on.
        Log("SHELL" + ShellState() + " frame=" + RectText(r));
    }
};
IMPLEMENT_DYNCREATE(CDemoFrame, CFrameWnd)

class CDemoApp : public CWinApp {
public:
    // This name appears as the message box title in msgbox.log.
    CDemoApp() : CWinApp(u"Velko UI demo") {}
    BOOL InitInstance() override {
        // Set first, before any handler can compare against it.
        g_uiThread = std::this_thread::get_id();
        DialogTemplateInfo dialog;
        // The dialog's client starts at (30,80) on screen, so its OK box (10,120) sits at
        // (40,200).
        dialog.rect = RECT{30, 80, 210, 240};
        dialog.title = u"Demo";
        AfxRegisterDialogTemplate(kDialogTemplate, dialog);
        RegisterControlsDemoTemplates();
        AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(CDemoDoc), RUNTIME_CLASS(CDemoFrame),
                                              RUNTIME_CLASS(CDemoView)));
        CCommandLineInfo info;
        ParseCommandLine(info);
        // Creates the document, frame and view; FALSE ends the program.
        if (!ProcessShellCommand(info)) return FALSE;
        // The first application button becomes a hot key of the view, taken from the shell.
        auto* frame = static_cast<CFrameWnd*>(m_pMainWnd);
        CView* view = frame->GetActiveView();
        BOOL captured = FALSE;
        if (HMODULE core = LoadLibraryW(u"coredll.dll")) {
            using Unregister = BOOL (*)(UINT, UINT);
            if (auto release = reinterpret_cast<Unregister>(GetProcAddressW(core, u"UnregisterFunc1"))) {
                const BOOL released = release(MOD_WIN, VK_APP1);
                // Captured only if the shell's key was released and RegisterHotKey then succeeded
                // on the view.
                captured = released && RegisterHotKey(view->m_hWnd, VK_APP1, MOD_WIN, VK_APP1);
            }
            // The function pointer is not kept past this call.
            FreeLibrary(core);
        }
        Log(std::string("HOTKEY captured=") + (captured ? "1" : "0"));
        Log("START" + ShellState());
        return TRUE;
    }
    int ExitInstance() override {
        // Exit code 7 here when the dialog's Quit ended the run.
        Log("EXIT code=" + std::to_string(m_exitCode));
        return CWinApp::ExitInstance();
    }
};

} // namespace

int main(int argc, char** argv) {
    velko::CommandLine cli(
        "velko-uidemo",
        "[--headless SCRIPT | --script SCRIPT] [--out DIR] [--scale N] [--no-audio]\n"
        "  [--frames-each-step] [--builtin-font]",
        "The window-system demo: in an SDL window, or run by a script (headless, or in the "
        "window with --script).");
    std::string headlessScript;
    std::string sdlScript;
    std::string out = ".";
    int scale = 2;
    bool noAudio = false;
    bool eachStep = false;
    bool builtinFont = false;
    cli.Option("--headless", headlessScript, velko::Text("SCRIPT"), "runs the script without a window");
    cli.Option("--script", sdlScript, velko::Text("SCRIPT"), "runs the script in the SDL window");
    cli.Option("--out", out, velko::Text("DIR"), "where the frames, the logs and events.log go").Default(".");
    cli.Option("--scale", scale, velko::Whole("N", 1, 8), "the window's pixels per screen pixel")
        .Default("2");
    cli.Flag("--no-audio", noAudio, "no sound device: runs silent");
    cli.Flag("--frames-each-step", eachStep, "a frame after every step of the headless script");
    cli.Flag("--builtin-font", builtinFont,
             "the small built-in fixed font (no Hangul) in place of the Korean font");
    // A code of 0 or more ends the program with it; a negative code lets the run go on.
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    // The two scripts pick different hosts, so both together is refused.
    if (!headlessScript.empty() && !sdlScript.empty())
        return cli.Refuse("give --headless SCRIPT or --script SCRIPT, not both");
    const bool audio = !noAudio;
    // Chosen before the app exists, so every frame uses the built-in font.
    if (builtinFont) GdiUseBuiltinFont(true);
    std::error_code ec;
    // A failure here is not reported here; it shows when the log cannot be opened in that folder,
    // and the run ends with 2.
    std::filesystem::create_directories(out, ec);
    CDemoApp app;
    int code = 0;
    if (!headlessScript.empty()) {
        HostOptions options;
        options.script = headlessScript;
        options.outDir = out;
        options.framesEachStep = eachStep;
        HeadlessHost host(options);
        std::string error;
        // Prepare runs first, so a run whose script cannot be read never opens the log and an
        // earlier events.log stays; returning here leaves g_log unclosed, and its destructor drops
        // the new file.
        if (!host.Prepare(&error) || !g_log.Open(out + "/events.log", error)) {
            std::fprintf(stderr, "velko-uidemo: %s\n", error.c_str());
            return 2;
        }
        // The exit code of the demo's message loop, 7 when the dialog posted its quit.
        code = host.Run([] { return AfxWinMain(); });
        if (host.Failed()) std::fprintf(stderr, "velko-uidemo: %s\n", host.Failure().c_str());
    } else {
        SdlHostOptions options;
        options.scale = scale;
        options.audio = audio;
        options.script = sdlScript;
        options.outDir = out;
        options.title = "Velko UI demo";
        SdlHost host(options);
        std::string error;
        if (!host.Open(&error))
            return velko::WindowNotOpened("velko-uidemo", error, "velko-uidemo --headless SCRIPT --out DIR");
        // Opened only after the window opened, with the same effect on an earlier log as in the
        // headless branch.
        if (!g_log.Open(out + "/events.log", error)) {
            std::fprintf(stderr, "velko-uidemo: %s\n", error.c_str());
            return 2;
        }
        code = host.Run([] { return AfxWinMain(); });
        if (!host.Failure().empty()) std::fprintf(stderr, "velko-uidemo: %s\n", host.Failure().c_str());
    }
    // Puts the log in place after either host; a failed Close turns a clean exit into 1 but keeps
    // any nonzero code.
    if (std::string error; !g_log.Close(error)) {
        std::fprintf(stderr, "velko-uidemo: %s\n", error.c_str());
        if (code == 0) code = 1;
    }
    return code;
}
