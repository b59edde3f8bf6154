/*
 * Keeps the weather of regions in three record sets, current, short forecast and weekly, each
 * lined up with a region table read from the map folder; a table's record codes ascend strictly,
 * so a region is found by bisection and its position indexes both the table's names and the
 * records. LoadTables fills tables and records, merges a save file younger than a day, then sets
 * the loaded flag; loading, packets, reports and saving take m_lock. Gaps between packets expire
 * data: over 30 minutes the current temperatures, over a day the forecasts too. close() writes the
 * records back in the layout LoadSaveFile reads.
 */
#include "broadcast/Weather.h"

#include "broadcast/ReceiverUtil.h"
#include "broadcast/StoreFile.h"
#include "platform/base/Text.h"

#include <algorithm>

namespace {

constexpr char16_t kSaveFile[] = u"\\My Documents\\Velko\\WIMStore.bin";
constexpr const char16_t* kTextTables[3] = {u"\\DARC\\WIMTable01.bin", u"\\DARC\\WIMTable02.bin",
                                            u"\\DARC\\WIMTable03.bin"};
constexpr const char16_t* kRegionTables[3] = {u"\\DARC\\WIMID_Cur.bin", u"\\DARC\\WIMID_Short.bin",
                                              u"\\DARC\\WIMID_Week.bin"};
// Save file age in minutes that still counts as fresh, one day.
constexpr int kFreshMinutes = 1440;
// Save file age or packet gap from which current temperatures are treated as not received.
constexpr std::uint32_t kCurrentMinutes = 30;
// Packet gap beyond which the forecasts are cleared as well.
constexpr std::uint32_t kForecastMinutes = 1440;
constexpr std::size_t kMaxTableBytes = 1024 * 1024;

// Indexed by the group of getLocalInfo, in the order of the region tables' group ends.
const char16_t* const kGroupNames[CWeather::kGroups] = {u"서울경기", u"강원영서", u"강원영동",   u"충청남도",
                                                        u"충청북도", u"전라남도", u"전라북도",   u"경상남도",
                                                        u"경상북도", u"제주도",   u"울릉도독도", u""};

std::atomic<CWeather*> g_instance{nullptr};
std::mutex g_instanceLock;

std::u16string Wide(const char* text) {
    // A null text converts as empty.
    return Cp949ToUtf16(text ? text : "");
}

} // namespace

// Same double-checked creation as the traffic store, without a provider registration.
CWeather* CWeather::instance() {
    CWeather* p = g_instance.load(std::memory_order_acquire);
    if (p) return p;
    std::lock_guard<std::mutex> lock(g_instanceLock);
    p = g_instance.load(std::memory_order_relaxed);
    if (!p) {
        p = new CWeather();
        g_instance.store(p, std::memory_order_release);
    }
    return p;
}

void CWeather::destruct() {
    std::lock_guard<std::mutex> lock(g_instanceLock);
    delete g_instance.exchange(nullptr);
}

// The first packet's gap is counted from construction, so it clears data only if the store stayed
// idle past the limits.
CWeather::CWeather() : m_lastPacket(CurrentTimeValue()) {}

// Table layout: a count byte, then count texts, each a length byte and that many bytes. A short
// entry ends the list and keeps the texts read before it; an unreadable file leaves the list
// empty.
void CWeather::LoadTexts(const CString& path, std::vector<std::string>& texts) {
    texts.clear();
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(path, bytes, kMaxTableBytes)) return;
    FileFields f(bytes);
    std::uint8_t count = 0;
    if (!f.U8(count)) return;
    for (int i = 0; i < count; ++i) {
        std::uint8_t length = 0;
        std::string text;
        if (!f.U8(length) || !f.Bytes(length, text)) break;
        // Going through c_str() cuts a text at its first zero byte.
        texts.push_back(text.c_str());
    }
}

