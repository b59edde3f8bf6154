#include "platform/gdi/DrawLog.h"
#include "platform/gdi/tests/GdiTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The log switched on for one test, with a 10-pixel built-in font (6 x 10 cells) selected.
class DrawLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        GdiDrawLogEnable(true);
        font = CreateFontW(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"NORMAL");
    }
    void TearDown() override {
        DeleteObject(font);
        GdiDrawLogEnable(false);
    }
    void Write(Canvas& c, int x, int y, const char16_t* text) {
        HGDIOBJ old = SelectObject(c.dc, font);
        SetBkMode(c.dc, TRANSPARENT);
        ExtTextOutW(c.dc, x, y, 0, nullptr, text, static_cast<UINT>(std::u16string(text).size()), nullptr);
        SelectObject(c.dc, old);
    }
    static void Fill(Canvas& c, RECT r) {
        FillRect(c.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    static std::vector<GdiDrawRecord> Texts(Canvas& c) {
        std::vector<GdiDrawRecord> out;
        for (const GdiDrawRecord& r : GdiDrawLogRecords(c.bitmap))
            if (r.kind == GdiDrawRecord::Kind::Text) out.push_back(r);
        return out;
    }
    HFONT font = nullptr;
};

void ExpectRect(const RECT& r, int l, int t, int rr, int b) {
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rr);
    EXPECT_EQ(r.bottom, b);
}

TEST_F(DrawLogTest, TextTravelsWithTheBlitsThatCarryItAndKeepsItsOwner) {
    Canvas buffer(40, 20), screen(120, 100);
    {
        GdiDrawOwner window(u"Dialog");
        GdiDrawOwner control(u"Title");
        Write(buffer, 2, 3, u"AB"); // two 6-pixel cells, 10 high: (2,3)-(14,13)
    }
    std::vector<GdiDrawRecord> texts = Texts(buffer);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, u"AB");
    EXPECT_EQ(texts[0].owner, u"Dialog/Title");
    EXPECT_EQ(texts[0].fontHeight, 10);
    ExpectRect(texts[0].box, 2, 3, 14, 13);

    // The whole buffer to (30, 40): the text moves with it.
    BitBlt(screen.dc, 30, 40, 40, 20, buffer.dc, 0, 0, SRCCOPY);
    texts = Texts(screen);
    ASSERT_EQ(texts.size(), 1u);
    ExpectRect(texts[0].box, 32, 43, 44, 53);
    ExpectRect(texts[0].shown, 32, 43, 44, 53);

    // Only the buffer's first 8 columns, to (0, 0) of a fresh screen: the text is cut at x 8.
    Canvas other(120, 100);
    BitBlt(other.dc, 0, 0, 8, 20, buffer.dc, 0, 0, SRCCOPY);
    texts = Texts(other);
    ASSERT_EQ(texts.size(), 1u);
    ExpectRect(texts[0].box, 2, 3, 14, 13);
    ExpectRect(texts[0].shown, 2, 3, 8, 13);

    // Something else over part of the copy hides it; the buffer drawn again over the copy shows
    // it whole again, in one record, not two.
    {
        GdiDrawOwner other(u"Popup");
        Fill(screen, RECT{40, 40, 60, 60});
    }
    ASSERT_EQ(Texts(screen).size(), 1u);
    EXPECT_EQ(Texts(screen)[0].hiddenBy, u"Popup");
    BitBlt(screen.dc, 30, 40, 40, 20, buffer.dc, 0, 0, SRCCOPY);
    ASSERT_EQ(Texts(screen).size(), 1u);
    EXPECT_EQ(Texts(screen)[0].hiddenBy, u"");

    // Placed by another owner, what the buffer holds joins it; placed by a control inside the
    // one that drew it (a child copying its parent's drawing as its backdrop), it stays that
    // owner's.
    const struct {
        std::vector<std::u16string> placer;
        const char16_t* owner;
    } placements[] = {{{u"Sheet", u"Cell"}, u"Sheet/Cell/Dialog/Title"},
                      {{u"Dialog", u"Title"}, u"Dialog/Title"},
                      {{u"Dialog", u"Title", u"Scroller"}, u"Dialog/Title"}};
    for (const auto& p : placements) {
        SCOPED_TRACE(p.placer.size());
        Canvas placed(120, 100);
        {
            std::vector<std::unique_ptr<GdiDrawOwner>> chain;
            for (const std::u16string& name : p.placer) chain.push_back(std::make_unique<GdiDrawOwner>(name));
            BitBlt(placed.dc, 0, 0, 40, 20, buffer.dc, 0, 0, SRCCOPY);
        }
        ASSERT_EQ(Texts(placed).size(), 1u);
        EXPECT_EQ(Texts(placed)[0].owner, p.owner);
    }
}

