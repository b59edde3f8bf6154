// The draw log (DrawLog.h). Records live per bitmap, in that bitmap's pixel coordinates.
//
// A saved log has one line per record:
//   KIND L,T,R,B SL,ST,SR,SB h=FONT cell=CELL color=RRGGBB at=L,T,R,B owner="..." hidden="..." text="..."
// KIND is text, image or control; the first box is the whole record, the second the part shown,
// at= the part that later drawing covered (all right and bottom exclusive); strings are UTF-8
// with \" \\ \n escapes. A text drawn on a halo ends with halo=RRGGBB, the halo's colour.
#include "platform/gdi/DrawLog.h"
#include "platform/files/OutputFile.h"
#include "platform/gdi/DrawLogHooks.h"
#include "platform/gdi/Gdi.h"

#include "platform/base/CString.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

namespace gdi::drawlog {

std::atomic<bool> g_on{[] {
    const char* env = std::getenv("VELKO_DRAWLOG");
    return env && *env && std::string(env) != "0";
}()};

namespace {

std::mutex g_mutex;
unsigned long long g_order = 0;
std::map<const Bitmap*, std::vector<GdiDrawRecord>> g_records;
std::set<const Bitmap*> g_canvases;
thread_local std::vector<std::u16string> t_owners;
thread_local std::u16string t_imageName;

std::u16string CurrentOwner() {
    std::u16string path;
    for (const std::u16string& o : t_owners) {
        if (o.empty()) continue;
        if (!path.empty()) path += u'/';
        path += o;
    }
    return path;
}

bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}
RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{};
    IntersectRect(&r, &a, &b);
    return r;
}
RECT Union(const RECT& a, const RECT& b) {
    RECT r{};
    UnionRect(&r, &a, &b);
    return r;
}
bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}
RECT Moved(const RECT& r, int dx, int dy) {
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The part of r inside the target's clip rectangles (their bounding box).
RECT Clipped(const Target& target, const RECT& r) {
    RECT out{0, 0, 0, 0};
    for (const RECT& c : target.clip) out = Union(out, Intersect(r, c));
    return out;
}

// a is b or one of the owners b was drawn inside (a path prefix).
bool Encloses(const std::u16string& a, const std::u16string& b) {
    if (a.empty()) return true;
    return b.size() >= a.size() && b.compare(0, a.size(), a) == 0 &&
           (b.size() == a.size() || b[a.size()] == u'/');
}
bool Related(const std::u16string& a, const std::u16string& b) {
    return Encloses(a, b) || Encloses(b, a);
}

// A record partly under later drawing (area) by an unrelated owner is marked hidden by it there.
void MarkHidden(GdiDrawRecord& r, const std::u16string& owner, const RECT& area) {
    if (Related(owner, r.owner)) return;
    if (r.hiddenBy.empty()) r.hiddenBy = owner.empty() ? u"?" : owner;
    r.hiddenAt = Union(r.hiddenAt, Intersect(area, r.shown));
}

// What is left of shown when a band across all of its width or height is painted over at one of
// its ends; shown itself when the area leaves more than one piece of it.
RECT Uncovered(const RECT& shown, const RECT& area) {
    RECT r = shown;
    if (area.left <= r.left && area.right >= r.right) {
        if (area.top <= r.top)
            r.top = std::max(r.top, area.bottom);
        else if (area.bottom >= r.bottom)
            r.bottom = std::min(r.bottom, area.top);
    } else if (area.top <= r.top && area.bottom >= r.bottom) {
        if (area.left <= r.left)
            r.left = std::max(r.left, area.right);
        else if (area.right >= r.right)
            r.right = std::min(r.right, area.left);
    }
    return r;
}

// Opaque drawing by owner over area of list: records wholly under it go, records partly under it
// are marked hidden (unless the drawing is by their own owner or one they were drawn inside, such
// as a window repainting its background). A band across one of a record's ends also takes that
// part away, so that drawings which together paint over all of it (a background drawn in strips,
// a bar over the top of a button and a panel over the rest) remove it.
void Cover(std::vector<GdiDrawRecord>& list, const RECT& area, const std::u16string& owner) {
    if (Empty(area)) return;
    std::erase_if(list, [&](GdiDrawRecord& r) {
        if (Empty(Intersect(r.shown, area))) return false;
        if (Inside(r.shown, area)) return true;
        MarkHidden(r, owner, area);
        r.shown = Uncovered(r.shown, area);
        // A sliver of two pixels or less shows nothing of it.
        return r.shown.right - r.shown.left <= 2 || r.shown.bottom - r.shown.top <= 2;
    });
}

bool Near(const RECT& a, const RECT& b, int d) {
    return std::abs(a.left - b.left) <= d && std::abs(a.top - b.top) <= d &&
           std::abs(a.right - b.right) <= d && std::abs(a.bottom - b.bottom) <= d;
}

bool Joins(const GdiDrawRecord& r, const GdiDrawRecord& record) {
    return r.kind == record.kind && r.text == record.text && r.owner == record.owner &&
           Near(r.box, record.box, record.kind == GdiDrawRecord::Kind::Text ? 1 : 0);
}

void Join(GdiDrawRecord& r, const GdiDrawRecord& record) {
    // The pass drawn last is the one on top: its colour, and whether something covers it. Passes
    // in another colour lie under it; when they stand out on both sides of it, they are its halo.
    const bool later = record.order >= r.order;
    const bool same = r.color == record.color;
    RECT passes = same ? Union(r.passes, record.passes) : (later ? record.passes : r.passes);
    RECT under = Empty(r.under) ? record.under : Empty(record.under) ? r.under : Union(r.under, record.under);
    COLORREF underColor = Empty(r.under) ? record.underColor : r.underColor;
    if (!same) {
        under = Empty(under) ? (later ? r.passes : record.passes)
                             : Union(under, later ? r.passes : record.passes);
        underColor = later ? r.color : record.color;
    }
    r.box = Union(r.box, record.box);
    r.shown = Union(r.shown, record.shown);
    if (later) {
        r.color = record.color;
        r.hiddenBy = record.hiddenBy;
        r.hiddenAt = record.hiddenAt;
        r.order = record.order;
    }
    r.passes = passes;
    r.under = under;
    r.underColor = underColor;
    const bool across = under.left < passes.left && under.right > passes.right;
    const bool upDown = under.top < passes.top && under.bottom > passes.bottom;
    r.haloed = r.kind == GdiDrawRecord::Kind::Text && !Empty(under) && (across || upDown);
    r.halo = r.haloed ? underColor : 0;
}

// Adds a record; the same thing drawn again by the same owner at (nearly) the same place, such as
// the second pass of bold text, the passes of a text with a halo or a partial repaint, joins the
// record already there (and the record grown so takes in any other it now nearly covers).
void Add(std::vector<GdiDrawRecord>& list, GdiDrawRecord record) {
    if (Empty(record.shown)) return;
    if (record.order == 0) {
        record.order = ++g_order;
        record.passes = record.box;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!Joins(list[i], record)) continue;
        Join(list[i], record);
        for (std::size_t k = 0; k < list.size();) {
            if (k != i && Joins(list[i], list[k])) {
                Join(list[i], list[k]);
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
                if (k < i) --i;
                k = 0;
            } else {
                ++k;
            }
        }
        return;
    }
    list.push_back(std::move(record));
}