// Layout, little-endian: a group count, one cumulative end per group, then n region codes in
// listing order, n record codes in strictly ascending order and n length-prefixed names, n being
// the last end. E.g. ends {3, 5}: group 0 lists entries 0-2, group 1 entries 3-4.
bool CWeather::LoadRegionTable(const CString& path, RegionTable& table) {
    table = RegionTable{};
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(path, bytes, kMaxTableBytes)) return false;
    FileFields f(bytes);
    std::uint16_t groups = 0;
    // Each end takes 2 bytes, so this bound makes every U16 read of the loop below succeed
    // unchecked.
    if (!f.U16(groups) || groups > f.Left() / 2) return false;
    std::uint16_t previous = 0;
    for (int g = 0; g < groups; ++g) {
        std::uint16_t end = 0;
        f.U16(end);
        // Ends may repeat, for an empty group, but never fall.
        if (end < previous) return false;
        table.groupEnds.push_back(end);
        previous = end;
    }
    const std::size_t n = groups ? table.groupEnds.back() : 0;
    // Each region takes two codes and a name length at least.
    if (n > f.Left() / 5) return false;
    table.list.resize(n);
    table.records.resize(n);
    for (auto& code : table.list) f.U16(code);
    for (std::size_t i = 0; i < n; ++i) {
        f.U16(table.records[i]);
        // Strict ascent lets IndexIn bisect with lower_bound; a duplicate code fails the whole
        // table.
        if (i > 0 && table.records[i] <= table.records[i - 1]) return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t length = 0;
        std::string name;
        if (!f.U8(length) || !f.Bytes(length, name)) return false;
        // Names also pass through c_str() and end at a zero byte.
        table.names.push_back(name.c_str());
    }
    return true;
}

void CWeather::openFile(const CString& folder) {
    bool tablesMissing = false;
    {
        // Packets and reports take the same lock, so they do not see tables half loaded.
        std::lock_guard<std::mutex> lock(m_lock);
        tablesMissing = !LoadTables(folder);
    }
    // The notice waits for its answer: the store's lock is not held meanwhile.
    if (tablesMissing) StoreNotice(u"기상파일 열기 실패4");
}

bool CWeather::LoadTables(const CString& folder) {
    // Cleared first; a failure below leaves it 0, so the queries refuse until a later load
    // succeeds.
    m_loaded.store(0);
    // A text table that fails leaves its list empty without failing the load; its codes then give
    // empty text.
    for (int t = 0; t < 3; ++t) LoadTexts(folder + kTextTables[t], m_texts[t]);
    m_current.clear();
    m_short.clear();
    m_weekly.clear();
    for (int t = 0; t < 3; ++t) {
        if (!LoadRegionTable(folder + kRegionTables[t], m_regions[t])) {
            // One bad table discards all three, since each record set must line up with its table.
            for (RegionTable& r : m_regions) r = RegionTable{};
            return false;
        }
    }
    const RegionTable& cur = m_regions[0];
    const RegionTable& sht = m_regions[1];
    const RegionTable& wk = m_regions[2];
    m_current.resize(cur.records.size());
    for (std::size_t i = 0; i < cur.records.size(); ++i) {
        m_current[i].region = cur.records[i];
        // The name points into m_regions, so it stays valid until the tables are loaded again.
        m_current[i].name = cur.names[i].c_str();
    }
    m_short.resize(sht.records.size());
    for (std::size_t i = 0; i < sht.records.size(); ++i) {
        m_short[i].region = sht.records[i];
        m_short[i].name = sht.names[i].c_str();
    }
    m_weekly.resize(wk.records.size());
    for (std::size_t i = 0; i < wk.records.size(); ++i) {
        m_weekly[i].region = wk.records[i];
        m_weekly[i].name = wk.names[i].c_str();
    }
    // The save file merges into records already sized to the tables, before loaded is set.
    LoadSaveFile();
    m_loaded.store(1);
    return true;
}