TEST_F(DrawLogTest, AHaloedTextIsOneRecordInTheColourDrawnLastOnItsHalo) {
    // A text with a halo: four white passes a pixel left, right, above and below of (10, 10),
    // then the black text itself; on its canvas and carried onto the screen it is one record,
    // black on a white halo, over the box of all five passes. Bold text (a second pass aside in
    // the same colour), a text with a shadow (a grey pass a pixel right and down) and a text
    // drawn again in another colour in the same place have none.
    Canvas buffer(60, 40), screen(120, 100);
    {
        GdiDrawOwner window(u"Map");
        const int shifts[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        SetTextColor(buffer.dc, RGB(255, 255, 255));
        for (const auto& s : shifts) Write(buffer, 10 + s[0], 10 + s[1], u"AB");
        SetTextColor(buffer.dc, RGB(0, 0, 0));
        Write(buffer, 10, 10, u"AB");
    }
    BitBlt(screen.dc, 20, 30, 60, 40, buffer.dc, 0, 0, SRCCOPY);
    for (Canvas* canvas : {&buffer, &screen}) {
        const std::vector<GdiDrawRecord> texts = Texts(*canvas);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].color, RGB(0, 0, 0));
        EXPECT_TRUE(texts[0].haloed);
        EXPECT_EQ(texts[0].halo, RGB(255, 255, 255));
        const int dx = canvas == &screen ? 20 : 0, dy = canvas == &screen ? 30 : 0;
        ExpectRect(texts[0].box, 9 + dx, 9 + dy, 23 + dx, 21 + dy);
    }
    Canvas bold(60, 40), shadow(60, 40), again(60, 40);
    {
        GdiDrawOwner window(u"Map");
        SetTextColor(bold.dc, RGB(255, 0, 0));
        Write(bold, 10, 10, u"AB");
        Write(bold, 11, 10, u"AB");
        SetTextColor(shadow.dc, RGB(128, 128, 128));
        Write(shadow, 11, 11, u"AB");
        SetTextColor(shadow.dc, RGB(255, 0, 0));
        Write(shadow, 10, 10, u"AB");
        SetTextColor(again.dc, RGB(0, 0, 255));
        Write(again, 10, 10, u"AB");
        SetTextColor(again.dc, RGB(255, 0, 0));
        Write(again, 10, 10, u"AB");
    }
    for (Canvas* canvas : {&bold, &shadow, &again}) {
        const std::vector<GdiDrawRecord> texts = Texts(*canvas);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_FALSE(texts[0].haloed);
        EXPECT_EQ(texts[0].color, RGB(255, 0, 0));
    }
}