// Copies source records inside the source rectangle src onto list, moved by (dx, dy) and cut to
// visible (destination coordinates).
void Carry(std::vector<GdiDrawRecord>& list, const std::vector<GdiDrawRecord>& from, const RECT& src, int dx,
           int dy, const RECT& visible, const std::u16string& owner) {
    for (const GdiDrawRecord& r : from) {
        const RECT part = Intersect(r.shown, src);
        if (Empty(part)) continue;
        GdiDrawRecord copy = r;
        copy.box = Moved(r.box, dx, dy);
        copy.passes = Moved(r.passes, dx, dy);
        if (!Empty(r.under)) copy.under = Moved(r.under, dx, dy);
        copy.shown = Intersect(Moved(part, dx, dy), visible);
        if (Empty(copy.shown)) continue;
        copy.hiddenAt = Intersect(Moved(r.hiddenAt, dx, dy), copy.shown);
        // Records drawn outside the owner that places them (a buffer painted earlier) join it;
        // those of a window it was drawn inside (a parent's background it copied as its
        // backdrop) stay that window's.
        const auto join = [&](std::u16string& path) {
            if (path.empty())
                path = owner;
            else if (!Encloses(owner, path) && !Encloses(path, owner))
                path = owner + u"/" + path;
        };
        join(copy.owner);
        if (!copy.hiddenBy.empty()) join(copy.hiddenBy);
        Add(list, std::move(copy));
    }
}