void CWeather::LoadSaveFile() {
    std::vector<unsigned char> bytes;
    std::uint32_t age = 0;
    // Three 4-byte counts plus 9, 15 and 7 bytes per record; e.g. 100, 50 and 40 records allow 12
    // + 900 + 750 + 280 = 1942 bytes.
    const std::size_t max = 12 + 9 * m_current.size() + 15 * m_short.size() + 7 * m_weekly.size();
    if (!ReadFreshSaveFile(kSaveFile, kFreshMinutes, max, bytes, &age)) return;
    FileFields f(bytes);
    std::uint32_t count = 0;
    // The blocks carry no region code: they fit only the tables they were written with.
    if (!f.U32(count) || count != m_current.size() || f.Left() < 9u * count) return;
    // Parsed into copies: the store changes only when all three blocks match, after the last one
    // is read. Each count check also confirms its block is whole, so the field reads need no
    // checks.
    std::vector<WeatherCurrent> cur = m_current;
    for (WeatherCurrent& r : cur) {
        std::uint16_t t = 0;
        f.U16(r.time);
        f.U8(r.code);
        f.U16(t);
        r.temperature = static_cast<std::int16_t>(t);
        f.U16(r.precipitationA);
        f.U16(r.precipitationB);
        // A save file 30 minutes old or more keeps time and code but marks the temperature not
        // received.
        if (age >= kCurrentMinutes) r.temperature = 0x7FFF;
    }
    if (!f.U32(count) || count != m_short.size() || f.Left() < 15u * count) return;
    std::vector<WeatherShort> sht = m_short;
    for (WeatherShort& r : sht)
        for (auto& b : r.fields) f.U8(b);
    if (!f.U32(count) || count != m_weekly.size() || f.Left() < 7u * count) return;
    std::vector<WeatherWeek> wk = m_weekly;
    for (WeatherWeek& r : wk) {
        for (auto& c : r.codes) f.U8(c);
        std::uint8_t lo = 0, hi = 0;
        f.U8(lo);
        f.U8(hi);
        // Temperatures are signed bytes, stored raw.
        r.lowest = static_cast<std::int8_t>(lo);
        r.highest = static_cast<std::int8_t>(hi);
    }
    m_current = std::move(cur);
    m_short = std::move(sht);
    m_weekly = std::move(wk);
}

std::vector<unsigned char> CWeather::SaveFileBytes() {
    // Checked before locking; the layout below is the one LoadSaveFile reads back.
    if (!IsLoaded()) return {};
    std::vector<unsigned char> out;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        PutU32(out, static_cast<std::uint32_t>(m_current.size()));
        for (const WeatherCurrent& r : m_current) {
            PutU16(out, r.time);
            out.push_back(r.code);
            PutU16(out, static_cast<std::uint16_t>(r.temperature));
            PutU16(out, r.precipitationA);
            PutU16(out, r.precipitationB);
        }
        PutU32(out, static_cast<std::uint32_t>(m_short.size()));
        for (const WeatherShort& r : m_short) out.insert(out.end(), r.fields, r.fields + 15);
        PutU32(out, static_cast<std::uint32_t>(m_weekly.size()));
        for (const WeatherWeek& r : m_weekly) {
            out.insert(out.end(), r.codes, r.codes + 5);
            out.push_back(static_cast<std::uint8_t>(r.lowest));
            out.push_back(static_cast<std::uint8_t>(r.highest));
        }
    }
    return out;
}

int CWeather::close() {
    if (!IsLoaded()) return 0;
    // Bytes are taken while still loaded, since SaveFileBytes returns nothing otherwise; loaded is
    // cleared before the write.
    const std::vector<unsigned char> out = SaveFileBytes();
    m_loaded.store(0);
    return WriteSaveFile(kSaveFile, out) ? 1 : 0;
}

// Caller holds m_lock. Only the markers change: temperature to 0x7FFF, lowest temperature to 127
// (fields 3-5 are field 1 of days 1-3); other fields keep their values.
void CWeather::ResetLocked(int currentOnly) {
    for (WeatherCurrent& r : m_current) r.temperature = 0x7FFF;
    if (currentOnly) return;
    for (WeatherShort& r : m_short)
        for (int d = 1; d <= 3; ++d) r.fields[3 + d - 1] = 127;
    for (WeatherWeek& r : m_weekly) r.lowest = 127;
}

void CWeather::reset(int currentOnly) {
    std::lock_guard<std::mutex> lock(m_lock);
    ResetLocked(currentOnly);
}