TEST_F(DrawLogTest, DrawingOverTextRemovesItOrMarksItHidden) {
    struct Case {
        const char* what;
        const char16_t* painter; // owner of the fill
        RECT fill;
        int left; // texts left afterwards
        const char16_t* hiddenBy;
    };
    // The text "AB" by Dialog/Title covers (10,10)-(22,20).
    const Case cases[] = {
        {"a fill over all of it removes it", u"Dialog/Other", {0, 0, 50, 50}, 0, u""},
        {"another control over part of it hides it there",
         u"Dialog/Other",
         {16, 0, 50, 50},
         1,
         u"Dialog/Other"},
        {"its own window's background over part leaves it", u"Dialog", {16, 0, 50, 50}, 1, u""},
        {"a fill beside it changes nothing", u"Dialog/Other", {22, 0, 50, 50}, 1, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas(60, 40);
        {
            GdiDrawOwner window(u"Dialog");
            GdiDrawOwner control(u"Title");
            Write(canvas, 10, 10, u"AB");
        }
        {
            GdiDrawOwner window(u"Dialog");
            GdiDrawOwner painter(c.painter == std::u16string(u"Dialog") ? u"" : u"Other");
            Fill(canvas, c.fill);
        }
        const std::vector<GdiDrawRecord> texts = Texts(canvas);
        ASSERT_EQ(static_cast<int>(texts.size()), c.left);
        if (c.left) {
            EXPECT_EQ(texts[0].hiddenBy, c.hiddenBy);
            // Where it is hidden: the fill's part of the text, (16,10)-(22,20).
            if (*c.hiddenBy) ExpectRect(texts[0].hiddenAt, 16, 10, 22, 20);
        }
    }
}

// A text's opaque background paints over what lies beneath it like any fill: the rectangle of
// ExtTextOut's ETO_OPAQUE (FillSolidRect's way of filling) and the cell of a text drawn in OPAQUE
// mode, each over all or part of a text "AB" at (10,10)-(22,20) by another control.
TEST_F(DrawLogTest, OpaqueTextBackgroundsPaintOverWhatLiesBeneath) {
    struct Case {
        const char* what;
        bool cell;   // a text in OPAQUE mode at (x, 10), else an ETO_OPAQUE rectangle
        RECT fill;   // the rectangle, or x in its left
        int left;    // texts "AB" left
        bool hidden; // the one left marked hidden
    };
    const Case cases[] = {
        {"a rectangle over all of it removes it", false, {0, 0, 50, 40}, 0, false},
        {"a rectangle over part of it hides it there", false, {16, 0, 50, 40}, 1, true},
        {"a rectangle beside it changes nothing", false, {22, 0, 50, 40}, 1, false},
        {"an opaque text's cell over part of it hides it there", true, {16, 0, 0, 0}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas(60, 40);
        {
            GdiDrawOwner control(u"Title");
            Write(canvas, 10, 10, u"AB");
        }
        {
            GdiDrawOwner control(u"Message");
            HGDIOBJ old = SelectObject(canvas.dc, font);
            SetBkColor(canvas.dc, RGB(255, 255, 255));
            if (c.cell) {
                SetBkMode(canvas.dc, OPAQUE);
                ExtTextOutW(canvas.dc, c.fill.left, 10, 0, nullptr, u"C", 1, nullptr);
            } else {
                ExtTextOutW(canvas.dc, 0, 0, ETO_OPAQUE, &c.fill, nullptr, 0, nullptr);
            }
            SelectObject(canvas.dc, old);
        }
        std::vector<GdiDrawRecord> texts;
        for (const GdiDrawRecord& r : Texts(canvas))
            if (r.text == u"AB") texts.push_back(r);
        ASSERT_EQ(static_cast<int>(texts.size()), c.left);
        if (c.left) {
            EXPECT_EQ(texts[0].hiddenBy, c.hidden ? u"Message" : u"");
            if (c.hidden) ExpectRect(texts[0].hiddenAt, 16, 10, 22, 20);
        }
    }
}

TEST_F(DrawLogTest, DrawingsThatTogetherPaintOverATextRemoveIt) {
    // The text "AB" by Dialog/Count covers (10,10)-(22,20); the dialog then paints its background
    // again in strips 4 rows high, as a tiled background image is drawn.
    const auto drawn = [&](Canvas& canvas) {
        GdiDrawOwner window(u"Dialog");
        GdiDrawOwner control(u"Count");
        Write(canvas, 10, 10, u"AB");
    };
    const auto strips = [&](Canvas& canvas, int top, int bottom) {
        GdiDrawOwner window(u"Dialog");
        for (int y = top; y < bottom; y += 4) Fill(canvas, RECT{0, y, 60, y + 4});
    };
    {
        // Strips over all of its rows: gone, so a count drawn after it is the only text there.
        Canvas canvas(60, 40);
        drawn(canvas);
        strips(canvas, 8, 24);
        EXPECT_TRUE(Texts(canvas).empty());
    }
    {
        // Strips over its top rows only: what is left is the part below them, (10,16)-(22,20).
        Canvas canvas(60, 40);
        drawn(canvas);
        strips(canvas, 8, 16);
        const std::vector<GdiDrawRecord> texts = Texts(canvas);
        ASSERT_EQ(texts.size(), 1u);
        ExpectRect(texts[0].shown, 10, 16, 22, 20);
        EXPECT_TRUE(texts[0].hiddenBy.empty());
    }
    {
        // A strip through its middle leaves two pieces: it stays as it was.
        Canvas canvas(60, 40);
        drawn(canvas);
        strips(canvas, 12, 16);
        const std::vector<GdiDrawRecord> texts = Texts(canvas);
        ASSERT_EQ(texts.size(), 1u);
        ExpectRect(texts[0].shown, 10, 10, 22, 20);
    }
    {
        // Another control's bar over its top hides it there and takes that part away; a panel of
        // a third one over the rest leaves nothing of it.
        Canvas canvas(60, 40);
        drawn(canvas);
        {
            GdiDrawOwner window(u"Dialog");
            GdiDrawOwner other(u"Bar");
            Fill(canvas, RECT{0, 8, 60, 12});
        }
        std::vector<GdiDrawRecord> texts = Texts(canvas);
        ASSERT_EQ(texts.size(), 1u);
        ExpectRect(texts[0].shown, 10, 12, 22, 20);
        EXPECT_EQ(texts[0].hiddenBy, u"Dialog/Bar");
        ExpectRect(texts[0].hiddenAt, 10, 10, 22, 12);
        {
            GdiDrawOwner window(u"Dialog");
            GdiDrawOwner other(u"Panel");
            Fill(canvas, RECT{0, 12, 60, 30});
        }
        EXPECT_TRUE(Texts(canvas).empty());
    }
}

TEST_F(DrawLogTest, KeyedImagesHideTextOnlyWhereTheirPixelsLandAndAreLoggedAsImages) {
    // An 8 x 8 image of key colour with one drawn pixel at (1, 1).
    // Made while the log is off, it stands for a loaded image rather than a drawn buffer.
    const COLORREF key = RGB(255, 0, 255);
    GdiDrawLogEnable(false);
    Canvas image(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) SetPixel(image.dc, x, y, x == 1 && y == 1 ? RGB(0, 0, 0) : key);
    GdiDrawLogEnable(true);

    struct Case {
        int x, y; // where the image goes; the text "AB" covers (10,10)-(22,20)
        bool hidden;
    };
    const Case cases[] = {{9, 9, true}, {20, 18, true}, {21, 10, false}, {2, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Canvas canvas(60, 40);
        {
            GdiDrawOwner control(u"Label");
            Write(canvas, 10, 10, u"AB");
        }
        {
            GdiDrawOwner control(u"Knob");
            TransparentImage(canvas.dc, c.x, c.y, 8, 8, image.dc, 0, 0, 8, 8, key);
        }
        const std::vector<GdiDrawRecord> texts = Texts(canvas);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].hiddenBy, c.hidden ? u"Knob" : u"");
        // The one drawn pixel sits at (x + 1, y + 1).
        if (c.hidden) ExpectRect(texts[0].hiddenAt, c.x + 1, c.y + 1, c.x + 2, c.y + 2);
        const std::vector<GdiDrawRecord> all = GdiDrawLogRecords(canvas.bitmap);
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[1].kind, GdiDrawRecord::Kind::Image);
        EXPECT_EQ(all[1].owner, u"Knob");
        ExpectRect(all[1].box, c.x, c.y, c.x + 8, c.y + 8);
    }
}

