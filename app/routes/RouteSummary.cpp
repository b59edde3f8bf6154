/*
 * Builds the route summary. Build walks the path's link items in order and reads each link's
 * length, class and number through an IRouteLinkSource. It turns changes of road, highway
 * junctions and waypoints into entries between a start entry and a final goal entry. Metres pile
 * up in a running total, and Flush writes them out as a road entry, or adds them to the last entry
 * when its name is the same; m_prevName, m_prevIcon and m_prevNumber carry the current road from
 * link to link. Layout then cuts the finished entries into pages of five rows, and RowText formats
 * one entry's line.
 */
#include "app/routes/RouteSummary.h"

#include "base/TextTruncate.h"
#include "platform/base/Text.h"
#include "route/MRFormat.h"
#include "route/RoutePath.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Road class 1 is the one class with the 2000 m threshold. Icon 10 means no shield: Layout draws a
// road shield only for icons 0 and 1.
constexpr int kHighway = 1;
constexpr int kNoIcon = 10;

std::string ToCp949(const CString& text) {
    return Utf16ToCp949(std::u16string_view(text.GetString(), static_cast<std::size_t>(text.GetLength())));
}

CString FromCp949(const std::string& text) {
    return CString(Cp949ToUtf16(text).c_str());
}

// A summary name: at most 23 bytes and a terminator, cut between characters.
std::string SummaryName(const std::string& text) {
    return CutCp949(text, RouteSummaryEntry::kNameBytes - 1);
}

// Whether a junction name holds the mark after its first character (the code page 949 text, as
// the names are stored).
bool HasMarkAfterStart(const std::string& name, const char16_t* mark) {
    // Only the first occurrence counts, and it must not be at byte 0. So "JC" alone fails, and so
    // does "JC…JC", whose first match is at 0.
    const std::size_t at = name.find(ToCp949(mark));
    return at != std::string::npos && at > 0;
}

// A section must run longer than this before a change of road or a junction writes it out as its
// own entry. Shorter runs stay in the running total and join the next section.
int ThresholdOf(int roadClass) {
    return roadClass == kHighway ? 2000 : 1000;
}

// The metres the route drives on each of its items, from the items' remaining distances to the
// goal: the first and the last link count only from the start and up to the goal, so the
// sections add up to the route's length. Empty when the items carry no such distances (they must
// start at the route's length and never grow); whole links are counted then.
std::vector<int> DrivenLengths(CRoutePath& path) {
    const int count = path.ItemCount();
    const std::int64_t total = path.TotalLength();
    // Example: total 5000 and remainders 5000, 3200, 800 give driven lengths 1800, 2400 and 800.
    // These add up to 5000, because the last item counts down to 0.
    if (count == 0 || total <= 0 || path.Items()[0].remaining != total) return {};
    std::vector<int> driven(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::int64_t here = path.Items()[i].remaining;
        const std::int64_t next = i + 1 < count ? path.Items()[i + 1].remaining : 0;
        if (next > here) return {};
        driven[static_cast<std::size_t>(i)] = static_cast<int>(here - next);
    }
    return driven;
}

struct RoadName {
    short number;
    const char16_t* name;
};

// Expressways by route number, in lookup order.
constexpr RoadName kExpressways[] = {
    {1, u"경부"},          {15, u"서해안"},        {17, u"서천-공주"},     {25, u"호남"},
    {35, u"중부"},         {37, u"제2중부"},       {45, u"중부내륙"},      {55, u"중앙"},
    {65, u"동해"},         {10, u"남해"},          {12, u"88올림픽"},      {14, u"고창-담양"},
    {16, u"울산"},         {20, u"익산-포항"},     {22, u"김천-영천"},     {30, u"당진-상주"},
    {40, u"평택-음성"},    {50, u"영동"},          {100, u"서울외곽순환"}, {102, u"남해지선"},
    {104, u"남해제2지선"}, {110, u"제2경인"},      {120, u"경인"},         {130, u"인천국제공항"},
    {251, u"호남지선"},    {300, u"대전남부순환"}, {451, u"구마"},         {551, u"중앙지선"}};

} // namespace

CNetLinkSource::CNetLinkSource(const CString& dataFolder)
    : m_links(std::make_unique<CMRNetAccess>()), m_names(std::make_unique<CRoadNameTable>()) {
    m_links->Open(dataFolder.GetString());
    m_names->Load(dataFolder.GetString());
}

