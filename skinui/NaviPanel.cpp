/*
 * A container control that owns its child controls and the frame images around them. Drawing lays
 * down the background strips, then the four frame images, then the visible children in list order.
 * Pen events go the other way, to the last child in the list that takes them. Commands for
 * "DIALOG" are broadcast to every child; any other command goes to the panel's listener, with the
 * click sound for taps. A DispatchScope in each dispatch lets a listener call Release mid-dispatch
 * without the panel being deleted under it.
 */
#include "skinui/NaviPanel.h"
#include "skinui/DrawControl.h"

#include "skinui/NaviBitmap.h"
#include "skinui/NaviClickSound.h"
#include "skinui/NaviRcBuilder.h"

// Counts the panel's own dispatches; the last one to return carries out a pending release.
class NaviPanel::DispatchScope {
public:
    explicit DispatchScope(NaviPanel* panel) : m_panel(panel) { ++m_panel->m_dispatchDepth; }
    ~DispatchScope() {
        // The scope is the last object in each dispatch, so nothing of the panel is touched after
        // this deletion.
        if (--m_panel->m_dispatchDepth == 0 && m_panel->m_releasePending) delete m_panel;
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    NaviPanel* m_panel;
};

NaviPanel::NaviPanel() = default;

NaviPanel::~NaviPanel() {
    // Children are owned, since AddChild hands them over.
    for (NaviControl* child : m_children) delete child;
    m_children.clear();
    delete m_leftImage;
    delete m_rightImage;
    delete m_bottomImage;
    delete m_topImage;
    delete m_bgImage;
    delete m_clickSound;
}

void NaviPanel::Release() {
    if (m_dispatchDepth > 0)
        m_releasePending = true;
    else
        delete this;
}

void NaviPanel::OnPenDown() {
    m_pressed = true;
}

void NaviPanel::OnPenUp() {}

int NaviPanel::HitTest(int x, int y) {
    // PtInRect leaves out the right and bottom edges.
    return PtInRect(&m_rect, POINT{x, y}) ? 1 : 0;
}

void NaviPanel::LoadImages(NaviRcBuilder* builder) {
    if (!builder) return;
    const CString group = builder->GetImageGroup();
    // Each slot's old image is deleted and replaced. A missing entry leaves the slot null, and
    // DrawImage then falls back to the panel's own image, if any.
    auto load = [&](NaviBitmap*& slot, const char16_t* name) {
        CString full;
        full.Format(u"%s\\%s", group.GetString(), name);
        delete slot;
        slot = builder->LoadImage(full);
    };
    load(m_topImage, u"Top");
    load(m_leftImage, u"Left");
    load(m_rightImage, u"Right");
    load(m_bottomImage, u"Bottom");
    load(m_bgImage, u"Bg");
    LoadClickSound(builder);
}

void NaviPanel::LoadClickSound(NaviRcBuilder* builder) {
    // With the click off, nothing is loaded and any earlier sound stays.
    if (!builder || !m_clickSoundOn) return;
    delete m_clickSound;
    m_clickSound = new NaviClickSound();
    // Reads "click.wav" from the skin folder; a missing or refused file leaves the panel silent.
    m_clickSound->Load(builder->GetSkinFolder());
}

bool NaviPanel::HasClickSound() const {
    return m_clickSound && m_clickSound->HasSound();
}

void NaviPanel::Draw(CDC* dc) {
    if (m_bgImage) {
        // Tiles the background image in rows four pixels apart, starting at the top frame's y.
        // Example: a height of 254 gives 63 strips covering 252 rows.
        const int strips = (m_rect.bottom - m_rect.top) / 4;
        // The first DrawImage here clears a pending press, so only that draw shows it.
        for (int i = 0; i < strips; ++i) DrawImage(dc, 0, m_topPos.y + i * 4, m_bgImage);
    }
    DrawImage(dc, m_topPos.x, m_topPos.y, m_topImage);
    DrawImage(dc, m_leftPos.x, m_leftPos.y, m_leftImage);
    DrawImage(dc, m_bottomPos.x, m_bottomPos.y, m_bottomImage);
    DrawImage(dc, m_rightPos.x, m_rightPos.y, m_rightImage);
    // By index: a child's drawing never changes the list, but the walk stays bounded if it did.
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i]->IsVisible()) DrawControl(*m_children[i], dc);
}

void NaviPanel::AddChild(NaviControl* child) {
    // Null and the panel itself are refused; the panel will delete whatever it takes.
    if (child && child != this) m_children.push_back(child);
}

void NaviPanel::SetFrameLayout(int topX, int topY, int leftX, int leftY, int rightX, int rightY, int bottomX,
                               int bottomY) {
    m_topPos = POINT{topX, topY};
    m_leftPos = POINT{leftX, leftY};
    m_rightPos = POINT{rightX, rightY};
    m_bottomPos = POINT{bottomX, bottomY};
}

void NaviPanel::DrawChild(CDC* dc, const CString& name) {
    for (NaviControl* child : m_children) {
        // The first child with that name is drawn, whether visible or not.
        if (child->Name() == name) {
            DrawControl(*child, dc);
            return;
        }
    }
}

void NaviPanel::DispatchPenDown(int x, int y) {
    DispatchScope scope(this);
    // Walks from the back: the last child is drawn on top, so it gets the pen first, and only the
    // first child hit gets it.
    for (std::size_t i = m_children.size(); i-- > 0;) {
        NaviControl* child = m_children[i];
        // The flags first: HitTest has side effects in some controls.
        if (!child->IsVisible() || !child->HasPressFeedback() || !child->IsEnabled()) continue;
        // A child without press feedback is never hit-tested on pen down, so it does not block the
        // children below it.
        if (child->HitTest(x, y) != 0) {
            child->OnPenDown();
            return;
        }
    }
}

void NaviPanel::DispatchPenUp(int x, int y) {
    DispatchScope scope(this);
    for (std::size_t i = m_children.size(); i-- > 0;) {
        NaviControl* child = m_children[i];
        // Unlike pen down, press feedback is not required here.
        if (!child->IsVisible() || !child->IsEnabled()) continue;
        if (child->HitTest(x, y) != 0) {
            child->OnPenUp();
            return;
        }
    }
}

void NaviPanel::ProcessCommand(NaviCommand& cmd) {
    DispatchScope scope(this);
    if (cmd.target == kTargetDialog) {
        // By index, re-checking the count: a child may change the list while it handles the
        // broadcast.
        for (std::size_t i = 0; i < m_children.size(); ++i) {
            NaviControl* child = m_children[i];
            // The show or hide is applied before the child's own handler sees the command.
            if (cmd.id == kCmdShowControl && child->Name() == cmd.control) child->SetVisible(cmd.param1 > 0);
            child->ProcessCommand(cmd);
        }
        // A broadcast never reaches the listener.
        return;
    }
    if (!m_listener) return;
    // Taps play the click before the listener acts, and the listener may close the screen.
    if (m_clickSoundOn && m_clickSound && (cmd.id == kCmdTapped || cmd.id == kCmdComboTapped))
        m_clickSound->Play();
    m_listener->ProcessEvent(cmd);
}

void NaviPanel::ProcessEvent(NaviCommand& cmd) {
    // As the listener of its children, the panel routes their events through ProcessCommand, so a
    // child's "DIALOG" command reaches all its siblings.
    ProcessCommand(cmd);
}
