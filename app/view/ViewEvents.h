// What the main screen's status controls lead to: the kind of the status panel's information line
// (cycled by a tap and kept in the settings), the safe-driving alert being announced and the
// deletion of its point from guidance, moves by Dorva location code (the dialog's codes and point
// kind kept from one run to the next for the whole process), and the point another program hands
// over in its file. It works on the configuration, the route manager, the map window and the area
// lookup it is given; everything else it needs of the view comes through IEventsHost.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <cstdint>

class CAdminSearch;
class CMapWnd;
class CNaviConfig;
class CRouteManager;
class CWnd;
class NaviMainScreen;

// What the information line, the safe-zone deletion, the Dorva move and the hand-over ask of the
// view.
class IEventsHost {
public:
    virtual ~IEventsHost() = default;
    // The window the question and the dialogs open over, and the main screen (null before the
    // skinned user interface is up).
    virtual CWnd* EventsParent() = 0;
    virtual NaviMainScreen* EventsScreen() = 0;
    // The name of the screen opened last, which the menu's "이전" opens again.
    virtual CString EventsLastScreen() = 0;
    virtual void SetEventsLastScreen(const CString& name) = 0;
    // Guidance takes again the supplied guide points the user switched off.
    virtual void EventsGuideSwitchedOff() = 0;
    // The Dorva dialog left without a code: the map following the vehicle again ("현위치"), or the
    // main screen as it was.
    virtual void EventsFollowVehicle() = 0;
    virtual void EventsScreenBack() = 0;
    // The map held where it is while a moved-to point is placed (the automatic return to the car
    // stopped, the search screens' mediator state cleared), and let go again (the automatic return
    // counting anew).
    virtual void HoldMapForMove() = 0;
    virtual void ReleaseMapForMove() = 0;
    // The map no longer following the vehicle.
    virtual void StopEventsFollowing() = 0;
    // The map level now, and the level of the n-th level in use (-1 when fewer are in use).
    virtual int EventsMapLevel() = 0;
    virtual int EventsLevelStep(int step) = 0;
    // A point (map coordinates) taken as the selected point of that kind (-1 a plain point) with
    // its name, the map moved there at the level.
    virtual void UseEventsPoint(std::int32_t x, std::int32_t y, int kind, const CString& name, int level) = 0;
    // What the next map tap means after a point was shown as that dialog kind: picking the start,
    // the destination or a waypoint, otherwise the plain map move.
    virtual void PickAfterEventsPoint(int kind) = 0;
    // A point made the waypoint, or the start or destination with the route searched; false when
    // refused.
    virtual bool RouteToEventsPoint(std::int32_t x, std::int32_t y, int kind, const CString& name) = 0;
};

class CViewEvents {
public:
    CViewEvents(IEventsHost& host, CNaviConfig& config, CRouteManager& routes, CMapWnd& map,
                CAdminSearch& areas)
        : m_host(host), m_config(config), m_routes(routes), m_map(map), m_areas(areas) {}
    CViewEvents(const CViewEvents&) = delete;
    CViewEvents& operator=(const CViewEvents&) = delete;

    // ---- the information line ----
    // The next kind of the line (modes 1 to 5, then 1 again), its label held on the line over the
    // next two redraws, and the mode saved in the settings.
    void NextEventString();
    // The mode as the settings keep it, taken when the skinned user interface is set up.
    void TakeStoredMode();
    void SetMode(int mode) { m_mode = static_cast<std::int16_t>(mode); }
    int Mode() const { return m_mode; }

    // ---- the safe-driving section being announced ----
    // The alert kind the sign shows, 0 when none; set with every guided fix and read by the
    // deletion (any thread).
    void SetSafeZoneKind(int kind) { m_safeZoneKind = kind; }
    int SafeZoneKind() const { return m_safeZoneKind.load(); }
    // After the user's yes: the alert's point added to the switched-off guide points (saved), given
    // to guidance, and the sign stopped. Nothing without an alert.
    void DeleteSafeZoneSection();
    // "E%03d%02d%02d N%02d%02d%02d": longitude and latitude in degrees, minutes and seconds of
    // network coordinates, the name of a point given by its position.
    static CString PointNameText(std::int32_t netX, std::int32_t netY);

    // ---- moves by Dorva code ----
    // The Dorva dialog (its panel named again when reenter), until the code is shown on the map,
    // routed to, or the dialog left; a refused route point opens the dialog again.
    void MoveByDorvaCode(bool reenter);
    // The code texts the dialog starts with (kept for the process, taken back from a run that
    // ended with a code).
    static void GetDorvaCodeTexts(CString texts[3]);

    // ---- the hand-over file ----
    // The point another program left in the hand-over file, taken (the file deleted) and shown on
    // the map; always 1.
    int ReadHandoverFile();
    // The point taken from the hand-over file last ((-1, -1) before any).
    POINT HandoverPoint() const { return m_handoverPoint; }

private:
    IEventsHost& m_host;
    CNaviConfig& m_config;
    CRouteManager& m_routes;
    CMapWnd& m_map;
    CAdminSearch& m_areas;
    std::int16_t m_mode = 1;
    std::atomic<int> m_safeZoneKind{0};
    POINT m_handoverPoint{-1, -1};
};