bool CNetLinkSource::ReadLink(int mapId, int linkId, SummaryLink& link) {
    std::uint8_t record[mrformat::kLinkSize];
    if (!m_links->GetLink(mapId, linkId, record)) return false;
    // Length is the word at byte 8, the number the word at byte 12, and the class bits 5 to 7 of
    // the word at byte 10. For example, 0x0060 gives (0x60>>5)&7 = 3, a national road.
    link.length = mrformat::U16(record + 8);
    link.roadClass = (mrformat::U16(record + 10) >> 5) & 7;
    link.roadNumber = mrformat::U16(record + 12);
    return true;
}

bool CNetLinkSource::OrdinaryRoadName(int mapId, int linkId, std::string& name) {
    // The buffer is one byte longer than the table's limit and zero-filled, so strnlen always
    // stops inside it.
    char buffer[CRoadNameTable::kNameSize + 1] = {};
    if (!m_names->IsOrdinaryRoad(mapId, linkId, buffer, CRoadNameTable::kNameSize)) return false;
    name.assign(buffer, strnlen(buffer, CRoadNameTable::kNameSize));
    return true;
}

bool CNetLinkSource::CrossName(int mapId, int linkId, bool atFirstNode, std::string& name) {
    char buffer[CMRNetAccess::kMaxCrossName + 1] = {};
    if (!m_links->GetCrossName(mapId, linkId, atFirstNode, buffer, sizeof buffer)) return false;
    name.assign(buffer, strnlen(buffer, sizeof buffer));
    return true;
}

CString CRouteSummary::RoadName(int roadClass, int number, int mapId, int linkId, IRouteLinkSource& source,
                                const RoadNumberName& roadNumberName, int& icon) {
    CString name;
    switch (roadClass) {
    case 1:
        name = roadNumberName ? roadNumberName(number) : CString();
        // Names shorter than 5 characters get the suffix, so "경부" becomes "경부고속도로". Numbers below
        // 100 take shield 0 and the rest shield 1.
        if (name.GetLength() < 5) name += u"고속도로";
        icon = number < 100 ? 0 : 1;
        break;
    case 2:
    case 6: {
        std::string road;
        name = source.OrdinaryRoadName(mapId, linkId, road) && !road.empty() ? FromCp949(road)
                                                                             : CString(u"일반도로");
        icon = kNoIcon;
        break;
    }
    case 3:
        if (number == 0) {
            name = u"국도";
            icon = kNoIcon;
        } else {
            // Example: number 7 gives "7번국도" with icon 2, and number 0 gives the plain class name
            // with no icon.
            name.Format(u"%ld번국도", static_cast<long>(number));
            icon = number < 100 ? 2 : 3;
        }
        break;
    case 4:
        if (number == 0) {
            name = u"지방도";
            icon = kNoIcon;
        } else {
            name.Format(u"%ld번지방도", static_cast<long>(number));
            icon = number < 100 ? 4 : 5;
        }
        break;
    case 5:
        name = u"일반도로";
        icon = kNoIcon;
        break;
    default:
        break; // 0 and 7: no name, the icon as it was
    }
    return name;
}

void CRouteSummary::Push(RouteSummaryEntry entry) {
    // Each name is cut the same way here, so Flush's comparison with the last entry's name matches
    // like with like.
    entry.name = SummaryName(entry.name);
    m_entries.push_back(std::move(entry));
}

void CRouteSummary::Flush(int distance) {
    const std::string name = SummaryName(m_prevName);
    // The last entry may be of any kind. When its name equals the current road's, the distance is
    // added to it instead of making a new row.
    if (!m_entries.empty() && m_entries.back().name == name) {
        m_entries.back().distance += distance;
        return;
    }
    RouteSummaryEntry road;
    road.kind = RouteSummaryEntry::kRoad;
    road.distance = distance;
    road.name = name;
    road.icon = m_prevIcon;
    road.roadNumber = m_prevNumber;
    Push(road);
}