int CWeather::IndexIn(const RegionTable& table, unsigned short region) const {
    // Records ascend, as checked at load: with records {10, 20, 30}, 20 gives 1, while 25 lands on
    // 30 and gives -1.
    auto it = std::lower_bound(table.records.begin(), table.records.end(), region);
    if (it == table.records.end() || *it != region) return -1;
    return static_cast<int>(it - table.records.begin());
}

int CWeather::getIndex(unsigned short region, unsigned char table) const {
    if (table == kCurrent) return IndexIn(m_regions[0], region);
    if (table == kShort) return IndexIn(m_regions[1], region);
    if (table == kWeekly) return IndexIn(m_regions[2], region);
    return -1;
}

int CWeather::setData(const unsigned char* payload, int length) {
    // Short and weekly packets read two entries at bytes 2 and 12, the second up to byte 20, hence
    // 22 bytes.
    if (!IsLoaded() || !payload || length < 22) return 0;
    std::lock_guard<std::mutex> lock(m_lock);
    // Gap since the previous packet; expiry runs before this packet is stored, so it clears only
    // older data.
    const std::uint32_t age = MinutesSince(m_lastPacket);
    if (age > kForecastMinutes)
        ResetLocked(0);
    else if (age > kCurrentMinutes)
        ResetLocked(1);
    // Stamped even when the packet is rejected below.
    m_lastPacket = CurrentTimeValue();
    switch ((payload[1] >> 4) & 0x07) {
    // Current weather: region, time, temperature and both precipitation words big-endian at bytes
    // 2, 4, 7, 9 and 11, code at byte 6.
    case 1: {
        const int i = IndexIn(m_regions[0], Be16(payload + 2));
        if (i < 0) return 0;
        WeatherCurrent& r = m_current[static_cast<std::size_t>(i)];
        r.time = Be16(payload + 4);
        r.code = payload[6];
        r.temperature = static_cast<std::int16_t>(Be16(payload + 7));
        r.precipitationA = Be16(payload + 9);
        r.precipitationB = Be16(payload + 11);
        return 1;
    }
    case 2:
        for (int entry = 0; entry < 2; ++entry) {
            const unsigned char* p = payload + (entry == 0 ? 2 : 12);
            const int i = IndexIn(m_regions[1], Be16(p));
            const int day = p[2];
            // A bad second entry returns 0 after the first was stored.
            if (i < 0 || day < 1 || day > 3) return 0;
            WeatherShort& r = m_short[static_cast<std::size_t>(i)];
            // The entry's five fields at p[3..7] go to their day's column: day 2 writes fields 1,
            // 4, 7, 10 and 13.
            for (int k = 0; k < 5; ++k) r.fields[3 * k + day - 1] = p[3 + k];
            // Byte 11, between the two entries, is the day getToday reports.
            m_today.store(payload[11]);
        }
        return 1;
    case 3:
        for (int entry = 0; entry < 2; ++entry) {
            const unsigned char* p = payload + (entry == 0 ? 2 : 12);
            const int i = IndexIn(m_regions[2], Be16(p));
            if (i < 0) return 0;
            WeatherWeek& r = m_weekly[static_cast<std::size_t>(i)];
            // Five day codes, then lowest and highest as signed bytes.
            std::copy(p + 2, p + 7, r.codes);
            r.lowest = static_cast<std::int8_t>(p[7]);
            r.highest = static_cast<std::int8_t>(p[8]);
        }
        return 1;
    default:
        return 0;
    }
}

