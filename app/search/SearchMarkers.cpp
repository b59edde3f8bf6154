// The search screens' markers on the map (see SearchMarkers.h).
#include "app/search/SearchMarkers.h"

#include "mapview/MapWnd.h"
#include "skinui/NaviSymbolManager.h"

#include <cstdint>

// Each item goes into a unique_ptr, so Draw's dropped state deletes every item added here.
void CSearchMarkers::Add(AroundFacilityItem* item) {
    if (item) m_items.emplace_back(item);
}

void CSearchMarkers::Set(int i, const AroundFacilityItem& item) {
    // Out-of-range indices change nothing: with three markers, i = 3 or -1 returns at once.
    if (i < 0 || i >= static_cast<int>(m_items.size())) return;
    AroundFacilityItem& marker = *m_items[static_cast<std::size_t>(i)];
    marker.name = item.name;
    marker.x = item.x;
    marker.y = item.y;
    marker.value = item.value;
}

void CSearchMarkers::Draw(HDC dc, CMapWnd& map, NaviSymbolManager* symbols) {
    // The state stays kDropped, so later draws find an empty list until the state is set again.
    if (m_state == kDropped) {
        m_items.clear();
        return;
    }
    // Without a symbol manager nothing is drawn.
    if (m_state != kShown || !symbols) return;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const AroundFacilityItem& item = *m_items[i];
        // Point-file x is 5/6 of the map's.
        std::int32_t x = static_cast<std::int32_t>(item.x * 1.2), y = item.y;
        // x and y are converted in place to screen coordinates; a point-file x of 1000 arrives
        // here as map x 1200.
        map.PointToScreen(x, y);
        // The last marker is the chosen facility.
        if (i + 1 == m_items.size())
            symbols->DrawSelectMark(dc, x, y);
        else
            symbols->DrawCachedSymbol(dc, item.value, x, y);
    }
}
