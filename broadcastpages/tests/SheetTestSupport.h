// The sheet opened as the application opens it (without its host), with the configuration of a
// throw-away user folder and every message box recorded and answered.
#pragma once

#include "broadcastpages/DARCSheet.h"
#include "broadcastpages/tests/PagesFixture.h"
#include "config/NaviConfig.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pagestest {

// One recorded message box, with its text and caption converted to UTF-8.
struct ShownBox {
    std::string text;
    std::string caption;
};

class SheetFixture : public PagesFixture {
protected:
    // The roads-of-interest file in the handheld's memory (setting 64 = 0).
    static constexpr const char* kInterestFile = "My Documents/VelkoData/itraffic.bin";

    // Storage setting 0 puts user data in the handheld's memory, the folder created here. Every
    // message box is recorded and answered with m_answer, which a test sets before the action that
    // raises the box.
    SheetFixture() {
        std::filesystem::create_directories(m_root.Host("My Documents/VelkoData"));
        m_config.SetValue(SettingId::CurrentStorage, 0);
        WinSetMessageBoxHandler(
            [this](HWND, const std::u16string& text, const std::u16string& caption, UINT) {
                m_boxes.push_back({Utf16ToUtf8(text), Utf16ToUtf8(caption)});
                return m_answer;
            });
    }
    // The sheet is destroyed first, then the window layer is reset, which also drops the handler
    // that captured this.
    ~SheetFixture() override {
        m_sheet.reset();
        WinResetForTests();
    }

    // The title and configuration are given before Create; Pump then processes the messages that
    // creation queued.
    void OpenSheet(const CString& title = CString(u"교통정보")) {
        m_sheet = std::make_unique<CDARCSheet>(u"ZARN정보");
        m_sheet->SetTrafficTitle(title, nullptr);
        m_sheet->SetConfigPointer(&m_config);
        ASSERT_TRUE(m_sheet->Create(nullptr, WS_POPUP | WS_VISIBLE));
        Pump();
    }
    // DestroyWindow is called only if a window still exists, so closing a sheet that already
    // closed itself is harmless.
    void CloseSheet() {
        if (m_sheet && m_sheet->m_hWnd) m_sheet->DestroyWindow();
        m_sheet.reset();
        Pump();
    }
    bool SheetOpen() const { return m_sheet && m_sheet->m_hWnd && ::IsWindow(m_sheet->m_hWnd); }
    void ShowTab(int tab) {
        ASSERT_TRUE(m_sheet->SetActivePage(tab));
        Pump();
    }
    // BM_CLICK is sent synchronously; Pump then runs whatever the click posted.
    static void Click(CWnd* page, int id) {
        ::SendMessageW(::GetDlgItem(page->m_hWnd, id), BM_CLICK, 0, 0);
        Pump();
    }
    static bool Enabled(CWnd* page, int id) {
        return ::IsWindowEnabled(::GetDlgItem(page->m_hWnd, id)) != FALSE;
    }
    static bool Visible(CWnd* page, int id) {
        return ::IsWindowVisible(::GetDlgItem(page->m_hWnd, id)) != FALSE;
    }
    // Only the texts, in the order the boxes were shown.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const ShownBox& b : m_boxes) out.push_back(b.text);
        return out;
    }

    CNaviConfig m_config;
    std::unique_ptr<CDARCSheet> m_sheet;
    std::vector<ShownBox> m_boxes;
    // Boxes are answered with IDOK unless a test changes this.
    int m_answer = IDOK;
};

} // namespace pagestest
