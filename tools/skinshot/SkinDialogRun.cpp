#include "tools/skinshot/SkinDialogRun.h"

#include "commondlg/CNaviCommonDlg.h"
#include "commondlg/NaviMessageBox.h"
#include "platform/base/Text.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/SdlHost.h"
#include "platform/window/Afx.h"
#include "skinui/NaviListener.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/controls/NaviComboBox.h"
#include "skinui/controls/NaviControlIds.h"
#include "tools/common/CommandLine.h"
#include "tools/uidemo/EventsLog.h"

#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

constexpr UINT kStarterTemplate = 4101;
constexpr const char16_t* kSkinFolder = u"\\Program Files\\Velko\\res";

// Logs every command that reaches the screen's dialog and plays the dialogs' part: a combo's tap
// (2018) opens its popup list, named after the combo and listening to it; the combo's 2019 closes
// the popup; the rows, selection and paging the combo sends (2021, 2014, 2024) go to the popup's
// controls. "이전", "현위치" and "Close" close the screen, as do the answers "예" and "아니요" of a
// question bar.
class DialogRunner : public NaviListener {
public:
    DialogRunner(NaviRcBuilder* builder, EventsLog& log) : m_builder(builder), m_log(log) {}

    void Run(const CString& screen) {
        CNaviCommonDlg dialog(nullptr);
        dialog.SetRcBuilder(m_builder);
        dialog.SetPanelName(screen);
        dialog.SetNaviListener(this);
        m_screen = &dialog;
        dialog.DoModal();
        m_screen = nullptr;
        Log("closed", "ret=" + std::to_string(dialog.GetCommonRet()));
    }

    void ProcessEvent(NaviCommand& cmd) override {
        m_log.Write("event target=" + Utf16ToUtf8(cmd.target.Str()) +
                    " control=" + Utf16ToUtf8(cmd.control.Str()) + " text=" + Utf16ToUtf8(cmd.text.Str()) +
                    " id=" + std::to_string(cmd.id) + " p1=" + std::to_string(cmd.param1) +
                    " p2=" + std::to_string(cmd.param2));
        if (cmd.id == kCmdComboTapped) {
            OpenPopup(NaviComboBox::FromHandle(static_cast<std::uint32_t>(cmd.param1)));
        } else if (cmd.id == kCmdComboDone) {
            if (m_popup) m_popup->Close();
        } else if (m_popup && (cmd.id == kCmdSelect || cmd.id == kCmdAddRow || cmd.id == kCmdPageList)) {
            NaviCommand toPopup = cmd;
            toPopup.target = kTargetDialog;
            m_popup->ProcessCommand(toPopup);
        } else if (cmd.target == CString(u"환경설정탭") && cmd.id == kCmdTapped && m_screen) {
            // A settings page shows the tab panel of the tab chosen.
            NaviCommand page;
            page.target = kTargetDialog;
            page.control = u"환경설정패널들";
            page.id = kCmdSelect;
            page.param1 = cmd.param1;
            m_screen->ProcessCommand(page);
        } else if (!m_popup && m_screen &&
                   (cmd.target == CString(u"이전") || cmd.target == CString(u"현위치") ||
                    cmd.target == CString(u"Close") || cmd.target == CString(u"예") ||
                    cmd.target == CString(u"아니요"))) {
            m_screen->Close();
        }
    }

private:
    void Log(const char* what, const std::string& rest) { m_log.Write(std::string(what) + ' ' + rest); }
    void OpenPopup(NaviComboBox* combo) {
        // A combo deleted since its tap, or a popup already open, opens nothing.
        if (!combo || m_popup) return;
        CNaviCommonDlg popup(m_screen);
        popup.SetRcBuilder(m_builder);
        popup.SetPanelName(combo->Name());
        popup.SetPopupDlgType(true);
        popup.SetNaviListener(combo);
        m_popup = &popup;
        Log("popup", "opened=" + Utf16ToUtf8(combo->Name().Str()));
        popup.DoModal();
        m_popup = nullptr;
        Log("popup", "closed=" + Utf16ToUtf8(combo->Name().Str()));
        if (m_screen) m_screen->Invalidate(FALSE);
    }

