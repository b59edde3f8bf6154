#include "commondlg/NaviMessageBox.h"

#include "platform/window/Afx.h"
#include "platform/window/WindowHost.h"
#include "skinui/NaviDialog.h"
#include "skinui/NaviListener.h"
#include "skinui/NaviPanel.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/controls/NaviLabel.h"
#include "skinui/main/NaviMenuPages.h"
#include "skinui/NaviFrameWnd.h"
#include "skinui/controls/NaviButton.h"

#include <algorithm>

namespace {

constexpr UINT kBoxTemplate = 4700;
constexpr UINT kAskHost = WM_APP + 0x31;
// The box: a framed panel across the screen, the text from its top, the buttons on the low row.
constexpr RECT kBoxRect{8, 60, 232, 292};
constexpr int kTextLeft = 20;
constexpr int kTextTop = 76;
constexpr int kLineHeight = 18;
constexpr int kTextWidth = 200;
constexpr int kMaxLines = 9; // down to the button row
// A text longer than that is read whole in a box as tall as the screen leaves between the taskbar
// and the menu bar (both may show with a box): up to 11 lines at once; more are shown a page of 10
// lines at a time, turned with the arrows above the buttons (or the up and down keys) beside the
// page's number.
constexpr RECT kTallBoxRect{8, 28, 232, 292};
constexpr int kTallTextTop = 40;
constexpr int kTallMaxLines = 11;
constexpr int kPageLines = 10;
constexpr int kPagerTop = 226;
constexpr int kPagerUpLeft = 38;
constexpr int kPagerDownLeft = 142;
constexpr int kArrowWidth = 60;
constexpr int kArrowHeight = 22;
constexpr COLORREF kBoxColour = RGB(232, 236, 244);
constexpr COLORREF kTextColour = RGB(0, 0, 0);

struct BoxState {
    NaviRcBuilder* builder = nullptr;
    CWnd* parent = nullptr;
    bool sound = true;
};
BoxState g_box;

// Widths of the skin's 13-pixel font: Hangul and other wide characters take a full em, the rest
// about half of one.
int CharWidth(char16_t c) {
    return c < 0x80 ? 7 : 13;
}

int Answer(int answer, int type) {
    if (type != NaviMessageBox::kQuestion) return NaviMessageBox::kYes;
    if (answer == IDYES || answer == IDOK || answer == NaviMessageBox::kYes) return NaviMessageBox::kYes;
    return NaviMessageBox::kNo;
}

class MessageBoxDialog : public NaviDialog, public NaviListener {
public:
    MessageBoxDialog(const CString& text, int type)
        : NaviDialog(kBoxTemplate, g_box.parent, g_box.parent), m_text(text), m_type(type) {
        SetRcBuilder(g_box.builder);
        SetPanelName(u"메시지박스");
    }