TEST_F(DrawLogTest, ControlBoxesFollowTheViewportAndLinesReadBack) {
    Canvas canvas(100, 100);
    SetViewportOrgEx(canvas.dc, 5, 7, nullptr);
    const RECT box{10, 20, 40, 30};
    {
        GdiDrawOwner window(u"Main");
        GdiDrawOwner button(u"메뉴", canvas.dc, &box);
    }
    const std::vector<GdiDrawRecord> all = GdiDrawLogRecords(canvas.bitmap);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].kind, GdiDrawRecord::Kind::Control);
    EXPECT_EQ(all[0].text, u"메뉴");
    EXPECT_EQ(all[0].owner, u"Main/메뉴");
    ExpectRect(all[0].box, 15, 27, 45, 37);

    GdiDrawRecord r;
    r.kind = GdiDrawRecord::Kind::Text;
    r.text = u"say \"2.8 km\"\\\n다음";
    r.owner = u"A/B";
    r.hiddenBy = u"C";
    r.hiddenAt = RECT{2, 2, 3, 3};
    r.fontHeight = 13;
    r.cellHeight = 15;
    r.box = RECT{1, 2, 3, 4};
    r.shown = RECT{1, 2, 3, 3};
    r.color = RGB(0x12, 0x34, 0x56);
    const std::string line = GdiDrawRecordLine(r);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    GdiDrawRecord back;
    ASSERT_TRUE(GdiParseDrawRecordLine(line, back));
    EXPECT_EQ(back.text, r.text);
    EXPECT_EQ(back.owner, r.owner);
    EXPECT_EQ(back.hiddenBy, r.hiddenBy);
    EXPECT_EQ(back.fontHeight, 13);
    EXPECT_EQ(back.cellHeight, 15);
    ExpectRect(back.shown, 1, 2, 3, 3);
    ExpectRect(back.hiddenAt, 2, 2, 3, 3);
    EXPECT_EQ(back.color, r.color);
    EXPECT_FALSE(back.haloed);
    // A haloed text's line ends with its halo's colour.
    r.haloed = true;
    r.halo = RGB(0xFE, 0xDC, 0xBA);
    const std::string haloed = GdiDrawRecordLine(r);
    EXPECT_EQ(haloed.substr(haloed.size() - 12), " halo=FEDCBA");
    ASSERT_TRUE(GdiParseDrawRecordLine(haloed, back));
    EXPECT_EQ(back.text, r.text);
    EXPECT_TRUE(back.haloed);
    EXPECT_EQ(back.halo, r.halo);
    for (const char* bad :
         {"", "text 1,2,3 h=1",
          "blob 0,0,1,1 0,0,1,1 h=1 cell=1 color=000000 at=0,0,0,0 owner=\"\" hidden=\"\" text=\"\"",
          "text 0,0,1,1 0,0,1,1 h=1 cell=1 color=000000 at=0,0,0,0 owner=\"x hidden=\"\" text=\"\"",
          "text 0,0,1,1 0,0,1,1 h=1 cell=1 color=000000 owner=\"\" hidden=\"\" text=\"\"",
          "text 0,0,1,1 0,0,1,1 h=1 cell=1 color=000000 at=0,0,0,0 owner=\"\" hidden=\"\" text=\"\" "
          "halo=zz"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(GdiParseDrawRecordLine(bad, back));
    }
}

TEST_F(DrawLogTest, NothingIsKeptWhileTheLogIsOff) {
    GdiDrawLogEnable(false);
    Canvas canvas(60, 40);
    Write(canvas, 1, 1, u"AB");
    EXPECT_TRUE(GdiDrawLogRecords(canvas.bitmap).empty());
}

} // namespace