std::u16string FromCodes(const std::u32string& codes) {
    std::u16string s;
    for (char32_t c : codes) {
        if (c >= 0x10000) {
            c -= 0x10000;
            s += static_cast<char16_t>(0xD800 + (c >> 10));
            s += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            s += static_cast<char16_t>(c);
        }
    }
    return s;
}

} // namespace

void Touch(const Bitmap* bitmap) {
    if (!bitmap) return;
    std::lock_guard lock(g_mutex);
    g_canvases.insert(bitmap);
}

void Text(const Target& target, const std::u32string& codes, const LOGFONTW& font, int cellHeight, RECT cell,
          const RECT* clip, COLORREF color, bool opaque) {
    if (!target.bitmap || codes.empty()) return;
    GdiDrawRecord r;
    r.kind = GdiDrawRecord::Kind::Text;
    r.text = FromCodes(codes);
    r.owner = CurrentOwner();
    r.fontHeight = std::abs(font.lfHeight);
    r.cellHeight = cellHeight;
    r.box = cell;
    r.shown = Clipped(target, clip ? Intersect(cell, *clip) : cell);
    r.color = color & 0xFFFFFF;
    std::lock_guard lock(g_mutex);
    g_canvases.insert(target.bitmap);
    auto& list = g_records[target.bitmap];
    if (opaque) Cover(list, r.shown, r.owner);
    Add(list, std::move(r));
}

void Fill(const Target& target, RECT rect) {
    if (!target.bitmap) return;
    const std::u16string owner = CurrentOwner();
    std::lock_guard lock(g_mutex);
    g_canvases.insert(target.bitmap);
    auto it = g_records.find(target.bitmap);
    if (it == g_records.end()) return;
    for (const RECT& c : target.clip) Cover(it->second, Intersect(rect, c), owner);
}

void Blit(const Target& target, const Bitmap& source, int dx, int dy, int w, int h, int sx, int sy,
          bool keyed, COLORREF key) {
    if (!target.bitmap || w <= 0 || h <= 0) return;
    const std::u16string owner = CurrentOwner();
    const RECT dest{dx, dy, dx + w, dy + h};
    const RECT shown = Clipped(target, dest);
    std::lock_guard lock(g_mutex);
    g_canvases.insert(target.bitmap);
    auto& list = g_records[target.bitmap];
    if (!keyed) {
        for (const RECT& c : target.clip) Cover(list, Intersect(dest, c), owner);
    } else {
        // A keyed image removes what its drawn (non-key) pixels cover whole, and hides a text of
        // another owner where one of them lands on it.
        std::erase_if(list, [&](GdiDrawRecord& r) {
            const RECT part = Intersect(r.shown, shown);
            if (Empty(part)) return false;
            long drawn = 0;
            RECT where{0, 0, 0, 0};
            for (int y = part.top; y < part.bottom; ++y)
                for (int x = part.left; x < part.right; ++x)
                    if (source.GetColor(sx + x - dx, sy + y - dy) != (key & 0xFFFFFF)) {
                        ++drawn;
                        where = Union(where, RECT{x, y, x + 1, y + 1});
                    }
            if (drawn == 0) return false;
            const long area =
                static_cast<long>(r.shown.right - r.shown.left) * (r.shown.bottom - r.shown.top);
            if (drawn == area) return true;
            MarkHidden(r, owner, where);
            return false;
        });
    }
    if (&source == target.bitmap) return;
    auto from = g_records.find(&source);
    if (from != g_records.end() && !from->second.empty()) {
        const std::vector<GdiDrawRecord> copy = from->second;
        Carry(list, copy, RECT{sx, sy, sx + w, sy + h}, dx - sx, dy - sy, shown, owner);
    } else if (!g_canvases.count(&source)) {
        GdiDrawRecord r;
        r.kind = GdiDrawRecord::Kind::Image;
        r.text = t_imageName;
        r.owner = owner;
        r.box = dest;
        r.shown = shown;
        Add(list, std::move(r));
    }
}

