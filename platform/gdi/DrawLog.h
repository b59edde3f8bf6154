// The draw log: where text and images ended up on a bitmap, and who drew them. While it is on,
// every bitmap keeps a list of records in its own pixel coordinates: each text drawn into it (the
// string, its font height and box), each image blitted into it and each box a skinned control or a
// window announced while painting. Blitting one bitmap into another carries the source's records
// along (moved and cut to where they landed), opaque drawing over a record removes it or, when it
// covers only part of it, marks it hidden; the window system does the same when it composes the
// screen, so the screen's records say what a person actually sees, and who put it there.
// The log is off by default and costs nothing then; VELKO_DRAWLOG=1 in the environment (or
// GdiDrawLogEnable) switches it on for the whole process.
#pragma once

#include "platform/gdi/Gdi.h"

#include <string>
#include <vector>

struct GdiDrawRecord {
    enum class Kind { Text, Image, Control };
    Kind kind = Kind::Text;
    std::u16string text;     // the text drawn; a control's name; an image's name when it has one
    std::u16string owner;    // who drew it: the window, then the controls inside it, '/'-separated
    int fontHeight = 0;      // the font's requested height in pixels (texts)
    int cellHeight = 0;      // ascent + descent of the face that drew it (texts)
    RECT box{};              // the whole text cell, image or control box
    RECT shown{};            // the part of box inside the clip and the bitmap
    COLORREF color = 0;      // text colour
    std::u16string hiddenBy; // non-empty: later drawing by this owner covered part of it
    RECT hiddenAt{};         // the part of it that later drawing covered (bounding box)
    // A text drawn over passes of itself in another colour set a pixel or so aside on both sides
    // of it (a halo, not a shadow cast to one side): the colour of those passes, which is what
    // lies right behind its strokes.
    bool haloed = false;
    COLORREF halo = 0;
    // Not written to the log: when it was drawn (a running count; a record that joins another
    // takes the colour of whichever pass was drawn later, also when blits carry them over in
    // another order), where its passes in its colour lie, and where passes in another lie.
    unsigned long long order = 0;
    RECT passes{};
    RECT under{};
    COLORREF underColor = 0;
};

void GdiDrawLogEnable(bool on);
bool GdiDrawLogEnabled();
// The records of a bitmap, oldest first.
std::vector<GdiDrawRecord> GdiDrawLogRecords(HBITMAP bitmap);
void GdiDrawLogClear(HBITMAP bitmap);
// Writes a bitmap's records as text lines (see DrawLog.cpp) beside the frame; false with the path
// and the reason in error on failure.
bool GdiDrawLogSave(HBITMAP bitmap, const std::string& path, std::string& error);
// One record as a line, and back (tools read the log with it).
std::string GdiDrawRecordLine(const GdiDrawRecord& record);
bool GdiParseDrawRecordLine(const std::string& line, GdiDrawRecord& out);

// While alive, everything the calling thread draws is owned by name (nested inside any owner
// already set). With a device context and a box, the box is logged as a control of that name
// when the scope ends, in the device context's bitmap.
class GdiDrawOwner {
public:
    explicit GdiDrawOwner(const std::u16string& name, HDC dc = nullptr, const RECT* box = nullptr);
    ~GdiDrawOwner();
    GdiDrawOwner(const GdiDrawOwner&) = delete;
    GdiDrawOwner& operator=(const GdiDrawOwner&) = delete;
    // The box to log when the scope ends, where drawing has put the control (a label's box follows
    // its text); an empty box logs none.
    void SetBox(const RECT& box) { m_box = box; }

private:
    bool m_active = false;
    HDC m_dc = nullptr;
    RECT m_box{};
};

// While alive, images the calling thread blits are logged under this name (a skin entry).
class GdiDrawImageName {
public:
    explicit GdiDrawImageName(const std::u16string& name);
    ~GdiDrawImageName();
    GdiDrawImageName(const GdiDrawImageName&) = delete;
    GdiDrawImageName& operator=(const GdiDrawImageName&) = delete;

private:
    bool m_active = false;
    std::u16string m_previous;
};

// The window system's composition: the records of src, a window's backing store whose top left
// sits at (x, y) of dest, cut to visible (dest coordinates), laid over dest's records.
void GdiDrawLogCompose(HBITMAP dest, HBITMAP src, int x, int y, const RECT& visible,
                       const std::u16string& owner);
