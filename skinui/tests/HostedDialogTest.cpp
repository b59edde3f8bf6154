// A skinned dialog under the headless host: the panel is painted where the builder put it, a tap
// reaches the dialog's listener with one click in the host's sound log, and Enter leaves the
// dialog open.
#include "SkinTestSupport.h"

#include "platform/host/HeadlessHost.h"
#include "platform/sound/Sound.h"
#include "platform/window/Afx.h"
#include "skinui/NaviDialog.h"
#include "skinui/NaviPanel.h"
#include "skinui/NaviRcBuilder.h"

#include <fstream>
#include <sstream>

namespace {

constexpr UINT kTemplate = 4901;
// The frame's pixels hold red in bits 16 to 23 and blue in the low byte, so this colour, whose
// COLORREF value is 0x00A05A00, reads back from the snapshot as 0x00005AA0.
constexpr COLORREF kButtonColour = RGB(0, 90, 160);

// A button that fills its rectangle and reports taps.
class FilledButton : public NaviControl {
public:
    // Pressing only marks the button; the command goes out on release, so one tap yields one
    // event.
    void OnPenDown() override { m_pressed = true; }
    void OnPenUp() override {
        NaviCommand cmd;
        cmd.target = m_name;
        cmd.id = kCmdTapped;
        // The tapped command takes the same route as any other command: through ProcessCommand to
        // the listener, which is the root panel.
        ProcessCommand(cmd);
    }
    // Non-zero exactly when the point lies in m_rect. The button's rect is (20, 220) to (80, 260),
    // which holds the scripted tap at (50, 240).
    int HitTest(int x, int y) override { return PtInRect(&m_rect, POINT{x, y}); }
    void LoadImages(NaviRcBuilder*) override {}
    void Draw(CDC* dc) override {
        HBRUSH brush = CreateSolidBrush(kButtonColour);
        FillRect(dc->GetSafeHdc(), &m_rect, brush);
        DeleteObject(brush);
    }
    void ProcessCommand(NaviCommand& cmd) override {
        // Commands aimed at the dialog itself stop here and reach no listener.
        if (cmd.target == kTargetDialog) return;
        if (m_listener) m_listener->ProcessEvent(cmd);
    }
};

class OneButtonBuilder : public NaviRcBuilder {
public:
    // Builds the panel in code rather than from a skin layout: a 240 x 100 root at (0, 200)
    // holding one 60 x 40 button at (20, 220).
    void BuildPanel(CWnd*, NaviPanel* root, CString) override {
        root->SetSize(240, 100);
        root->SetPos(0, 200);
        // The root loads its images before the button is added.
        root->LoadImages(this);
        auto* button = new FilledButton();
        button->SetName(u"확인");
        button->SetSize(60, 40);
        button->SetPos(20, 220);
        // With press feedback on, the test expects the tap to leave exactly one entry in the
        // host's sound log, carrying the hash of res/click.wav.
        button->SetPressFeedback(true);
        button->SetListener(root);
        root->AddChild(button);
    }
};

class Events : public NaviListener {
public:
    // Keeps every command in arrival order, so the test can demand exactly one.
    void ProcessEvent(NaviCommand& cmd) override { received.push_back(cmd); }
    std::vector<NaviCommand> received;
};

} // namespace

TEST(HostedDialog, TapReachesTheListenerWithOneClickAndEnterKeepsTheDialog) {
    TempRoot root;
    // A minimal PCM WAV. The RIFF size is 36 header bytes plus 400 data bytes. The format is 1
    // (PCM), one channel at 22050 Hz, byte rate 44100 = 22050 x 2, block align 2 and 16 bits. The
    // data is 200 samples.
    Bytes wav{'R', 'I', 'F', 'F'};
    Put32(wav, 36 + 400);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(wav, 16);
    Put16(wav, 1);
    Put16(wav, 1);
    Put32(wav, 22050);
    Put32(wav, 44100);
    Put16(wav, 2);
    Put16(wav, 16);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    Put32(wav, 400);
    for (int i = 0; i < 200; ++i) Put16(wav, (i % 10) * 1000);
    root.MakeFile("res/click.wav", std::string(wav.begin(), wav.end()));
    // The script taps inside the button, presses Return, waits, then writes the frame to
    // out/frames/shot.png.
    root.MakeFile("run.script", "tap 50 240\nkey RETURN\nwait 20\nsnapshot shot\n");

    OneButtonBuilder builder;
    builder.OpenSkin(u"\\res");
    Events events;
    HostOptions options;
    options.script = root.Host("run.script");
    options.outDir = root.Host("out");
    HeadlessHost host(options);
    std::string error;
    ASSERT_TRUE(host.Prepare(&error)) << error;
    bool alive = false;
    // The host runs the lambda and hands back its return value: 1 when Create fails, 0 after the
    // message loop ends.
    const int code = host.Run([&] {
        DialogTemplateInfo info;
        info.rect = RECT{0, 0, 240, 320};
        info.style = WS_POPUP | WS_VISIBLE;
        // The template must be registered under kTemplate before the dialog is constructed and
        // created with that id.
        AfxRegisterDialogTemplate(kTemplate, info);
        NaviDialog dialog(kTemplate, nullptr, nullptr);
        dialog.SetRcBuilder(&builder);
        dialog.SetPanelName(u"시험");
        if (!dialog.Create(kTemplate, nullptr)) return 1;
        dialog.InitSkin(&events);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            // Messages PreTranslateMessage handles are not dispatched again. The scripted Return
            // key passes through here, and the dialog must still exist afterwards.
            if (dialog.PreTranslateMessage(&msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Checked before DestroyWindow, so alive tells whether anything in the script closed the
        // dialog.
        alive = IsWindow(dialog.GetSafeHwnd()) != 0;
        dialog.DestroyWindow();
        return 0;
    });
    ASSERT_FALSE(host.Failed()) << host.Failure();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(alive);
    ASSERT_EQ(events.received.size(), 1u);
    EXPECT_EQ(events.received[0].target, CString(u"확인"));
    EXPECT_EQ(events.received[0].id, kCmdTapped);

    std::ifstream log(root.Host("out/sounds.log"));
    std::stringstream text;
    text << log.rdbuf();
    char hash[16];
    // Eight hex digits plus the terminator fit in 16 bytes. The hash covers the whole file, header
    // included.
    std::snprintf(hash, sizeof hash, "%08x", SoundHash(std::vector<BYTE>(wav.begin(), wav.end())));
    const std::string sounds = text.str();
    // One newline means exactly one sound was logged.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), '\n'), 1) << sounds;
    EXPECT_NE(sounds.find(hash), std::string::npos) << sounds << " wants " << hash;

    GdiRgbaImage frame;
    ASSERT_TRUE(GdiLoadPng(root.Host("out/frames/shot.png"), frame, &error)) << error;
    auto at = [&](int x, int y) {
        // Pixels are stored row by row with a stride of width; the mask drops the alpha byte.
        return frame.pixels[static_cast<std::size_t>(y) * frame.width + x] & 0xFFFFFF;
    };
    EXPECT_EQ(at(50, 240), 0x00005AA0u); // the button, at its screen place
    EXPECT_EQ(at(10, 240), 0x00FFFFFFu); // the panel's own area, cleared white
}