    NaviRcBuilder* m_builder;
    EventsLog& m_log;
    CNaviCommonDlg* m_screen = nullptr;
    CNaviCommonDlg* m_popup = nullptr;
};

// Runs fn from a timer inside a plain dialog's loop, after the script's first commands.
class Starter : public CDialog {
public:
    explicit Starter(std::function<void()> fn) : CDialog(kStarterTemplate), m_fn(std::move(fn)) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        SetTimer(1, 20);
        return TRUE;
    }
    void OnTimer(UINT_PTR) override {
        KillTimer(1);
        m_fn();
        EndDialog(IDOK);
    }
    // Keys before the screen is up do not end the run.
    void OnOK() override {}
    void OnCancel() override {}

private:
    std::function<void()> m_fn;
};

// Runs body under the host the options ask for. log, when given, is opened once the script has
// been read (an earlier log stays when the run cannot start) and put in place as the run ends.
int Host(const SkinDialogRunOptions& options, const std::function<void()>& body, EventsLog* log = nullptr) {
    auto main = [&] {
        DialogTemplateInfo info;
        info.rect = RECT{0, 0, 240, 320};
        info.style = WS_POPUP;
        AfxRegisterDialogTemplate(kStarterTemplate, info);
        Starter starter(body);
        starter.DoModal();
        return 0;
    };
    std::string error;
    int code = 0;
    if (!options.sdl) {
        HostOptions host;
        host.script = options.script;
        host.outDir = options.outDir;
        HeadlessHost headless(host);
        if (!headless.Prepare(&error) || (log && !log->Open(options.outDir + "/events.log", error))) {
            std::fprintf(stderr, "velko-skinshot: %s\n", error.c_str());
            return velko::kExitUsage;
        }
        code = headless.Run(main);
        if (headless.Failed()) std::fprintf(stderr, "velko-skinshot: %s\n", headless.Failure().c_str());
    } else {
        SdlHostOptions host;
        host.script = options.script;
        host.outDir = options.outDir;
        host.title = "velko-skinshot";
        host.program = "velko-skinshot";
        SdlHost sdl(host);
        if (!sdl.Open(&error))
            return velko::WindowNotOpened("velko-skinshot", error,
                                          "the same command without --sdl (frames in --out DIR)");
        if (log && !log->Open(options.outDir + "/events.log", error)) {
            std::fprintf(stderr, "velko-skinshot: %s\n", error.c_str());
            return velko::kExitUsage;
        }
        code = sdl.Run(main);
        if (!sdl.Failure().empty()) std::fprintf(stderr, "velko-skinshot: %s\n", sdl.Failure().c_str());
    }
    if (log && !log->Close(error)) {
        std::fprintf(stderr, "velko-skinshot: %s\n", error.c_str());
        if (code == velko::kExitDone) code = velko::kExitFailed;
    }
    return code;
}

} // namespace

int RunSkinDialog(const SkinDialogRunOptions& options) {
    std::error_code ec;
    std::filesystem::create_directories(options.outDir, ec);
    NaviRcBuilder builder;
    builder.SetDeviceType(options.deviceType);
    builder.SetButtonCount(options.buttons);
    EventsLog log;
    DialogRunner runner(&builder, log);
    return Host(
        options,
        [&] {
            builder.OpenSkin(kSkinFolder);
            runner.Run(CString(Utf8ToUtf16(options.screen)));
        },
        &log);
}

int RunMessageBox(const SkinDialogRunOptions& options, const std::string& text, int type) {
    std::error_code ec;
    std::filesystem::create_directories(options.outDir, ec);
    NaviRcBuilder builder;
    int answer = 0;
    const int code = Host(options, [&] {
        builder.OpenSkin(kSkinFolder);
        NaviMessageBox box;
        box.Initialize(&builder);
        answer = NaviMessageBox::ShowMessage(CString(Utf8ToUtf16(text)), type);
        box.Destruct();
    });
    std::printf("answer=%d\n", answer);
    return code;
}