    BOOL OnInitDialog() override {
        NaviDialog::OnInitDialog();
        // Nothing under the box changes while it waits for its answer.
        WinHoldScreenUnder(GetSafeHwnd());
        InitSkin(this);
        if (!m_panel) return TRUE;
        m_panel->SetClickSound(g_box.sound);
        // The buttons click as every skinned control does, unless the sound is switched off.
        m_panel->LoadClickSound(GetRcBuilder());
        m_lines = NaviMessageBox::BreakLines(m_text);
        const std::size_t count = m_lines.size();
        const bool tall = count > static_cast<std::size_t>(kMaxLines);
        m_perPage = !tall                                             ? kMaxLines
                    : count > static_cast<std::size_t>(kTallMaxLines) ? kPageLines
                                                                      : kTallMaxLines;
        const RECT box = tall ? kTallBoxRect : kBoxRect;
        m_panel->SetRect(box);
        NaviRcBuilder* builder = GetRcBuilder();
        auto* back =
            builder->CreateLabel(u"메시지배경", box.left, box.top, box.right - box.left, box.bottom - box.top,
                                 kTextColour, kLabelNoBold, kAlignInBox, kBoxColour);
        back->SetBackColor(kBoxColour);
        back->SetFramed(true);
        back->SetText(u"");
        m_panel->AddChild(back);
        const int top = tall ? kTallTextTop : kTextTop;
        for (int i = 0; i < m_perPage && static_cast<std::size_t>(i) < count; ++i) {
            auto* line = builder->CreateLabel(u"메시지", kTextLeft, top + i * kLineHeight, kTextWidth,
                                              kLineHeight, kTextColour, kLabelNoBold, kAlignAtX, kBoxColour);
            line->SetBackColor(kBoxColour);
            m_panel->AddChild(line);
            m_lineLabels.push_back(line);
        }
        if (count > static_cast<std::size_t>(m_perPage)) BuildPager(builder);
        ShowPage(0);
        if (m_type == NaviMessageBox::kQuestion)
            BuildMessageButtons(builder, m_panel, m_panel, kMessageRowLow, u"예", u"아니요", nullptr, u"예",
                                u"아니요", nullptr);
        else
            BuildMessageButtons(builder, m_panel, m_panel, kMessageRowLow, u"확인", nullptr, nullptr, u"확인",
                                nullptr, nullptr);
        // Without the skin's button images the buttons still take taps: the row's own sizes.
        const int buttonWidth = m_type == NaviMessageBox::kQuestion ? 96 : 174;
        for (NaviControl* child : m_panel->GetChildren()) {
            const CString name = child->GetName();
            if (child->GetSize().cx > 0 || name == CString(u"메시지") || name == CString(u"메시지배경") ||
                name == CString(u"쪽"))
                continue;
            if (name == CString(u"이전") || name == CString(u"다음"))
                child->SetSize(kArrowWidth, kArrowHeight);
            else
                child->SetSize(buttonWidth, 27);
            child->SetPos(child->GetPos().x, child->GetPos().y);
        }
        MoveWindow(&box);
        // The host answers once the box is on the screen.
        ::PostMessageW(GetSafeHwnd(), kAskHost, 0, 0);
        return TRUE;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kAskHost) {
            Invalidate(FALSE);
            UpdateWindow();
            int answer = 0;
            const UINT type = m_type == NaviMessageBox::kQuestion ? kSkinnedQuestion : kSkinnedNotice;
            if (!WinAskMessageBoxHandler(GetSafeHwnd(), std::u16string(m_text.Str()), u"", type, &answer))
                answer = NaviMessageBox::kYes; // no host: the first button, as the window system's box does
            if (answer > 0) {
                Finish(Answer(answer, m_type), false);
            } else {
                // Left to the person: the keys come to the box while it waits.
                m_byButtons = true;
                ::SetFocus(GetSafeHwnd());
            }
            return 0;
        }
        return NaviDialog::WindowProc(message, wParam, lParam);
    }

    // While the box waits for its answer, Return gives the first button and Escape the second
    // (a notice's one button); the up and down keys turn the pages of a long text.
    BOOL PreTranslateMessage(MSG* msg) override {
        if (m_byButtons && msg->message == WM_KEYDOWN &&
            (msg->hwnd == GetSafeHwnd() || ::IsChild(GetSafeHwnd(), msg->hwnd))) {
            if (msg->wParam == VK_UP || msg->wParam == VK_DOWN) {
                Turn(msg->wParam == VK_UP ? -1 : 1);
                return TRUE;
            }
            if (msg->wParam == VK_RETURN) {
                Finish(NaviMessageBox::kYes, true);
                return TRUE;
            }
            if (msg->wParam == VK_ESCAPE) {
                Finish(m_type == NaviMessageBox::kQuestion ? NaviMessageBox::kNo : NaviMessageBox::kYes,
                       true);
                return TRUE;
            }
        }
        return NaviDialog::PreTranslateMessage(msg);
    }

    void ProcessEvent(NaviCommand& cmd) override {
        if (m_pages > 1 && (cmd.target == CString(u"이전") || cmd.target == CString(u"다음")))
            Turn(cmd.target == CString(u"이전") ? -1 : 1);
        else if (cmd.target == CString(u"예") || cmd.target == CString(u"확인"))
            Finish(NaviMessageBox::kYes, m_byButtons);
        else if (cmd.target == CString(u"아니요"))
            Finish(NaviMessageBox::kNo, m_byButtons);
    }

    int Result() const { return m_result; }

private:
    // The page arrows (the drop-down list's, with their covers for an end reached) and the page's
    // number between them.
    void BuildPager(NaviRcBuilder* builder) {
        m_pages = static_cast<int>((m_lines.size() + m_perPage - 1) / m_perPage);
        builder->SetImageGroup(u"Configure\\ComboDlg");
        m_panel->AddChild(builder->CreateButton(u"이전", true, true, false, false, kPagerUpLeft, kPagerTop,
                                                kArrowWidth, kArrowHeight, m_panel));
        m_panel->AddChild(builder->CreateButton(u"다음", true, true, false, false, kPagerDownLeft, kPagerTop,
                                                kArrowWidth, kArrowHeight, m_panel));
        m_upCover = builder->CreateFrameWnd(u"DisableArrowUp", false, false, kPagerUpLeft, kPagerTop, 0, 0);
        m_downCover =
            builder->CreateFrameWnd(u"DisableArrowDown", false, false, kPagerDownLeft, kPagerTop, 0, 0);
        m_panel->AddChild(m_upCover);
        m_panel->AddChild(m_downCover);
        m_pageLabel = builder->CreateLabel(u"쪽", kPagerUpLeft + kArrowWidth, kPagerTop,
                                           kPagerDownLeft - kPagerUpLeft - kArrowWidth, kArrowHeight,
                                           kTextColour, kLabelNoBold, kAlignInBox, kBoxColour);
        m_pageLabel->SetBackColor(kBoxColour);
        m_panel->AddChild(m_pageLabel);
    }

