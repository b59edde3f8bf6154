#pragma once
// A bare full-screen window standing for the map view under the start-up screens and the small
// modeless windows: it hides the taskbar as the view does, runs onInit once it is up and ends
// itself after the given seconds (onEnd first). It counts the hot keys it receives.
#include "platform/window/Dialog.h"
#include "platform/window/Shell.h"

#include <functional>
#include <map>

class TimedHost : public CDialog {
public:
    static constexpr UINT kTemplate = 4104;

    explicit TimedHost(int seconds) : CDialog(kTemplate), m_seconds(seconds) {
        DialogTemplateInfo info;
        info.rect = RECT{0, 0, 240, 320};
        info.style = WS_POPUP | WS_VISIBLE;
        AfxRegisterDialogTemplate(kTemplate, info);
    }
    std::function<void(CWnd*)> onInit;
    std::function<void()> onEnd;
    std::map<UINT, int> hotKeys;
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        HideTaskbar();
        // onInit runs once the window is up and active, as the view is when it opens its
        // windows: a window made before would lose the front to it and bring the taskbar back.
        SetTimer(kUp, 1);
        SetTimer(kEnd, static_cast<UINT>(m_seconds > 0 ? m_seconds * 1000 : 20));
        return TRUE;
    }
    void OnTimer(UINT_PTR id) override {
        KillTimer(id);
        if (id == kUp) {
            if (onInit) onInit(this);
            return;
        }
        if (onEnd) onEnd();
        EndDialog(IDOK);
    }
    void OnOK() override {}
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_HOTKEY) ++hotKeys[static_cast<UINT>(HIWORD(lParam))];
        return CDialog::WindowProc(message, wParam, lParam);
    }

private:
    static constexpr UINT_PTR kUp = 2;
    static constexpr UINT_PTR kEnd = 1;
    int m_seconds;
};
