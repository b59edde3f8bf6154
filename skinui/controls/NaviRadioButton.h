// The radio button: a row of a radio group or of the scroll list. The skin's "Radio" image (its
// "_Press" image while selected), the name written beside it when the show-text flag is set.
// Moving it moves its text with it.
#pragma once

#include "skinui/controls/NaviCheckButton.h"

class NaviRadioButton : public NaviCheckButton {
public:
    NaviRadioButton();

    void SetRect(RECT rect) override;
    void OnPenDown() override { m_pressed = true; }
    void LoadImages(NaviRcBuilder* builder) override;
    void Draw(CDC* dc) override;
    // Its own 2015 report comes back here and goes no further; the group reports the choice.
    void ProcessCommand(NaviCommand& /*cmd*/) override {}

    // The selected state is the pressed flag, which drawing keeps.
    void SetChecked(bool on) override { m_pressed = on; }
    bool IsChecked() const override { return m_pressed; }
    // Moves the position and the rectangle (and the text) by the same offset, keeping the size.
    void SetPos(int x, int y);
    RECT GetTextRect() const { return m_textRect; }
    // The x its text must not pass (the right edge of the box it stands in; 0: no limit). A name
    // that would run past it is written on two lines, the part from its "(" on the second.
    void SetTextRight(int right) {
        m_textRight = right;
        m_textLaidOut = false;
    }

private:
    void Layout(CDC* dc);

    CString m_imageName = u"Radio";
    RECT m_textRect{};
    int m_textRight = 0;
    int m_split = -1; // where the second line starts in the name, -1 for one line
    bool m_textLaidOut = false;
};
