/*
 * Tests a map marker icon: the box it reports for a point, what it paints onto an in-memory
 * canvas, and how releasing one marker affects it and a second marker. Canvas gives each test an
 * 80 by 80 memory device context filled blue, so any pixel the marker leaves untouched reads back
 * as kBack. The second test releases one marker twice and then checks that it draws nothing while
 * the other marker still paints its white centre.
 */
#include "app/view/MapMarkIcon.h"

#include "platform/gdi/AfxGdi.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBack = RGB(0, 0, 255);
constexpr COLORREF kRing = RGB(0xD0, 0x20, 0x20);

class Canvas {
public:
    Canvas() {
        // A memory device context with a bitmap of its own is selected in, so the test can read
        // pixels back with GetPixel and no window is needed.
        dc.Attach(CreateCompatibleDC(nullptr));
        m_bitmap = CreateCompatibleBitmap(dc, 80, 80);
        m_old = dc.SelectObject(static_cast<HGDIOBJ>(m_bitmap));
        Clear();
    }
    // The old object is selected back before the bitmap is deleted, because the bitmap must not
    // still be selected in the context when it is destroyed.
    ~Canvas() {
        dc.SelectObject(m_old);
        DeleteObject(m_bitmap);
        DeleteDC(dc.Detach());
    }
    void Clear() { dc.FillSolidRect(0, 0, 80, 80, kBack); }
    CDC dc;

private:
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

} // namespace

TEST(MapMarkIcon, DrawsTheMarkerCentredOnItsPoint) {
    CMapMarkIcon mark;
    ASSERT_TRUE(mark.IsLoaded());
    mark.SetPoint(40, 30);
    // GetRect starts at the point and is 24 pixels on each side (40 to 64, 30 to 54). The drawing
    // is centred on the point, 12 pixels up and left, so the ring's box starts at (28, 18).
    EXPECT_EQ(mark.GetRect().left, 40);
    EXPECT_EQ(mark.GetRect().top, 30);
    EXPECT_EQ(mark.GetRect().right, 64);
    EXPECT_EQ(mark.GetRect().bottom, 54);
    Canvas canvas;
    mark.Draw(&canvas.dc);
    // The marker is a red ring of radius 11 around a white centre; its box starts at (28, 18).
    // Icon column 0 of the middle row lies outside the ring (transparent), column 1 inside.
    EXPECT_EQ(canvas.dc.GetPixel(40, 30), kWhite);
    // Row 30 runs from column 28 (outside the ring) through 29 (ring) and the white centre at 40
    // to 50 (ring) and 51 (outside again); the column at x 40 repeats this from 18 to 41.
    EXPECT_EQ(canvas.dc.GetPixel(28, 30), kBack);
    EXPECT_EQ(canvas.dc.GetPixel(29, 30), kRing);
    EXPECT_EQ(canvas.dc.GetPixel(50, 30), kRing);
    EXPECT_EQ(canvas.dc.GetPixel(51, 30), kBack);
    EXPECT_EQ(canvas.dc.GetPixel(40, 18), kBack);
    EXPECT_EQ(canvas.dc.GetPixel(40, 19), kRing);
    EXPECT_EQ(canvas.dc.GetPixel(40, 40), kRing);
    EXPECT_EQ(canvas.dc.GetPixel(40, 41), kBack);
}

TEST(MapMarkIcon, ReleasingTwiceDestroysTheIconOnceAndDrawsNothingAfter) {
    CMapMarkIcon first;
    CMapMarkIcon second;
    first.Release();
    first.Release();
    EXPECT_FALSE(first.IsLoaded());
    Canvas canvas;
    first.SetPoint(40, 40);
    first.Draw(&canvas.dc);
    // The released marker left the canvas blue at its point.
    EXPECT_EQ(canvas.dc.GetPixel(40, 40), kBack);
    // The other marker keeps its own icon.
    ASSERT_TRUE(second.IsLoaded());
    second.SetPoint(40, 40);
    second.Draw(&canvas.dc);
    EXPECT_EQ(canvas.dc.GetPixel(40, 40), kWhite);
    // Drawing a released marker with no device context is part of the test and must return without
    // touching anything.
    first.Draw(nullptr);
}
