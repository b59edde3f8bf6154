// The markers the search screens hand to the main view: the nearby facilities found, drawn on the
// map while the nearby search shows them, and that search's state. The view stays the screens'
// mediator (they hold a pointer to it) and hands the markers here.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "search/NaviMediator.h"

#include <cstddef>
#include <memory>
#include <vector>

class CMapWnd;
class NaviSymbolManager;

class CSearchMarkers {
public:
    // The nearby search's states: none, markers shown, markers to drop at the next drawing.
    static constexpr int kNone = 0, kShown = 1, kDropped = 2;

    CSearchMarkers() { m_items.reserve(20); }

    // Takes the item over (null is ignored).
    void Add(AroundFacilityItem* item);
    // Copies name, position and value into marker i when i is in range.
    void Set(int i, const AroundFacilityItem& item);
    void SetState(int state) { m_state = state; }
    int State() const { return m_state; }
    bool Shown() const { return m_state == kShown; }
    std::size_t Count() const { return m_items.size(); }

    // Draws the markers while they are shown, the last one (the chosen facility) as the selection
    // mark; in the dropped state the markers are deleted instead.
    void Draw(HDC dc, CMapWnd& map, NaviSymbolManager* symbols);

private:
    std::vector<std::unique_ptr<AroundFacilityItem>> m_items;
    int m_state = kNone;
};