void CRouteSummary::Build(CRoutePath& path, const CString& startName, const CString& goalName,
                          const std::vector<SummaryWaypoint>& waypoints, IRouteLinkSource& source,
                          const RoadNumberName& roadNumberName) {
    m_entries.clear();
    m_pageCount = 0;
    RouteSummaryEntry start;
    start.kind = RouteSummaryEntry::kStart;
    // The start entry carries -1 in every numeric field.
    start.distance = start.direction = start.waypoint = start.icon = start.roadNumber = -1;
    start.name = ToCp949(startName);
    Push(start);

    m_prevName.clear();
    m_prevIcon = kNoIcon;
    m_prevNumber = 0;
    bool firstRoad = true;
    int icon = kNoIcon;
    int accumulated = 0;
    // 0 means no pending junction, 1 a highway entry (guide codes 9-11) and 2 an exit (codes 3-5).
    // The state is set by a guide and cleared by the next junction name taken.
    int junctionState = 0;
    std::string lastJunction;
    bool leftHighway = false;
    std::size_t nextWaypoint = 0;

    const int count = path.ItemCount();
    const std::vector<int> driven = DrivenLengths(path);
    for (int i = 0; i < count; ++i) {
        const CPathLinkItem item = path.Items()[i];
        SummaryLink link;
        // An unreadable link counts as class 0, length 0. RoadName then gives an empty name and
        // leaves icon as it was, so the link changes nothing.
        if (!source.ReadLink(item.mapId, item.linkId, link)) link = SummaryLink{};
        const CString roadName =
            RoadName(link.roadClass, link.roadNumber, item.mapId, item.linkId, source, roadNumberName, icon);
        const std::string name = ToCp949(roadName);
        // What the route drives of this link.
        const int length = driven.empty() ? link.length : driven[static_cast<std::size_t>(i)];
        accumulated += length;

        // A change of road.
        if (leftHighway && !name.empty() && name != m_prevName) {
            m_prevName = name;
            m_prevIcon = icon;
            m_prevNumber = link.roadNumber;
            leftHighway = false;
        } else if (!name.empty()) {
            // While only the start entry exists, the first named link sets the current road, so it
            // is not counted as a change.
            if (m_entries.size() == 1 && firstRoad) {
                m_prevName = name;
                m_prevIcon = icon;
                m_prevNumber = link.roadNumber;
                firstRoad = false;
            }
            if (name != m_prevName) {
                const int before = accumulated - length;
                // The threshold is that of the new link's class. Example: 600 m on a side road
                // followed by a class-3 link gives 600 ≤ 1000, so no entry is made; the name
                // switches and the 600 m stay in the total.
                if (before > ThresholdOf(link.roadClass)) {
                    Flush(before);
                    accumulated = length;
                }
                m_prevName = name;
                m_prevIcon = icon;
                m_prevNumber = link.roadNumber;
            }
        }

        // Entering or leaving a highway, by the guide code of this link.
        if (junctionState == 0) {
            CRouteLinkKey guides[2];
            int index = i;
            // FindRouteItem is called only while no junction is pending. A guide code outside both
            // ranges keeps the state at 0.
            if (path.FindRouteItem(item.mapId, item.linkId, item.direction, guides, index, 1)) {
                const int code = guides[0].guideCode;
                junctionState = code >= 3 && code <= 5 ? 2 : code >= 9 && code <= 11 ? 1 : 0;
            }
        }

        // The junction at the link's end in the driving direction.
        std::string cross;
        const bool atFirstNode = item.direction != 0;
        // A junction name is taken when it differs from the last one taken (or a junction is
        // pending) and holds "JC" or "분기점" after its start. "IC" counts only while an entry or
        // exit is pending.
        if (source.CrossName(item.mapId, item.linkId, atFirstNode, cross) && !cross.empty() &&
            cross.size() <= static_cast<std::size_t>(CMRNetAccess::kMaxCrossName) &&
            (cross != lastJunction || junctionState != 0) &&
            ((junctionState != 0 && HasMarkAfterStart(cross, u"IC")) || HasMarkAfterStart(cross, u"JC") ||
             HasMarkAfterStart(cross, u"분기점"))) {
            if (accumulated > ThresholdOf(link.roadClass)) {
                Flush(accumulated);
                accumulated = 0;
            }
            RouteSummaryEntry junction;
            junction.kind = RouteSummaryEntry::kJunction;
            junction.distance = 0;
            junction.name = cross;
            junction.direction = junctionState;
            // 6 and 7 are the kRoadIcons indexes of "IC명칭" and "분기점".
            junction.icon = junctionState == 1 || junctionState == 2 ? 6 : 7;
            Push(junction);
            // leftHighway is set only on an exit met while on a highway link.
            if (junctionState == 2 && link.roadClass == kHighway) leftHighway = true;
            lastJunction = cross;
            junctionState = 0;
        }

        // Waypoints on this link, in order.
        while (nextWaypoint < waypoints.size() && waypoints[nextWaypoint].mapId == item.mapId &&
               waypoints[nextWaypoint].linkId == item.linkId) {
            Flush(accumulated);
            accumulated = 0;
            RouteSummaryEntry wp;
            wp.kind = RouteSummaryEntry::kWaypoint;
            wp.name = ToCp949(waypoints[nextWaypoint].name);
            wp.waypoint = static_cast<int>(nextWaypoint) + 1;
            Push(wp);
            ++nextWaypoint;
        }

        // On the last link, any total longer than that link is flushed whole. Example: 3000
        // accumulated with a 400 m link becomes a 3000 m road entry, and the goal gets 0.
        if (i == count - 1 && accumulated > length) {
            Flush(accumulated);
            accumulated = 0;
        }
    }

    RouteSummaryEntry goal;
    // The goal is stored as kRoad, but Layout takes the last entry as the goal and shows only its
    // name with the destination icon.
    goal.kind = RouteSummaryEntry::kRoad;
    goal.distance = accumulated;
    goal.name = ToCp949(goalName);
    Push(goal);
    const int entries = static_cast<int>(m_entries.size());
    // This is a ceiling division: 11 entries give 3 pages.
    m_pageCount = entries / kRowsPerPage + (entries % kRowsPerPage ? 1 : 0);
}