void Forget(const Bitmap* bitmap) {
    std::lock_guard lock(g_mutex);
    g_records.erase(bitmap);
    g_canvases.erase(bitmap);
}

void ControlBox(DeviceContext& dc, const RECT& box, const std::u16string& owner) {
    Target target(dc);
    if (!target.bitmap) return;
    GdiDrawRecord r;
    r.kind = GdiDrawRecord::Kind::Control;
    r.owner = owner;
    const std::size_t slash = owner.rfind(u'/');
    r.text = slash == std::u16string::npos ? owner : owner.substr(slash + 1);
    r.box = Moved(box, target.org.x, target.org.y);
    r.shown = Clipped(target, r.box);
    std::lock_guard lock(g_mutex);
    Add(g_records[target.bitmap], std::move(r));
}

} // namespace gdi::drawlog

using namespace gdi;

void GdiDrawLogEnable(bool on) {
    drawlog::g_on = on;
}

bool GdiDrawLogEnabled() {
    return drawlog::On();
}

std::vector<GdiDrawRecord> GdiDrawLogRecords(HBITMAP handle) {
    Bitmap* bitmap = Resolve<Bitmap>(handle);
    if (!bitmap) return {};
    std::lock_guard lock(drawlog::g_mutex);
    auto it = drawlog::g_records.find(bitmap);
    return it == drawlog::g_records.end() ? std::vector<GdiDrawRecord>{} : it->second;
}

void GdiDrawLogClear(HBITMAP handle) {
    Bitmap* bitmap = Resolve<Bitmap>(handle);
    if (!bitmap) return;
    std::lock_guard lock(drawlog::g_mutex);
    drawlog::g_records.erase(bitmap);
}

namespace {

std::string Quote(const std::u16string& s) {
    std::string utf8 = CString(s.c_str()).ToUtf8();
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Reads a quoted field after key= at pos; false when malformed.
bool Unquote(const std::string& line, std::size_t& pos, std::u16string& out) {
    if (pos >= line.size() || line[pos] != '"') return false;
    std::string utf8;
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            out = CString::FromUtf8(utf8).GetString();
            return true;
        }
        if (c == '\\' && pos + 1 < line.size()) {
            c = line[++pos];
            if (c == 'n') c = '\n';
        }
        utf8 += c;
    }
    return false;
}

const char* KindName(GdiDrawRecord::Kind kind) {
    switch (kind) {
    case GdiDrawRecord::Kind::Text:
        return "text";
    case GdiDrawRecord::Kind::Image:
        return "image";
    case GdiDrawRecord::Kind::Control:
        return "control";
    }
    return "?";
}

} // namespace

std::string GdiDrawRecordLine(const GdiDrawRecord& r) {
    char head[200];
    std::snprintf(
        head, sizeof head, "%s %d,%d,%d,%d %d,%d,%d,%d h=%d cell=%d color=%02X%02X%02X at=%d,%d,%d,%d ",
        KindName(r.kind), static_cast<int>(r.box.left), static_cast<int>(r.box.top),
        static_cast<int>(r.box.right), static_cast<int>(r.box.bottom), static_cast<int>(r.shown.left),
        static_cast<int>(r.shown.top), static_cast<int>(r.shown.right), static_cast<int>(r.shown.bottom),
        r.fontHeight, r.cellHeight, GetRValue(r.color), GetGValue(r.color), GetBValue(r.color),
        static_cast<int>(r.hiddenAt.left), static_cast<int>(r.hiddenAt.top),
        static_cast<int>(r.hiddenAt.right), static_cast<int>(r.hiddenAt.bottom));
    std::string line = head + std::string("owner=") + Quote(r.owner) + " hidden=" + Quote(r.hiddenBy) +
                       " text=" + Quote(r.text);
    if (r.haloed) {
        char halo[16];
        std::snprintf(halo, sizeof halo, " halo=%02X%02X%02X", GetRValue(r.halo), GetGValue(r.halo),
                      GetBValue(r.halo));
        line += halo;
    }
    return line;
}

