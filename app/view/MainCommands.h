// The main screen's command vocabulary: the control and menu names the screen builders give their
// controls, the key functions 1 to 17 of the hardware keys, and the searches "이전" returns to,
// each table searched in order, the first equal name (exact, case-sensitive) winning.
//
// The tables are written over the view type so that the program runs them on CMainView and a
// test can run the very same tables on a view that only records what it was asked; the view
// answers every operation named here.
#pragma once

#include "platform/base/CString.h"
#include "skinui/NaviCommand.h"

// Holds no state: every member is static, and View must supply each operation the tables call
// together with the kPick* constants they read.
template <class View> class CMainCommands {
public:
    // kQuestion and kNotice are the message kinds handed to CommandMessage; kYes is the answer
    // that 종료 waits for.
    static constexpr int kQuestion = 3000;
    static constexpr int kNotice = 3001;
    static constexpr int kYes = 4001;
    // Prompts of the zoom keys (their string-table ids).
    static constexpr int kZoomInPrompt = 32832;
    static constexpr int kZoomOutPrompt = 32834;
    // Key functions 1 to 17 are accepted; 17 alone leaves an open main-screen menu open.
    static constexpr int kFirstKeyFunction = 1;
    static constexpr int kLastKeyFunction = 17;
    static constexpr const char16_t* kPedestrianRefusal = u"보행자 모드에서는 설정 할 수 없습니다.";
    static constexpr const char16_t* kExitQuestion = u"벨코를 종료 하시겠습니까?";

    using Action = void (*)(View&, const NaviCommand&);
    using Step = void (*)(View&);

    // A name and what it does; a null action is a known name that does nothing.
    struct Entry {
        // Compared with cmd.target in Dispatch and with cmd.control among the waypoint
        // sub-entries.
        const char16_t* name;
        Action action;
    };
    struct KeyEntry {
        short function;
        Step action;
    };
    // Search actions take no command: the rerun needs only the view.
    struct SearchEntry {
        const char16_t* name;
        Step action;
    };

    // The command's name looked up in the dispatch table; false when nothing is called so.
    static bool Dispatch(View& v, const NaviCommand& cmd) {
        // A linear scan in table order; a later entry with an equal name would never be reached.
        for (const Entry& e : kCommands)
            if (cmd.target == e.name) {
                // A null action, such as that of 지도이동, still answers true, so the caller counts
                // the name as handled.
                if (e.action) e.action(v, cmd);
                return true;
            }
        return false;
    }

    // Key function 1 to 17; 1 to 16 close an open main-screen menu first. False for other values.
    static bool RunKey(View& v, short function) {
        // Values outside the range return false before the menu is touched.
        if (function < kFirstKeyFunction || function > kLastKeyFunction) return false;
        // The menu closes before the lookup, so it closes even for a function whose action then
        // does nothing, such as 16 without traffic data.
        if (function < kLastKeyFunction) v.CloseMainMenu();
        for (const KeyEntry& e : kKeys)
            if (e.function == function) {
                e.action(v);
                return true;
            }
        return false;
    }

    // The search or list of the last search name, run again in re-entry mode; false when the
    // name is none of them.
    static bool ReturnToLast(View& v) {
        // The names are compared exactly; each Adv variant reruns the same search as its plain
        // name.
        const CString name = v.GetLastSearchName();
        for (const SearchEntry& e : kLastSearches)
            if (name == e.name) {
                e.action(v);
                return true;
            }
        return false;
    }

private:
    // The text is passed as an argument to "%s", so a '%' in it is printed rather than read as a
    // format.
    static void PickWithText(View& v, int mode, const char16_t* text) {
        v.SetPointPickMode(mode);
        v.SetEventText(u"%s", text);
    }

    // A point that pedestrian mode cannot take: the notice, the pick mode left as it was.
    static bool RefusedOnFoot(View& v) {
        // Answers true after the notice, and the caller then leaves the pick mode as it was.
        if (!v.IsPedestrianMode()) return false;
        v.CommandMessage(kPedestrianRefusal, kNotice);
        return true;
    }

    // The sub-entries of the waypoint menu ("경유지설정"), by the command's control name.
    static constexpr Entry kWaypointEntries[] = {
        {u"경유지추가",
         [](View& v, const NaviCommand&) { PickWithText(v, View::kPickWaypoint, u"경유지를 추가하세요."); }},
        {u"이동",
         [](View& v, const NaviCommand& c) {
             // c.id is the waypoint's zero-based index: id 0 is remembered as the waypoint to move
             // and shown as 경유지(1).
             v.SetMovedWaypoint(c.id);
             v.SetPointPickMode(View::kPickMoveWaypoint);
             v.SetEventText(u"경유지(%d)를 이동합니다.", c.id + 1);
         }},
        {u"삭제",
         [](View& v, const NaviCommand& c) {
             // After a deletion the pick mode returns to moving and the whole map is redrawn.
             v.DeleteWaypoint(c.id);
             v.SetPointPickMode(View::kPickMove);
             v.RedrawWholeMap();
         }},
        {u"지점이동", [](View& v, const NaviCommand& c) { v.ShowWaypointOnMap(c.id); }},
        {u"설정취소",
         [](View& v, const NaviCommand&) { PickWithText(v, View::kPickMove, u"경유지 설정을 취소합니다."); }},
    };

    // The results of a multi-route search ("다중탐색"), by the command's id 1 to 9.
    static void ShowRouteResult(View& v, const NaviCommand& c) {
        // Ids 1 to 4 select that result, show the overview and restart the menu's idle count.
        v.SelectRouteResult(c.id);
        v.ShowRouteOverview();
        v.ResetMenuIdle();
    }
    static void ShowResultInfo(View& v, const NaviCommand&) { v.ShowRouteInfo(true, true, false); }
    static void AcceptChosenResult(View& v, const NaviCommand&) { v.AcceptRoute(3); }

    // The results of a multi-route search ("다중탐색"), by the command's id 1 to 9.
    static constexpr Action kMultiRoute[9] = {
        ShowRouteResult,
        ShowRouteResult,
        ShowRouteResult,
        ShowRouteResult,
        ShowResultInfo,
        AcceptChosenResult,
        ShowResultInfo,
        AcceptChosenResult,
        [](View& v, const NaviCommand&) {
            // Id 9 accepts with 0 and runs the multi-route search again; ids 5 and 7 show the
            // route information, and ids 6 and 8 accept with 3.
            v.AcceptRoute(0);
            v.SearchMultiRoute();
        },
    };

    static constexpr Entry kCommands[] = {
        {u"VelkoMenu",
         [](View& v, const NaviCommand&) {
             // Opening the menu ends a simulated drive in progress; otherwise it does nothing.
             if (v.IsSimulating()) v.StopSimulatedDrive();
         }},
        {u"UIRefresh0", [](View& v, const NaviCommand& c) { v.RefreshMainScreen(c.id); }},
        {u"출발지",
         [](View& v, const NaviCommand&) {
             // Only the start is refused on foot; 목적지 picks a goal on foot too, which OnMapPen
             // turns into the pedestrian target.
             if (!RefusedOnFoot(v)) PickWithText(v, View::kPickStart, u"출발지를 설정 하세요.");
         }},
        {u"목적지",
         [](View& v, const NaviCommand&) { PickWithText(v, View::kPickGoal, u"목적지를 설정 하세요."); }},
        {u"경유지설정",
         [](View& v, const NaviCommand& c) {
             // After the foot check the control name picks the sub-entry; an unknown control does
             // nothing, though Dispatch still counts the command as handled.
             if (RefusedOnFoot(v)) return;
             for (const Entry& e : kWaypointEntries)
                 if (c.control == e.name) {
                     e.action(v, c);
                     return;
                 }
         }},
        {u"지도이동", nullptr},
        {u"경로탐색",
         [](View& v, const NaviCommand&) {
             // 경로탐색 clears the accepted route before searching, while 탐색_초보 searches without
             // clearing it.
             v.ClearRouteAccepted();
             v.SearchRouteAndShow();
         }},
        {u"지점등록", [](View& v, const NaviCommand&) { v.RegisterMapCenter(); }},
        {u"탐색_초보", [](View& v, const NaviCommand&) { v.SearchRouteAndShow(); }},
        {u"SimulDlgOn", [](View& v, const NaviCommand&) { v.ShowSimulPlayer(true); }},
        {u"명칭검색", [](View& v, const NaviCommand&) { v.SearchName(false); }},
        {u"시설분류", [](View& v, const NaviCommand&) { v.SearchCategory(false); }},
        {u"주변검색", [](View& v, const NaviCommand&) { v.SearchAround(false); }},
        {u"주소검색", [](View& v, const NaviCommand&) { v.SearchAddress(false, true); }},
        {u"테마검색", [](View& v, const NaviCommand&) { v.SearchTheme(false); }},
        {u"경위도", [](View& v, const NaviCommand&) { v.MoveToLatLon(false); }},
        {u"도르바", [](View& v, const NaviCommand&) { v.MoveByDorvaCode(false); }},
        {u"종료",
         [](View& v, const NaviCommand&) {
             // Any answer other than kYes leaves everything as it was.
             if (v.CommandMessage(kExitQuestion, kQuestion) != kYes) return;
             // A drive in progress ends first; the exit runs once its loop has unwound.
             if (v.IsSimulating()) v.StopSimulatedDrive();
             // The exit is only requested here, after the drive has been stopped.
             v.RequestExit();
         }},
        {u"Gps",
         [](View& v, const NaviCommand& c) {
             // A non-zero id shows route point 3000, as key 1 does; id 0 shows the GPS sky view.
             if (c.id != 0)
                 v.ShowRoutePoint(3000);
             else
                 v.ShowGpsSkyView();
         }},
        {u"Compass", [](View& v, const NaviCommand&) { v.CycleViewMode(); }},
        {u"RouteResult", [](View& v, const NaviCommand&) { v.ShowRouteInfo(true, false, false); }},
        {u"Zarn", [](View& v, const NaviCommand&) { v.ShowTrafficSheet(1); }},
        {u"LevelBar", [](View& v, const NaviCommand& c) { v.ZoomStep(c.id, 0); }},
        {u"ExLevelBar", [](View& v, const NaviCommand& c) { v.SetLevelFromBar(c.id); }},
        {u"TASKBAR_SHOW", [](View& v, const NaviCommand&) { v.ShowTaskbar(true); }},
        {u"TASKBAR_HIDE", [](View& v, const NaviCommand&) { v.ShowTaskbar(false); }},
        {u"이전_초보", [](View& v, const NaviCommand&) { v.ReturnToLastSearch(); }},
        {u"이전", [](View& v, const NaviCommand&) { v.ReturnToLastSearch(); }},
        {u"ReRoute",
         [](View& v, const NaviCommand&) {
             // A manual reroute is refused when rerouting is not allowed, or when off-route
             // research is on in the settings and a research is already running.
             if (!v.IsRerouteAllowed()) return;
             if (v.GetSetting(SettingId::ResearchOffRoute) != 0 && v.IsResearchRunning()) return;
             v.StartManualReroute();
         }},
        {u"Guide", [](View& v, const NaviCommand&) { v.ResetGuideAnnouncements(); }},
        {u"EventString",
         [](View& v, const NaviCommand& c) {
             // Ids other than 1 do nothing.
             if (c.id == 1) v.NextEventString();
         }},
        {u"TrafficUpdateRoute", [](View& v, const NaviCommand&) { v.AcceptTrafficReroute(); }},
        {u"SafeZone", [](View& v, const NaviCommand&) { v.DeleteSafeZoneSection(); }},
        {u"최근목적지", [](View& v, const NaviCommand&) { v.ShowRecentDestinations(false, true); }},
        {u"안전운행관리", [](View& v, const NaviCommand&) { v.ManageSafeDrivePoints(0); }},
        {u"집으로", [](View& v, const NaviCommand&) { v.GoHome(true); }},
        {u"자주가는곳", [](View& v, const NaviCommand&) { v.GoFrequentPlace(true); }},
        {u"경로정보", [](View& v, const NaviCommand&) { v.ShowRouteInfo(true, false, true); }},
        {u"전체경로보기", [](View& v, const NaviCommand&) { v.StartGuidance(); }},
        {u"경로재설정", [](View& v, const NaviCommand&) { v.ResetRoute(); }},
        {u"경로저장", [](View& v, const NaviCommand&) { v.SaveRoute(true); }},
        {u"경로취소", [](View& v, const NaviCommand&) { v.CancelRoute(true, true); }},
        {u"목적지이동",
         [](View& v, const NaviCommand&) {
             // Showing the destination also starts the automatic return, as 출발지이동 does for the
             // start.
             v.ShowRoutePoint(3002);
             v.StartAutoReturn();
         }},
        {u"경유지관리", [](View& v, const NaviCommand&) { v.ManageWaypoints(true); }},
        {u"출발지이동",
         [](View& v, const NaviCommand&) {
             v.ShowRoutePoint(3001);
             v.StartAutoReturn();
         }},
        {u"모의주행", [](View& v, const NaviCommand&) { v.RunSimulatedDrive(true); }},
        {u"볼륨", [](View& v, const NaviCommand&) { v.ShowVolumeWindow(); }},
        {u"등록지점관리", [](View& v, const NaviCommand&) { v.ShowRegisteredPoints(false, true); }},
        {u"등록지점", [](View& v, const NaviCommand&) { v.ShowRegisteredPoints(false, true); }},
        {u"저장정보관리", [](View& v, const NaviCommand&) { v.OpenSavedRoute(); }},
        {u"저장경로", [](View& v, const NaviCommand&) { v.OpenSavedRoute(); }},
        {u"정보저장위치", [](View& v, const NaviCommand&) { v.ShowSaveLocationSettings(); }},
        {u"GPS정보보기", [](View& v, const NaviCommand&) { v.ShowGpsSkyView(); }},
        {u"버젼정보보기", [](View& v, const NaviCommand&) { v.ShowNotImplemented(); }},
        {u"ZARN", [](View& v, const NaviCommand&) { v.ShowTrafficSheet(1); }},
        {u"한국도로공사", [](View& v, const NaviCommand&) { v.DownloadTraffic(1); }},
        {u"안전운행구간", [](View& v, const NaviCommand&) { v.ShowSafeDriveSettings(); }},
        {u"시스템", [](View& v, const NaviCommand&) { v.ShowSystemSettings(0); }},
        {u"메뉴없음", [](View& v, const NaviCommand&) { v.ShowSystemSettings(3); }},
        {u"디스플레이", [](View& v, const NaviCommand&) { v.ShowDisplaySettings(); }},
        {u"안내-탐색", [](View& v, const NaviCommand&) { v.ShowRouteSearchSettings(); }},
        {u"다중탐색",
         [](View& v, const NaviCommand& c) {
             // Ids outside 1 to 9 do nothing; id n runs kMultiRoute[n - 1], so id 9 runs the last
             // entry.
             if (c.id >= 1 && c.id <= 9) kMultiRoute[c.id - 1](v, c);
         }},
        {u"고속모드", [](View& v, const NaviCommand&) { v.ShowHighwayPanel(); }},
        {u"보행자", [](View& v, const NaviCommand&) { v.LeavePedestrianMode(); }},
        {u"POIBAR", [](View& v, const NaviCommand& c) { v.OnPoiBarSelect(c.id); }},
        {u"버젼정보", [](View& v, const NaviCommand&) { v.ShowProgramInfo(); }},
        {u"사운드", [](View& v, const NaviCommand&) { v.ShowSoundSettings(0); }},
        {u"Mute", [](View& v, const NaviCommand&) { v.RunKeyFunction(17); }},
    };

    // Key functions. Keys are not menu taps: a refusal leaves the main screen as it is.
    static constexpr KeyEntry kKeys[] = {
        {1, [](View& v) { v.ShowRoutePoint(3000); }},
        {2, [](View& v) { v.AddSafeDrivePointHere(); }},
        {3,
         [](View& v) {
             // The rematch request is skipped in pedestrian mode.
             if (!v.IsPedestrianMode()) v.RequestMatcherRematch();
         }},
        {4, [](View& v) { v.GoHome(false); }},
        {5, [](View& v) { v.GoFrequentPlace(false); }},
        {6, [](View& v) { v.SearchName(false); }},
        {7, [](View& v) { v.SearchAddress(false, false); }},
        {8, [](View& v) { v.ShowRegisteredPoints(false, false); }},
        {9, [](View& v) { v.SearchRouteAndShowKeepMode(); }},
        {10, [](View& v) { v.ShowGpsSkyView(); }},
        {11,
         [](View& v) {
             // Waypoints cannot be managed from a key during a simulated drive or on foot; the key
             // then does nothing.
             if (!v.IsSimulating() && !v.IsPedestrianMode()) v.ManageWaypoints(false);
         }},
        {12, [](View& v) { v.CycleViewMode(); }},
        {13, [](View& v) { v.ZoomStep(1, kZoomInPrompt); }},
        {14, [](View& v) { v.ZoomStep(2, kZoomOutPrompt); }},
        {15,
         [](View& v) {
             // The guide's sound flags are synchronised before its announcements are reset.
             v.SyncGuideSoundFlags();
             v.ResetGuideAnnouncements();
         }},
        {16,
         [](View& v) {
             // Without traffic data available the key does nothing.
             if (v.IsTrafficAvailable()) v.ShowTrafficSheet(0);
         }},
        {17,
         [](View& v) {
             // Mute toggles only when a volume window exists.
             if (v.HasVolumeWindow()) v.ToggleMute();
         }},
    };

    // Each search name reruns its search with the re-entry argument true where the call takes one;
    // 안전운행관리 passes 1 instead and 경유지관리 passes false.
    static constexpr SearchEntry kLastSearches[] = {
        {u"NameSearch", [](View& v) { v.SearchName(true); }},
        {u"NameSearchAdv", [](View& v) { v.SearchName(true); }},
        {u"AddressSearch", [](View& v) { v.SearchAddress(true, true); }},
        {u"AddressSearchAdv", [](View& v) { v.SearchAddress(true, true); }},
        {u"ThemeSearch", [](View& v) { v.SearchTheme(true); }},
        {u"ThemeSearchAdv", [](View& v) { v.SearchTheme(true); }},
        {u"AroundSearch", [](View& v) { v.SearchAround(true); }},
        {u"AroundSearchAdv", [](View& v) { v.SearchAround(true); }},
        {u"POIInfo", [](View& v) { v.SearchPoiInfo(true); }},
        {u"POIInfoAdv", [](View& v) { v.SearchPoiInfo(true); }},
        {u"CateSearch", [](View& v) { v.SearchCategory(true); }},
        {u"최근목적지", [](View& v) { v.ShowRecentDestinations(true, true); }},
        {u"안전운행관리", [](View& v) { v.ManageSafeDrivePoints(1); }},
        {u"등록지점관리", [](View& v) { v.ShowRegisteredPoints(true, true); }},
        {u"경위도이동", [](View& v) { v.MoveToLatLon(true); }},
        {u"도르바이동", [](View& v) { v.MoveByDorvaCode(true); }},
        {u"경유지관리", [](View& v) { v.ManageWaypoints(false); }},
    };
};