CString CRouteSummary::RowText(const RouteSummaryEntry& entry) {
    const CString name = FromCp949(entry.name);
    CString text;
    switch (entry.kind) {
    case RouteSummaryEntry::kJunction:
        text.Format(entry.direction == 1   ? u"=======>%s 진입"
                    : entry.direction == 2 ? u"=======>%s 출구"
                                           : u"=======>%s 경유",
                    name.GetString());
        break;
    case RouteSummaryEntry::kRoad:
        // Below 100 the distance is shown in metres, otherwise in kilometres with two decimals, so
        // 1234 shows as "1.23km".
        if (entry.distance < 100)
            text.Format(u"%s [%dm]", name.GetString(), entry.distance);
        else
            text.Format(u"%s [%3.2fkm]", name.GetString(), entry.distance * 0.001);
        break;
    default:
        text.Format(u"%s", name.GetString());
        break;
    }
    return text;
}

SummaryPage CRouteSummary::Layout(int page) const {
    SummaryPage out;
    if (page < 1 || page > m_pageCount) return out;
    const int total = static_cast<int>(m_entries.size());
    // Page 2 holds entries 5 to 9. Row r sits at kRowY[r], and 205 is the lowest y, so the
    // earliest entry is at the bottom.
    const int first = (page - 1) * kRowsPerPage;
    for (int r = 0; r < kRowsPerPage && first + r < total; ++r) {
        const int index = first + r;
        const RouteSummaryEntry& e = m_entries[static_cast<std::size_t>(index)];
        const int x = kRowX, y = kRowY[r];
        SummaryRow row;
        row.labelY = y + 6;
        const bool start = index == 0, goal = index == total - 1;
        if (start || goal || e.kind == RouteSummaryEntry::kWaypoint) {
            CString icon;
            if (start)
                icon = u"출발지";
            else if (goal)
                icon = u"목적지";
            else
                icon.Format(u"경유지%d", std::clamp(e.waypoint, 1, 5));
            row.icon = icon;
            row.iconX = x + 2;
            row.iconY = y + 2;
            row.text.Format(u"%s", FromCp949(e.name).GetString());
            row.labelX = row.iconX + 42;
        } else {
            row.text = RowText(e);
            if (e.kind == RouteSummaryEntry::kRoad && (e.icon == 0 || e.icon == 1)) {
                row.icon = kRoadIcons[e.icon];
                row.iconX = x + 2;
                row.iconY = y + 4;
                out.spots.push_back(SummaryIconSpot{row.iconX, row.iconY, e.icon, e.roadNumber});
                // The label starts past the shield, which is 21 wide for icon 0 and 29 wide for
                // icon 1, plus a 5 gap.
                row.labelX = x + (e.icon == 0 ? 21 : 29) + 5;
            } else {
                row.labelX = x + 5;
            }
        }
        out.rows.push_back(row);
    }
    // With rows laid out bottom first, "up" leads to later entries and "down" to earlier ones.
    out.upShown = page < m_pageCount;
    out.downShown = page > 1;
    return out;
}

const char16_t* ExpresswayName(short number) {
    // This is a linear search that returns the first match. A number not in the table gives an
    // empty string.
    for (const RoadName& road : kExpressways)
        if (road.number == number) return road.name;
    return u"";
}