bool GdiParseDrawRecordLine(const std::string& line, GdiDrawRecord& out) {
    char kind[16] = {};
    int b[12] = {};
    unsigned color = 0;
    int consumed = 0;
    GdiDrawRecord r;
    if (std::sscanf(line.c_str(), "%15s %d,%d,%d,%d %d,%d,%d,%d h=%d cell=%d color=%6x at=%d,%d,%d,%d %n",
                    kind, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6], &b[7], &r.fontHeight,
                    &r.cellHeight, &color, &b[8], &b[9], &b[10], &b[11], &consumed) < 16 ||
        consumed == 0)
        return false;
    const std::string k = kind;
    if (k == "text")
        r.kind = GdiDrawRecord::Kind::Text;
    else if (k == "image")
        r.kind = GdiDrawRecord::Kind::Image;
    else if (k == "control")
        r.kind = GdiDrawRecord::Kind::Control;
    else
        return false;
    r.box = RECT{b[0], b[1], b[2], b[3]};
    r.shown = RECT{b[4], b[5], b[6], b[7]};
    r.hiddenAt = RECT{b[8], b[9], b[10], b[11]};
    r.color = RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
    std::size_t pos = static_cast<std::size_t>(consumed);
    auto field = [&](const char* key, std::u16string& value) {
        const std::string k2 = std::string(key) + "=";
        if (line.compare(pos, k2.size(), k2) != 0) return false;
        pos += k2.size();
        if (!Unquote(line, pos, value)) return false;
        if (pos < line.size() && line[pos] == ' ') ++pos;
        return true;
    };
    if (!field("owner", r.owner) || !field("hidden", r.hiddenBy) || !field("text", r.text)) return false;
    if (line.compare(pos, 5, "halo=") == 0) {
        unsigned halo = 0;
        if (std::sscanf(line.c_str() + pos, "halo=%6x", &halo) != 1) return false;
        r.haloed = true;
        r.halo = RGB((halo >> 16) & 0xFF, (halo >> 8) & 0xFF, halo & 0xFF);
    }
    out = std::move(r);
    return true;
}

bool GdiDrawLogSave(HBITMAP handle, const std::string& path, std::string& error) {
    const std::vector<GdiDrawRecord> records = GdiDrawLogRecords(handle);
    std::string text;
    for (const GdiDrawRecord& r : records) text += GdiDrawRecordLine(r) + '\n';
    return WriteOutputFile(path, text.data(), text.size(), error);
}

GdiDrawOwner::GdiDrawOwner(const std::u16string& name, HDC dc, const RECT* box) {
    if (!drawlog::On()) return;
    m_active = true;
    drawlog::t_owners.push_back(name);
    if (dc && box) {
        m_dc = dc;
        m_box = *box;
    }
}

GdiDrawOwner::~GdiDrawOwner() {
    if (!m_active) return;
    if (m_dc && m_box.right > m_box.left && m_box.bottom > m_box.top)
        if (DeviceContext* dc = ResolveDC(m_dc)) drawlog::ControlBox(*dc, m_box, drawlog::CurrentOwner());
    drawlog::t_owners.pop_back();
}

GdiDrawImageName::GdiDrawImageName(const std::u16string& name) {
    if (!drawlog::On()) return;
    m_active = true;
    m_previous = drawlog::t_imageName;
    drawlog::t_imageName = name;
}

GdiDrawImageName::~GdiDrawImageName() {
    if (m_active) drawlog::t_imageName = m_previous;
}

void GdiDrawLogCompose(HBITMAP destHandle, HBITMAP srcHandle, int x, int y, const RECT& visible,
                       const std::u16string& owner) {
    if (!drawlog::On()) return;
    Bitmap* dest = Resolve<Bitmap>(destHandle);
    Bitmap* src = Resolve<Bitmap>(srcHandle);
    if (!dest || !src) return;
    std::lock_guard lock(drawlog::g_mutex);
    auto& list = drawlog::g_records[dest];
    drawlog::Cover(list, visible, owner);
    auto from = drawlog::g_records.find(src);
    if (from == drawlog::g_records.end()) return;
    const std::vector<GdiDrawRecord> copy = from->second;
    drawlog::Carry(list, copy, RECT{0, 0, src->Width(), src->Height()}, x, y, visible, owner);
}