int CWeather::getWeatherByRegionAndDay(unsigned short region, unsigned char day, WIM& weather) {
    if (!IsLoaded() || day > 8) return 0;
    // Defaults are reset, then the not-received markers zeroed, so the parts of the result for
    // other days read as 0.
    weather = WIM{};
    weather.current.temperature = 0;
    weather.current.precipitationA = 0;
    std::fill(std::begin(weather.shortForecast.fields), std::end(weather.shortForecast.fields), 0);
    std::fill(std::begin(weather.weekly.codes), std::end(weather.weekly.codes), 0);
    weather.weekly.lowest = 0;
    std::lock_guard<std::mutex> lock(m_lock);
    // Day 0 is current weather, 1-3 the short forecast, 4-8 the weekly one.
    if (day == 0) {
        const int i = IndexIn(m_regions[0], region);
        if (i < 0) return 0;
        weather.current = m_current[static_cast<std::size_t>(i)];
        // The record is copied even when the answer is 0.
        return weather.current.temperature != 0x7FFF ? 1 : 0;
    }
    if (day <= 3) {
        const int i = IndexIn(m_regions[1], region);
        if (i < 0) return 0;
        weather.shortForecast = m_short[static_cast<std::size_t>(i)];
        // Field 1 is the lowest temperature, 127 until received.
        return weather.shortForecast.Field(1, day) != 127 ? 1 : 0;
    }
    const int i = IndexIn(m_regions[2], region);
    if (i < 0) return 0;
    weather.weekly = m_weekly[static_cast<std::size_t>(i)];
    return weather.weekly.lowest != 127 ? 1 : 0;
}

int CWeather::getDateTime(unsigned short time, unsigned char* day, unsigned char* hour,
                          unsigned char* minute) {
    // Day bits 11-15, hour 6-10, minute 0-5: 0x7A0F gives day 15, hour 8, minute 15.
    const unsigned char d = static_cast<unsigned char>(time >> 11);
    const unsigned char h = static_cast<unsigned char>((time >> 6) & 0x1F);
    const unsigned char m = static_cast<unsigned char>(time & 0x3F);
    if (day) *day = d;
    if (hour) *hour = h;
    if (minute) *minute = m;
    // The outputs are written before the check.
    return h <= 24 && m <= 60 ? 1 : 0;
}

const char* CWeather::TextOf(const std::vector<std::string>& texts, unsigned char code) {
    // A code outside the table gives empty text.
    return code < texts.size() ? texts[code].c_str() : "";
}
const char* CWeather::getCurWeatherText(unsigned char code) const {
    return TextOf(m_texts[0], code);
}
const char* CWeather::getForeWeatherText(unsigned char code) const {
    return TextOf(m_texts[1], code);
}
const char* CWeather::getSpecialWeatherText(unsigned char code) const {
    return TextOf(m_texts[2], code);
}

int CWeather::getToday(unsigned char& day) const {
    const std::uint8_t t = m_today.load();
    // 255 counts as no day received.
    if (!IsLoaded() || t == 255) return 0;
    day = t;
    return 1;
}

