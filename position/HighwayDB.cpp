/*
 * Reads the rest-area and highway-direction tables from the Wave folder and decodes each
 * fixed-size record into a display record, with voice clip numbers looked up in a sound index.
 * Both lists are sorted by id so that lookups can binary search. Each table is loaded once and
 * kept until Clear, and Load retries only a table not loaded yet. SpokenName strips the kind's
 * suffix from a name before its clip is looked up.
 */
#include "position/HighwayDB.h"

#include "base/BinFile.h"
#include "platform/base/Text.h"
#include "position/SoundIndex.h"
#include "route/MRFormat.h"

#include <algorithm>
#include <cstring>

namespace {

struct Brand {
    const char16_t* name;
    int clip;
};
// Codes 4 and 5 share one entry. Any other code gives an empty name and clip 0, so DecodeRestArea
// leaves the brand out of the services text.
Brand BrandOf(int brand) {
    switch (brand) {
    case 1:
        return {u"LG", 190};
    case 2:
        return {u"SK", 194};
    case 3:
        return {u"쌍용", 195};
    case 4:
    case 5:
        return {u"현대", 188};
    default:
        return {u"", 0};
    }
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string Cp949(std::u16string_view text) {
    return Utf16ToCp949(text);
}

// Reads a whole table file: u32 count, then count records; the count must fit the file.
bool ReadTable(const std::u16string& path, int recordSize, std::vector<std::uint8_t>& records,
               std::uint32_t& count) {
    CBinFile file;
    if (file.Open(path.c_str(), CBinFile::kModeRead) != 0) return false;
    const long size = file.GetSize();
    if (size < 4) return false;
    std::uint8_t head[4];
    if (file.Read(head, 4) != 4) return false;
    count = mrformat::U32(head);
    // The product is taken in 64 bits so that a huge count cannot wrap. Bytes after the records
    // are ignored. Example: 10 records of 40 bytes need at least 404 bytes.
    if (static_cast<std::uint64_t>(count) * static_cast<std::uint64_t>(recordSize) >
        static_cast<std::uint64_t>(size) - 4)
        return false;
    records.assign(static_cast<std::size_t>(count) * static_cast<std::size_t>(recordSize), 0);
    // A count of 0 returns true with no records.
    if (count == 0) return true;
    return file.Read(records.data(), static_cast<int>(records.size())) == static_cast<int>(records.size());
}

} // namespace

std::string CHighwayDB::SpokenName(std::string_view name, int kind) {
    switch (kind) {
    case 0: {
        // Suffixes are compared as CP949 bytes, where each Hangul syllable takes two bytes.
        const std::string restArea = Cp949(u"휴게소");
        if (EndsWith(name, restArea)) return std::string(name.substr(0, name.size() - restArea.size()));
        // A name ending in a parenthesised syllable: "…휴게소(상)".
        const std::string open = restArea + "(";
        // The last 10 bytes hold the six-byte word, "(", a two-byte syllable and ")"; all ten are
        // dropped.
        if (name.size() >= 10 && name.substr(name.size() - 10, open.size()) == open)
            return std::string(name.substr(0, name.size() - 10));
        return std::string(name);
    }
    case 1: {
        const std::string junction = Cp949(u"분기점");
        if (EndsWith(name, junction)) return std::string(name.substr(0, name.size() - junction.size()));
        return std::string(name);
    }
    case 2:
        // A name ending in "IC" loses those 2 bytes.
        if (EndsWith(name, "IC")) return std::string(name.substr(0, name.size() - 2));
        return std::string(name);
    default:
        // A kind outside 0..2 gives an empty string.
        return std::string();
    }
}

// Record layout: u16 id at byte 0, then the brand, LPG, repair and kind bytes at 2..5, u16 value
// at 6, and a 20-byte name at 8.
RestAreaRecord CHighwayDB::DecodeRestArea(const std::uint8_t* p, const CSoundIndex& names) {
    RestAreaRecord r;
    r.id = mrformat::U16(p);
    r.brand = p[2];
    r.lpg = p[3];
    r.repair = p[4];
    r.kind = p[5];
    r.value = mrformat::U16(p + 6);
    std::memcpy(r.name, p + 8, RestAreaRecord::kNameSize);
    // The name may fill all 20 bytes, so a terminator is forced.
    r.name[RestAreaRecord::kNameSize] = 0;
    const Brand brand = BrandOf(r.brand);
    const std::u16string brandName = brand.name;
    const bool lpg = r.lpg == 1, repair = r.repair == 1;
    std::u16string services = brandName;
    // Parts are joined with ", ": a brand with LPG and repair gives brand, LPG, 정비, while LPG
    // alone gives just "LPG".
    auto add = [&services](const char16_t* part) {
        if (!services.empty()) services += u", ";
        services += part;
    };
    if (lpg) add(u"LPG");
    if (repair) add(u"정비");
    r.services = services;
    r.brandClip = brand.clip;
    // The LPG clip is 191 alongside a brand, 192 with no brand, and 0 with no LPG.
    r.lpgClip = lpg ? (brand.clip != 0 ? 191 : 192) : 0;
    const std::string name(r.name, std::strlen(r.name));
    r.nameClip = names.Find(SpokenName(name, r.kind));
    return r;
}

HighwayRecord CHighwayDB::DecodeHighway(const std::uint8_t* p, const CSoundIndex& names) {
    HighwayRecord h;
    h.id = mrformat::U16(p);
    // raw is one byte larger than the field and zeroed, so a full 40-byte field still ends.
    char raw[HighwayRecord::kTextSize + 1] = {};
    std::memcpy(raw, p + 4, HighwayRecord::kTextSize);
    std::string_view rest(raw, std::strlen(raw));
    const std::string expressway = Cp949(u"고속도로");
    std::string text;
    int slot = 0;
    bool full = false;
    // Takes up to six ';'-separated parts. Each part found in the sound index fills the next clip
    // slot, so the filled slots stay packed from 0.
    for (int part = 0; part < 6 && !rest.empty(); ++part) {
        const std::size_t end = rest.find(';');
        const std::string_view whole = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const int clip = names.Find(whole);
        if (clip > 0) h.clips[slot++] = clip;
        // Once the text is full, later parts still add clips but no text.
        if (full) continue;
        std::string_view shown = whole;
        // A part ending in the 8-byte word loses its last 4 bytes when shorter than 18 bytes,
        // otherwise all 8; a 14-byte part becomes 10 bytes.
        if (EndsWith(shown, expressway)) shown = shown.substr(0, shown.size() - (shown.size() < 18 ? 4 : 8));
        // The separator is counted, which keeps the text under 40 bytes and h.text terminated.
        // Example: 30 bytes of text plus an 8-byte part gives 30+8+3 = 41, so the text is full.
        if (text.size() + shown.size() + 3 >= static_cast<std::size_t>(HighwayRecord::kTextSize)) {
            full = true;
            continue;
        }
        if (!text.empty()) text += " : ";
        text += shown;
    }
    std::memcpy(h.text, text.data(), std::min<std::size_t>(text.size(), HighwayRecord::kTextSize));
    return h;
}

bool CHighwayDB::Load(const std::u16string& folder, const CSoundIndex& names) {
    if (!m_restLoaded) {
        std::vector<std::uint8_t> bytes;
        std::uint32_t count = 0;
        if (!ReadTable(folder + u"\\Wave\\RestareaDB.db", kRestAreaSize, bytes, count)) return false;
        m_rest.clear();
        for (std::uint32_t i = 0; i < count; ++i)
            m_rest.push_back(DecodeRestArea(&bytes[i * kRestAreaSize], names));
        // stable_sort keeps file order among equal ids, so lower_bound returns the first of them.
        std::stable_sort(m_rest.begin(), m_rest.end(),
                         [](const RestAreaRecord& a, const RestAreaRecord& b) { return a.id < b.id; });
        m_restLoaded = true;
    }
    if (!m_highwayLoaded) {
        std::vector<std::uint8_t> bytes;
        std::uint32_t count = 0;
        // If this table fails, the rest-area table stays loaded and the next Load reads only this
        // one.
        if (!ReadTable(folder + u"\\Wave\\HighwayDB.db", kHighwaySize, bytes, count)) return false;
        m_highway.clear();
        for (std::uint32_t i = 0; i < count; ++i)
            m_highway.push_back(DecodeHighway(&bytes[i * kHighwaySize], names));
        std::stable_sort(m_highway.begin(), m_highway.end(),
                         [](const HighwayRecord& a, const HighwayRecord& b) { return a.id < b.id; });
        m_highwayLoaded = true;
    }
    return true;
}

void CHighwayDB::Clear() {
    m_rest.clear();
    m_highway.clear();
    m_restLoaded = m_highwayLoaded = false;
}

bool CHighwayDB::GetRestArea(int id, RestAreaRecord& out) const {
    // Only the low 16 bits are used, so 0x10005 looks up 5; key 0 is never found.
    const std::uint16_t key = static_cast<std::uint16_t>(id & 0xFFFF);
    if (key == 0) return false;
    auto it = std::lower_bound(m_rest.begin(), m_rest.end(), key,
                               [](const RestAreaRecord& r, std::uint16_t k) { return r.id < k; });
    if (it == m_rest.end() || it->id != key) return false;
    out = *it;
    return true;
}

int CHighwayDB::GetNameClip(int id) const {
    RestAreaRecord r;
    // Returns 0 when no rest area has the id.
    return GetRestArea(id, r) ? r.nameClip : 0;
}

bool CHighwayDB::GetHighway(int id, HighwayRecord& out) const {
    // Out-of-range ids are refused rather than masked.
    if (id < 1 || id > 0xFFFF) return false;
    auto it = std::lower_bound(m_highway.begin(), m_highway.end(), id,
                               [](const HighwayRecord& h, int k) { return h.id < k; });
    if (it == m_highway.end() || it->id != id) return false;
    out = *it;
    return true;
}