    void ShowPage(int page) {
        m_page = std::clamp(page, 0, std::max(0, m_pages - 1));
        const std::size_t first = static_cast<std::size_t>(m_page) * m_perPage;
        for (std::size_t i = 0; i < m_lineLabels.size(); ++i)
            m_lineLabels[i]->SetText(first + i < m_lines.size() ? m_lines[first + i] : CString());
        if (m_pages <= 1) return;
        CString number;
        number.Format(u"%d/%d", m_page + 1, m_pages);
        m_pageLabel->SetText(number);
        // A frame is drawn while it is enabled: the cover greys the arrow of an end reached.
        if (m_upCover) m_upCover->SetEnabled(m_page == 0);
        if (m_downCover) m_downCover->SetEnabled(m_page == m_pages - 1);
    }

    void Turn(int step) {
        if (m_pages <= 1) return;
        ShowPage(m_page + step);
        Invalidate(FALSE);
        UpdateWindow();
    }

    void Finish(int answer, bool report) {
        if (m_result != 0) return;
        m_result = answer;
        if (report) WinReportMessageBoxAnswer(answer);
        EndDialog(answer);
    }

    CString m_text;
    int m_type;
    int m_result = 0;
    bool m_byButtons = false;
    std::vector<CString> m_lines;
    std::vector<NaviLabel*> m_lineLabels;
    int m_perPage = kMaxLines;
    int m_page = 0;
    int m_pages = 1;
    NaviLabel* m_pageLabel = nullptr;
    NaviControl* m_upCover = nullptr;
    NaviControl* m_downCover = nullptr;
};

} // namespace

NaviMessageBox::NaviMessageBox(CWnd* parent) {
    g_box.parent = parent;
}

NaviMessageBox::~NaviMessageBox() {
    Destruct();
}

void NaviMessageBox::Initialize(NaviRcBuilder* builder) {
    g_box.builder = builder;
}

void NaviMessageBox::SetSoundEvent(bool on) {
    g_box.sound = on;
}

void NaviMessageBox::Destruct() {
    g_box = BoxState{};
}

std::vector<CString> NaviMessageBox::BreakLines(const CString& text) {
    std::vector<CString> lines;
    std::u16string line;
    int width = 0;
    const std::u16string all(text.Str());
    for (std::size_t i = 0; i <= all.size(); ++i) {
        const char16_t c = i < all.size() ? all[i] : u'\n';
        if (c == u'\r') continue;
        if (c == u'\n') {
            lines.emplace_back(line.c_str());
            line.clear();
            width = 0;
            continue;
        }
        const int w = CharWidth(c);
        if (width + w > kTextWidth && !line.empty()) {
            // Break at the last blank of the line, or after the last folder separator of a path
            // (a file name stays whole), whichever comes later; else between characters.
            const std::size_t blank = line.find_last_of(u' ');
            const std::size_t separator = line.find_last_of(u'\\');
            std::u16string rest;
            if (separator != std::u16string::npos && separator > 0 &&
                (blank == std::u16string::npos || separator > blank)) {
                rest = line.substr(separator + 1);
                line.resize(separator + 1);
            } else if (blank != std::u16string::npos && blank > 0) {
                rest = line.substr(blank + 1);
                line.resize(blank);
            }
            lines.emplace_back(line.c_str());
            line = rest;
            width = 0;
            for (char16_t r : line) width += CharWidth(r);
        }
        line += c;
        width += w;
    }
    return lines;
}

int NaviMessageBox::ShowMessage(const CString& text, int type) {
    if (type != kQuestion) type = kNotice;
    if (!g_box.builder) {
        // Not set up yet: the window system's own box.
        const HWND owner = g_box.parent ? g_box.parent->GetSafeHwnd() : nullptr;
        const int answer = MessageBoxW(owner, text.Str().c_str(), u"", type == kQuestion ? MB_YESNO : MB_OK);
        return Answer(answer, type);
    }
    static bool registered = false;
    if (!registered) {
        DialogTemplateInfo info;
        info.rect = kBoxRect;
        info.style = WS_POPUP | WS_VISIBLE;
        AfxRegisterDialogTemplate(kBoxTemplate, info);
        registered = true;
    }
    MessageBoxDialog box(text, type);
    const INT_PTR result = box.DoModal();
    if (box.Result() != 0) return box.Result();
    return type == kQuestion && result != kYes ? kNo : kYes;
}