int CWeather::getLocalInfo(int group, int day, CString* report) {
    // Range errors are shown to the user before returning 0; a missing report or an unloaded store
    // returns 0 silently.
    if (group < 0 || group >= kGroups) {
        StoreNotice(u"wrong local number!");
        return 0;
    }
    if (day < 0 || day > 8) {
        StoreNotice(u"day is not proper!");
        return 0;
    }
    if (!report || !IsLoaded()) return 0;
    static const char16_t* const kLabels[4] = {u"현재 ", u"오늘 ", u"내일 ", u"모레 "};
    CString label;
    // Days 0-3 use fixed labels; later days print day - 1, so day 4 prints 3.
    if (day <= 3)
        label = kLabels[day];
    else
        label.Format(u"%d일 후 ", day - 1);
    // Built in place: the report is asked for often, and each joined piece would be a copy.
    CString text(u"◎ ");
    text += kGroupNames[group];
    text += u" ";
    text += label;
    text += day == 0 ? u"기상" : u"기상예보";
    text += u" ◎\r\n";
    // Same table choice as getWeatherByRegionAndDay: 0 current, 1 short, 2 weekly.
    const int t = day == 0 ? 0 : (day <= 3 ? 1 : 2);
    std::lock_guard<std::mutex> lock(m_lock);
    const RegionTable& table = m_regions[t];
    // A group past the table's groups gives only the header line.
    if (static_cast<std::size_t>(group) < table.groupEnds.size()) {
        // A group's entries run from the previous group's end to its own: ends {3, 5} give group 1
        // the list entries 3 and 4.
        const std::size_t from = group == 0 ? 0 : table.groupEnds[static_cast<std::size_t>(group) - 1];
        const std::size_t to = table.groupEnds[static_cast<std::size_t>(group)];
        for (std::size_t at = from; at < to && at < table.list.size(); ++at) {
            // Bisects the record codes for each listed code; lines come out in list order, not
            // code order.
            const int i = IndexIn(table, table.list[at]);
            CString line;
            if (i < 0) {
                line = u" : 미수신\r\n"; // listed without a record: nothing can arrive for it
                text += line;
                continue;
            }
            const std::size_t r = static_cast<std::size_t>(i);
            const std::u16string name = Wide(table.names[r].c_str());
            if (day == 0) {
                const WeatherCurrent& c = m_current[r];
                if (c.temperature == 0x7FFF) {
                    line.Format(u"%s : 미수신\r\n", name.c_str());
                } else {
                    unsigned char d = 0, h = 0, m = 0;
                    getDateTime(c.time, &d, &h, &m);
                    const std::u16string what = Wide(getCurWeatherText(c.code));
                    // 0xFFFF means no precipitation part.
                    if (c.precipitationA == 0xFFFF) {
                        line.Format(u"%s : %d일 %d시 %d분 현재 %s : (%.1f℃) \r\n", name.c_str(), d, h, m,
                                    what.c_str(), c.temperature / 10.0);
                    } else {
                        // Bit 15 chooses snow in cm or rain in mm; the low 15 bits are tenths, so
                        // 0x8019 prints 2.5cm.
                        const bool snow = (c.precipitationA & 0x8000) != 0;
                        const char16_t* unit = snow ? u"cm" : u"mm";
                        line.Format(u"%s : %d일 %d시 %d분 현재 %s : (%.1f℃) %s(%.1f%s / %.1f%s)\r\n",
                                    name.c_str(), d, h, m, what.c_str(), c.temperature / 10.0,
                                    snow ? u"강설" : u"강우", (c.precipitationA & 0x7FFF) / 10.0, unit,
                                    (c.precipitationB & 0x7FFF) / 10.0, unit);
                    }
                }
            } else if (day <= 3) {
                const WeatherShort& s = m_short[r];
                // Temperatures are signed bytes: 0xFB prints -5.
                const int low = static_cast<std::int8_t>(s.Field(1, day));
                const int high = static_cast<std::int8_t>(s.Field(2, day));
                const std::uint8_t am = s.Field(3, day), pm = s.Field(4, day);
                const std::u16string what = Wide(getForeWeatherText(s.Field(0, day)));
                // Morning precipitation 0xFF leaves out the AM/PM part; otherwise bit 7 of each
                // chooses snow or rain and the low 7 bits are the percentage.
                if (low == 127)
                    line.Format(u"%s : 미수신\r\n", name.c_str());
                else if (am == 0xFF)
                    line.Format(u"%s : %s (%d℃ ∼ %d℃) \r\n", name.c_str(), what.c_str(), low, high);
                else
                    line.Format(u"%s : %s (%d℃ ∼ %d℃) (AM %s%d%%  PM %s%d%%)\r\n", name.c_str(), what.c_str(),
                                low, high, (am & 0x80) ? u"강설" : u"강우", am & 0x7F,
                                (pm & 0x80) ? u"강설" : u"강우", pm & 0x7F);
            } else {
                const WeatherWeek& w = m_weekly[r];
                // Weekly codes cover days 4-8, so day 4 reads codes[0].
                const std::uint8_t code = w.codes[day - 4];
                // 0xFF means no code and prints no text.
                const std::u16string what = code == 0xFF ? u"" : Wide(getForeWeatherText(code));
                if (w.lowest == 127)
                    line.Format(u"%s : 미수신\r\n", name.c_str());
                else
                    line.Format(u"%s : %s 최저%d℃ 최고%d℃ \r\n", name.c_str(), what.c_str(), w.lowest,
                                w.highest);
            }
            text += line;
        }
    }
    *report = text;
    return 1;
}
