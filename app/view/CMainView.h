// The single view of the main window and the hub of the running program. It owns the map window
// (child id 111), the main-screen overlay "NaviMain" drawn over it, the route manager, the area
// lookup and the driving trail, and it turns pen events on the map into level changes, map moves
// and main-screen commands. The map window calls back into it before painting (the day and night
// check), while painting (the overlay phases) and on every pen event; those callbacks reach the
// view through the process-wide view pointer.
//
// Everything here runs on the user-interface thread.
#pragma once

#include "admin/AdminSearch.h"
#include "app/dialogs/ViewDialogs.h"
#include "app/drive/FixWork.h"
#include "app/drive/GpsClock.h"
#include "app/drive/GuideSafePoints.h"
#include "app/drive/PedestrianMode.h"
#include "app/drive/Reroute.h"
#include "app/drive/RouteWatch.h"
#include "app/drive/SimulatedDrive.h"
#include "app/drive/VehicleMatcher.h"
#include "app/gps/GpsLog.h"
#include "app/gps/ViewGps.h"
#include "app/points/ViewPoints.h"
#include "app/routes/MultiRoute.h"
#include "app/routes/RoutePlanning.h"
#include "app/routes/ViewRoutes.h"
#include "app/search/SearchMarkers.h"
#include "app/search/ViewSearches.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/MapDocState.h"
#include "app/traffic/ViewTraffic.h"
#include "app/view/MapMarkIcon.h"
#include "app/view/ScreenStatus.h"
#include "app/view/ViewOverlay.h"
#include "app/view/ViewEvents.h"
#include "config/SettingTable.h"
#include "mapview/MapWnd.h"
#include "platform/base/CString.h"
#include "platform/threads/Threads.h"
#include "platform/window/Afx.h"
#include "position/GpsReceiver.h"
#include "position/GuideInfo.h"
#include "position/MatchResult.h"
#include "position/PositionShell.h"
#include "route/RouteManager.h"
#include "search/NaviMediator.h"
#include "search/SearchRecords.h"
#include "skinui/NaviCommand.h"
#include "skinui/NaviListener.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class CHighwayMode;
class CPosRecord;
class CHighwayPanel;
class NaviHighwayBar;
class CGuideManager;
class CLocusRecorder;
class IHighwayView;
class IKeyView;
class CViewKeys;
class CLockSet;
class CPositionWorkers;
class CSearchManager;
class CUiWorkQueue;
class CViewPositionShell;
class CViewThreads;
class CGpsInfoDlg;
class CLogPanelWnd;
class CNaviCommonDlg;
class CNaviConfig;
class NaviControl;
class NaviMainScreen;
class NaviMessageBox;

// The view's guidance manager is made by its first loading; the deleter lives with it.
struct CGuideManagerDeleter {
    void operator()(CGuideManager* guide) const;
};

class CMainView : public CView,
                  public IFrameView,
                  public NaviListener,
                  public NaviMediator,
                  private ISearchHost,
                  private IDriveHost,
                  private IPointsHost,
                  private ITrafficHost,
                  private IRoutesHost,
                  private IRerouteHost,
                  private IPlanningHost,
                  private IOverlayHost,
                  private IMultiRouteHost,
                  private IDialogsHost,
                  private IEventsHost,
                  private IRouteWatchHost,
                  private IFixHost,
                  private IPedestrianHost,
                  private IGpsHost {
    DECLARE_DYNCREATE(CMainView)
public:
    static constexpr int kMapWindowId = 111;
    static constexpr int kMaxLevel = 15;
    // Point-pick modes: the string-table id of the prompt of what the next map tap means.
    static constexpr int kPickZoomIn = 32823;
    static constexpr int kPickZoomOut = 32824;
    static constexpr int kPickMove = 32825;
    static constexpr int kPickStart = 32827;
    static constexpr int kPickWaypoint = 32828;
    static constexpr int kPickGoal = 32829;
    static constexpr int kPickMoveWaypoint = 61205;
    // A pen stroke longer than this (pixels, along x or y) is a swipe, not a tap.
    static constexpr int kSwipePixels = 50;
    static constexpr int kAutoReturnStopped = -100;
    // Overlay colours and the car's images and direction indices (view/ViewOverlay.h).
    static constexpr COLORREF kGoalLineColour = CViewOverlay::kGoalLineColour;
    static constexpr COLORREF kWalkLineColour = CViewOverlay::kWalkLineColour;
    static constexpr int kCarImageHeadingUp = CViewOverlay::kCarImageHeadingUp;
    static constexpr int kCarImageBird = CViewOverlay::kCarImageBird;
    static constexpr int kNoDirection = CViewOverlay::kNoDirection;
    static constexpr int kBirdDirection = CViewOverlay::kBirdDirection;
    // The optional layers: nearby facilities by category 0-9, points of interest 0-6 (setting 3)
    // and the traffic-broadcast layers.
    static const char16_t* const kFacilityLayers[10];
    static const char16_t* const kPoiLayers[7];
    static const char16_t* const kTrafficLayers[4];

    CMainView();
    ~CMainView() override;

    // The view of the running program (null before construction and after destruction).
    static CMainView* Get();

    // ---- window and set-up ----
    void OnInitialUpdate() override;
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    // Creates the objects the view owns besides the map: the driving trail, the main screen with
    // its skin (folder "res" of the program folder) and its controls, the skinned message box and
    // the common dialog on the main screen's builder. Tearing down deletes them; twice is
    // harmless.
    void SetUpSkinnedUi();
    void TearDownSkinnedUi();
    // Whether the skin archive opened whole: without it the screens have no buttons to use.
    bool IsSkinReady() const { return m_skinReady; }
    // The document's drawing configuration and positions (the view reads them, and writes the
    // positions back); set from the document in OnInitialUpdate, or directly by a host.
    void SetDocState(CMapDocState* doc) { m_doc = doc; }
    CMapDocState* GetDocState() const { return m_doc; }
    // Opens the base-map layers of "para.bin" with their borders, then the nearby-facility,
    // point-of-interest and traffic layers. False (string 129 with the layer's name shown) when
    // a base-map layer cannot be opened.
    bool OpenMapLayers();
    // Gives the map window the symbol manager, colours and night hours, the level bars the level
    // table, and installs the map window's callbacks.
    void SetUpMapWindow();
    // The document's map level and vehicle taken into the view, the map shown at the document's
    // position and level, following the vehicle when the map stands on it.
    void OpenMapAtDocument();
    // Makes the GPS reader's services, in order: the work queue on the view's window, the
    // position shell, the position loops, the thread table on their stop signal; and the route
    // lock set. Later calls do nothing.
    void CreatePositionServices();
    // Starts the seven workers (after the first loading); nothing before CreatePositionServices.
    void StartThreads();
    bool ThreadsStarted() const;
    // The orderly stop of what the view runs: the workers stopped and joined, then the reader's
    // shutdown (trail saved, ports closed, route manager released). The first call does the
    // work, later calls nothing.
    void ShutdownDevices() override;
    bool IsShutDown() const { return m_shutDown; }
    void SaveTrail();
    // Whether the last trail save failed (a full or locked storage): the frame says so on closing.
    bool TrailSaveFailed() const override { return m_trailSaveFailed; }
    // ---- the first loading's data steps ----
    // The route manager on the data folder's route data, then the data set's header. False, after
    // the header's message (stop icon), when the data set cannot be used.
    bool OpenRouteData(const CString& dataFolder);
    // The administrative-area tables of the folder "SearchDB"; on failure the folder is shown
    // and false returned (the start goes on).
    bool OpenAreaTable(const CString& dataFolder);
    // The guidance manager made and its data loaded (a failure is not fatal; the code returned).
    // Guidance whose voice files cannot be used runs without spoken prompts and says so.
    int LoadGuidanceData(const CString& dataFolder);
    // The route the user was on (the route table), taken into guidance; false when none.
    bool RestoreLastRoute();
    // The safe-driving and speed-warning options of the settings given to guidance.
    void ApplyGuidanceOptions();
    // The driving trail of the last run; false (an empty trail) when none can be read.
    bool LoadTrail();
    CGuideManager* GetGuideManager() const { return m_guide.get(); }
    int GetRouteDisplayState() const { return m_routeDisplayState; }
    DWORD GetHighwayBarStart() const { return m_highwayBarStart; }
    CLockSet* GetLockSet() const { return m_lockSet.get(); }
    CPositionWorkers* GetPositionWorkers() const { return m_workers.get(); }
    // What the GPS workers call of the view (null before CreatePositionServices).
    IPositionShell* GetPositionShell() const;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- hardware keys ----
    // The application buttons are held while the view is active and setting 34 is on: taken as
    // hot keys of the view's window (or through GAPI input) with the process's key codes.
    void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    void RegisterKeys();
    void ReleaseKeys();
    CViewKeys& GetKeys() { return *m_keys; }
    // Key function 1 to 17 (the hardware keys and "Mute"); other values do nothing.
    void RunKeyFunction(short function);
    int GetLastKeyFunction() const { return m_lastKeyFunction; }
    // Heading up while a key scroll starts: the map centred on the middle of the client area,
    // without the centre offset, turned to the heading.
    void FaceHeadingUp();
    // The map window's centre becomes the document's map position.
    void StoreMapCentre();

    // ---- highway panel ----
    // Shows the panel (its window made on first use) with the alert from the guidance record.
    void ShowHighwayPanel();
    // Whether the panel is to be shown; true whenever it sets the panel's shown flag.
    bool IsHighwayAlert();
    // On each fix (the route monitor posts it here): the panel filled or hidden, the turn and
    // speed zoom. Without an argument the view's last fix.
    void UpdateHighwayPanel(const GpsPosRecord& fix);
    void UpdateHighwayPanel() { UpdateHighwayPanel(m_fix); }
    CHighwayPanel* GetHighwayPanel() const { return m_highwayPanel.get(); }
    CHighwayMode* GetHighwayMode() const { return m_highwayMode.get(); }
    // The guidance record the panel is decided from, and the guidance states; set by the per-fix
    // work.
    const CGuideInfo& GetGuideInfo() const { return m_guideInfo; }
    void SetGuideInfo(const CGuideInfo& info) { m_guideInfo = info; }
    // The guidance's off-route count as the status line reads it (below 0 while re-searching).
    void SetOffRouteCount(int count) { m_offRouteCount = count; }
    // A re-search for the traffic information runs (its message replaces the top bar). The
    // re-route worker sets it while it plans for the traffic; read on the user-interface thread.
    void SetTrafficReroutePending(bool on) { m_trafficReroutePending = on; }
    bool IsTrafficReroutePending() const { return m_trafficReroutePending.load(); }
    void SetGuiding(bool on) { m_guiding = on; }
    bool IsGuiding() const { return m_guiding; }
    bool IsSimulating() const { return m_simDrive.IsSimulating(); }
    void SetFixQuality(int quality) { m_fixQuality = quality; }
    int GetFixQuality() const { return m_fixValid ? m_fixQuality : 0; }

    // ---- colour schemes ----
    int ApplyDayNightColors();
    int UpdateDayNightColors();
    void ApplyColorScheme(const CString& fileName);
    bool IsNightScheme() const { return m_nightScheme; }
    int GetDisplayColorCount();

    // ---- map level, view mode, moves ----
    void SetMapLevel(int level, bool keepView = false);
    void ApplyCurrentLevel() { SetMapLevel(m_mapLevel, false); }
    void CycleViewMode();
    void ApplyViewMode(int mode);
    float GetLevelScale(int level) const;
    void MoveMapTo(std::int32_t x, std::int32_t y, int heading);
    bool StepLevel(int step);
    bool SetLevelFromBar(int level);
    void ZoomIn() { StepLevel(1); }
    void ZoomOut() { StepLevel(2); }
    void OnMapPen(UINT message, int x, int y);
    // The level of the n-th level in use (the level bars' step), -1 when there are fewer.
    int StepToLevel(int n) const;
    int GetMapLevel() const { return m_mapLevel; }
    // The level becomes the view's and the document's, and is applied.
    void SetLevel(int level) { TakeLevel(level); }
    int GetViewMode() const { return m_viewMode; }

    // ---- following and countdowns ----
    void StartFollowing();
    void StopFollowing();
    bool IsFollowing() const override { return m_followVehicle; }
    // The follow flag as the workers read it (from any thread).
    bool IsFollowingShared() const { return m_followShared.load(); }
    // The follow flag alone, without telling the main screen.
    void SetFollowing(bool on) {
        m_followVehicle = on;
        m_followShared = on;
    }
    void StopAutoReturn() { m_autoReturn = kAutoReturnStopped; }
    void StartAutoReturn() { m_autoReturn = 0; }
    void RestartAutoReturn() {
        if (m_autoReturn >= 0) m_autoReturn = 0;
    }
    int GetAutoReturn() const { return m_autoReturn; }

    // ---- overlay and status line ----
    void DrawOverlay(CDC* dc, int phase);
    void RefreshOverlay(CDC* dc, int phase);
    void DrawPointSymbols(CDC* dc);
    void SetEventText(const char16_t* format, ...);
    const CString& GetEventText() const { return m_status.EventText(); }
    // The top bar's driving time left on the route of the guidance record (0 without the bar).
    std::uint32_t GuidedSecondsLeft();
    void SetGpsState(int state);
    void UpdateDisplayFlags();
    void RestoreMainScreen();
    // The status line's texts (view/ScreenStatus.h).
    static const char16_t* GetRoadNumberName(short number) { return CScreenStatus::RoadNumberName(number); }
    static CString RoadText(int kind, long number) { return CScreenStatus::RoadText(kind, number); }
    static CString SpeedAltitudeText(int speedTenths, int altitudeTenths) {
        return CScreenStatus::SpeedAltitudeText(speedTenths, altitudeTenths);
    }
    static CString LatLonText(std::int32_t netX, std::int32_t netY) {
        return CScreenStatus::LatLonText(netX, netY);
    }
    // The display page "환경설정-디스플레이" in the common dialog with its listener, then
    // ApplyDisplaySettings with the page's result (MainViewSettings.cpp).
    void ShowDisplaySettings();
    // What the display page changed: night hours (setting 11 bit 1, settings 9 and 10), the view
    // mode (setting 0), pedestrian mode (setting 2, against its value before the page); result 3
    // restores the main screen; the level applied again and the map redrawn.
    void ApplyDisplaySettings(int pedestrianBefore, int result);

    // ---- state read and set by the other parts of the shell ----
    NaviMainScreen* GetMainScreen() const { return m_mainScreen; }
    CMapWnd& GetMapWnd() { return m_mapWnd; }
    CRouteManager& GetRouteManager() { return m_routeManager; }
    CAdminSearch& GetAdminSearch() { return m_adminSearch; }
    CLocusRecorder* GetLocus() const { return m_locus.get(); }
    int GetPointPickMode() const { return m_pointPickMode; }
    // The district and neighbourhood of the point tapped last.
    const CString& GetPlaceName() const { return m_status.PlaceName(); }
    // What the next map tap means; the information line shows its prompt while it is active.
    void SetPointPickMode(int mode) { m_pointPickMode = mode; }
    // The prompt of a point-pick mode (its string-table text); null for the plain map move.
    static const char16_t* PickPromptText(int mode);
    void SetEventMode(int mode) { m_events.SetMode(mode); }
    void SetPedestrianMode(bool on) { m_pedestrian.SetOn(on); }
    bool IsPedestrianMode() const { return m_pedestrian.On(); }
    void SetMapReady(bool on) { m_mapReady = on; }
    // The vehicle in map coordinates and its heading (degrees; -1 unknown).
    void SetVehicle(std::int32_t x, std::int32_t y, int heading);
    // The car as the map draws it, in map coordinates (-1, -1 unknown).
    POINT GetDrawnCar() const { return POINT{m_carX, m_carY}; }
    void SetFix(const GpsPosRecord& fix, bool valid) {
        m_fix = fix;
        m_fixValid = valid;
    }
    // The road of the current link (road kind, road number, and the link, whose name the road
    // status line shows where the number names no road), for the road status line.
    void SetCurrentRoad(int kind, long number, int mapId = -1, int linkId = -1) {
        m_roadKind = kind;
        m_roadNumber = number;
        m_roadMapId = mapId;
        m_roadLinkId = linkId;
    }
    void SetLogging(bool on) { m_gpsLog.SetLogging(on); }
    void SetFacilityCategory(int category) { m_facilityCategory = category; }
    void SetTrafficDisplay(bool on) { m_trafficDisplay = on; }
    int GetHeadingIndex() const { return m_headingIndex; }
    // The heading sector (heading / 10, 0-35) the compass and the car image show.
    void SetHeadingIndex(int sector) { m_headingIndex = ((sector % 36) + 36) % 36; }
    int GetDirectionIndex() const { return m_directionIndex; }

    // ---- GPS dialogs (gps/ViewGps; the view's answers in MainViewGps.cpp) ----
    // Opens the GPS information window over the view, or closes it when it is open.
    void ShowGpsSkyView() { m_gps.ShowSkyView(); }
    // Makes the GPS reader close, reselect and reopen the receiver ports.
    void RequestGpsReconfigure();
    // The GPS information window (made on first use; open or not).
    CGpsInfoDlg& GpsDialog() { return m_gps.Dialog(); }
    bool IsGpsDialogOpen() const { return m_gps.IsOpen(); }
    void CloseGpsDialog() { m_gps.Close(); }

    // ---- commands from the main screen (MainViewCommands.cpp) ----
    void ProcessEvent(NaviCommand& cmd) override;
    // Runs again, in re-entry mode, the search or list the last search name names.
    void ReturnToLastSearch();
    const CString& GetLastSearchName() const { return m_lastSearchName; }
    void SetLastSearchName(const CString& name) { m_lastSearchName = name; }
    void ShowNotImplemented();
    void ResetGuideAnnouncements();
    // Commands carried out by the settings, volume, information and traffic screens.
    void ShowVolumeWindow() { m_dialogs.ShowVolumeWindow(); }
    void ShowProgramInfo() { m_dialogs.ShowProgramInfo(); }
    void ShowSaveLocationSettings();
    void ShowSafeDriveSettings();
    void ShowSystemSettings(int page);
    void ShowRouteSearchSettings();
    void ShowSoundSettings(int page);
    void ShowTrafficSheet(int fromMenu);
    void DownloadTraffic(int fromMenu);
    // What the command tables ask of the view besides the operations above.
    // A message box of the platform (3001 notice, 3000 question); the answer (4001 yes).
    int CommandMessage(const CString& text, int type);
    void ClearRouteAccepted() { m_planning.ClearRouteAccepted(); }
    // The waypoint a map tap in pick mode 61205 moves.
    void SetMovedWaypoint(int index) { m_planning.SetMovingWaypoint(index); }
    int GetMovedWaypoint() const { return m_planning.GetMovingWaypoint(); }
    // The map rendered again and repainted.
    void RedrawWholeMap();
    // "UIRefresh0": 1 and 2 repaint the map window at once without rendering it again; any
    // other id brings the overlay controls up to date in the map window.
    void RefreshMainScreen(int id);
    // The main screen asked to end the program (the tap that asked carries it out).
    void RequestExit();
    void ShowTaskbar(bool show);
    // A zoom step (1 up, 2 down) to the next used level, as the level bar's StepLevel; when the
    // level changed, the pending route result is dropped, the automatic zoom waits 15 fixes and
    // the prompt (32832 zoom in, 32834 zoom out, 0 none) becomes the event text. Other steps are
    // the level bar's. True when the level changed.
    bool ZoomStep(int step, int promptId);
    // Fixes the automatic zoom still waits after a zoom step.
    int GetZoomPromptCount() const;
    void SelectRouteResult(int id);
    void ResetMenuIdle();
    void CloseMainMenu();
    bool IsKeyFunctionRunning() const { return m_keyFunctionRunning; }
    // The voice's pedestrian sound from the view's pedestrian flag.
    void SyncGuideSoundFlags();
    // Traffic to show: the broadcast receiver is used (setting 32) or a download is still valid.
    bool IsTrafficAvailable() const;
    // The volume window (made with the skinned user interface).
    bool HasVolumeWindow() const { return m_dialogs.HasVolumeWindow(); }
    // Key function 17: the volume window's mute switched, the main screen told, the map repainted
    // at once.
    void ToggleMute();
    // The re-route button's condition: a route followed outside pedestrian mode, and either
    // guidance running or a re-search running.
    bool IsRerouteAllowed();
    // "ReRoute": the re-route worker started with the reason "경로를 이탈 하였습니다."; false
    // when it could not start.
    bool StartManualReroute();
    // The reason of the running re-route (empty when none); the worker empties it as it ends.
    CString GetRerouteMessage() const;
    void SetRerouteMessage(const CString& text);
    int GetSetting(SettingId id) const;

    // ---- route search, route result and vehicle follow (routes/RoutePlanning.h plans;
    // view/MainViewRoute.cpp holds the view's answers to it and the vehicle follow) ----
    void SearchRouteAndShow() { m_planning.SearchRouteAndShow(); }
    void SearchRouteAndShowKeepMode() { m_planning.SearchRouteAndShowKeepMode(); }
    void FollowVehicle();
    // mode: 15 car, 0xBB bus, 0xCC subway; non-zero when a route was found.
    int SearchRoute(bool withOptionPanel, signed char mode, bool keepEngineOption) {
        return m_planning.SearchRoute(withOptionPanel, mode, keepEngineOption);
    }
    bool RunRouteSearch(bool fromVehicle) { return m_planning.RunRouteSearch(fromVehicle); }
    // 3000 follow the vehicle, 3001 the start, 3002 the destination, 3003 the waypoints.
    void ShowRoutePoint(int which) { m_planning.ShowRoutePoint(which); }
    // kind 1 start, 2 destination, 4 destination without the tunnel question; false when refused.
    bool SetRoutePointByKind(int kind, const CString& name) {
        return m_planning.SetRoutePointByKind(kind, name);
    }
    void UseSelectedPoint(std::int32_t x, std::int32_t y, int kind, const CString& name, bool moveMap,
                          int level, int heading) {
        m_planning.UseSelectedPoint(x, y, kind, name, moveMap, level, heading);
    }
    void CancelRoute(bool ask, bool restoreScreen) { m_planning.CancelRoute(ask, restoreScreen); }
    void ResetRoute() { m_planning.ResetRoute(); }
    // 0 accept with the waypoint bar, 1 without moving the map, 2 reset for cancel, 3 a chosen
    // result of a multi-route search.
    void AcceptRoute(int how) { m_planning.AcceptRoute(how); }
    // roadKind of the point's road, pointKind 0 start, 1 destination, 2 waypoint.
    bool ConfirmPointOnTunnel(int roadKind, int pointKind) {
        return m_planning.ConfirmPointOnTunnel(roadKind, pointKind);
    }
    void ShowRouteOverview() { m_planning.ShowRouteOverview(); }
    bool AddWaypoint(std::int32_t x, std::int32_t y, const CString& name) {
        return m_planning.AddWaypoint(x, y, name);
    }
    void DeleteWaypoint(int index) { m_planning.DeleteWaypoint(index); }
    void ShowWaypointOnMap(int index) { m_planning.ShowWaypointOnMap(index); }
    int ResearchRouteAndShowInfo() { return m_planning.ResearchRouteAndShowInfo(); }
    void StartGuidance() { m_planning.StartGuidance(); }
    bool IsResearchRunning() const { return m_researchRunning.load(); }
    int GetRouteMode() const { return m_routeMode; }
    void SetRouteMode(int mode) { m_routeMode = static_cast<std::uint8_t>(mode); }
    bool IsRouteAccepted() const { return m_planning.IsRouteAccepted(); }
    // The user's own route operations (search, accept, loading a car route) take every entry of
    // the route lock set, retrying 10 ms tries for up to a second: the per-fix work holds entry 1
    // briefly at every fix. False when the set stayed busy (or does not exist). On the
    // user-interface thread; an operation inside another one shares the outer hold.
    bool LockRouteForUser() { return m_planning.LockRouteForUser(); }
    void UnlockRoute() { m_planning.UnlockRoute(); }
    // The point a search or a dialog handed over last (map coordinates); the route points of
    // SetRoutePointByKind are set there.
    void SetChosenPoint(std::int32_t x, std::int32_t y) { m_planning.SetChosenPoint(x, y); }
    POINT GetChosenPoint() const { return m_planning.GetChosenPoint(); }
    // The vehicle as the map matching delivers it (link ids, side of the link, network x, y); a
    // route search with a valid fix starts there.
    void SetMatchedVehicle(std::uint16_t mapId, std::uint16_t linkId, std::int8_t side, std::int32_t x,
                           std::int32_t y) {
        m_planning.SetMatchedVehicle(mapId, linkId, side, x, y);
    }
    // The waypoint a map tap moves in the waypoint-move mode (0-4; -1 none).
    void SetMovingWaypoint(int index) { m_planning.SetMovingWaypoint(index); }
    int GetMovingWaypoint() const { return m_planning.GetMovingWaypoint(); }
    // The traffic-broadcast reception level (0-3) the route search and the re-route worker read
    // when they run; 0 without a source. Safe from any thread.
    void SetReceptionLevelSource(std::function<int()> source) {
        m_planning.SetReceptionLevelSource(std::move(source));
    }
    int ReceptionLevel() const { return m_planning.ReceptionLevel(); }
    // Whether a route planned now is weighted by traffic: traffic wanted, and either the broadcast
    // received at level 2 or better or the downloaded traffic valid (any thread).
    bool RouteTrafficOn() const { return m_planning.RouteTrafficOn(); }
    bool IsUsingTraffic() const { return m_planning.IsUsingTraffic(); }
    int GetRouteOptionValue() const { return m_planning.GetRouteOptionValue(); }
    bool IsSearchRunning() const { return m_planning.IsSearchRunning(); }
    bool IsRouteChanged() const { return m_fixWork.IsRouteChanged(); }
    // The re-route worker marks its run (any thread).
    void SetResearchRunning(bool on) { m_researchRunning = on; }

    // ---- the five searches and the point-of-interest bar (search/ViewSearches.h runs them;
    // view/MainViewSearch.cpp holds the view's answers to them) ----
    void SearchName(bool reenter) { m_searches.SearchName(reenter); }
    void SearchAddress(bool reenter, bool restoreOnRefusal) {
        m_searches.SearchAddress(reenter, restoreOnRefusal);
    }
    void SearchCategory(bool reenter) { m_searches.SearchCategory(reenter); }
    void SearchTheme(bool reenter) { m_searches.SearchTheme(reenter); }
    void SearchAround(bool reenter) { m_searches.SearchAround(reenter); }
    // The nearby search's map preview of a facility (network position, level step).
    static void OnAroundPreview(std::int32_t x, std::int32_t y, int levelStep);
    void OnPoiBarSelect(int entry);
    void SearchPoiInfo(bool repeat) { m_searches.SearchPoiInfo(repeat); }
    using SearchRunners = CViewSearches::Runners;
    static SearchRunners& Runners() { return CViewSearches::TestRunners(); }
    // The result records the searches keep between launches ("이전" reopens them).
    _NAME_RESULT& GetNameResult() { return m_searches.NameResult(); }
    _ADDR_RESULT& GetAddrResult() { return m_searches.AddrResult(); }
    _CATE_RESULT& GetCateResult() { return m_searches.CateResult(); }
    _THEME_RESULT& GetThemeResult() { return m_searches.ThemeResult(); }
    _AROUND_RESULT& GetAroundResult() { return m_searches.AroundResult(); }
    _POI_RESULT_AUTO& GetPoiResult() { return m_searches.PoiResult(); }
    // The manager of the search whose screens are open (null between searches).
    CSearchManager* GetActiveSearch() const { return m_searches.ActiveSearch(); }
    // The map position of the last search result.
    const POINT& GetSearchPoint() const { return m_searchPoint; }
    int GetFacilityCategory() const { return m_facilityCategory; }

    // ---- per-fix work and pedestrian mode (MainViewFix.cpp) ----
    // Runs on the GPS reader thread after each fix.
    void OnGpsFix(const GpsPosRecord& fix);
    void EnterPedestrianMode() { m_pedestrian.Enter(); }
    void LeavePedestrianMode() { m_pedestrian.Leave(); }
    void UpdatePedestrianDistance() { m_pedestrian.UpdateDistance(); }
    void UpdateCenterOffset();
    // The GPS clock taken from the fix (drive/GpsClock) and the map's clock corrected by it.
    void SyncGpsClock(const GpsPosRecord& fix) { m_mapWnd.SetTimeCorrection(m_clock.Sync(fix)); }
    // The matching engines (drive/VehicleMatcher.h): made on first use over the program's
    // road-network reader (a test may hand in its own before the first fix); OpenMatchNetwork
    // opens both on the data folder.
    void SetMatchEngines(std::unique_ptr<CMapMatchBase> driving, std::unique_ptr<CMapMatchBase> pedestrian) {
        m_matcher.SetEngines(std::move(driving), std::move(pedestrian));
    }
    bool OpenMatchNetwork();
    // One-shot requests the next fix carries out on the GPS thread: a reset of the engine in use,
    // and the engine's re-match request (key function 3).
    void RequestMatcherReset() { m_matcher.RequestReset(); }
    // The receiver's link was reset: the match state goes (the vehicle record, the fix and the
    // new-match flags, the route start from the vehicle) and the engine in use is reset at the
    // next fix, so that the car is matched afresh once positions come again.
    void ClearMatchState();
    void RequestMatcherRematch() { m_matcher.RequestRematch(); }
    // The route changed: the map goes back to the vehicle at the next fix.
    void SetRouteChanged() { m_fixWork.SetRouteChanged(); }
    // The broadcast receiver wants the matched link's ids.
    void SetDarcMatch(bool on) { m_fixWork.SetDarcMatch(on); }
    // What the GPS reader's companions ask, from their own threads.
    bool IsGuidingShared() const { return m_fixWork.IsGuiding(); }
    void SetGuidingShared(bool on) { m_fixWork.SetGuiding(on); }
    bool TakeNewMatchedFix() { return m_fixWork.TakeNewMatchedFix(); }
    int GetFixCount() const { return m_fixWork.FixCount(); }
    int FixQualityOf(const GpsPosRecord& fix) { return m_matcher.FixQualityOf(fix); }
    int FixInterval() { return m_matcher.FixInterval(); }
    // The vehicle record of the last matched fix (GPS thread's copy, for the companions).
    bool GetMatchedVehicle(std::int32_t& mapX, std::int32_t& mapY, int& heading) const;
    // Set by the per-fix work's interface part: the destination was reached.
    bool IsArrived() const { return m_arrived; }
    void ClearArrival() { m_arrived = false; }
    // Guidance ended at the destination while the map followed the vehicle: the route was
    // cancelled that many times.
    int GetArrivalCancels() const { return m_arrivalCancels; }
    // The pedestrian target (map coordinates, -1 when none) and the GPS clock correction.
    POINT GetPedestrianTarget() const { return m_pedestrian.Target(); }
    bool IsGpsClockKnown() const { return m_clock.Known(); }
    std::int32_t GetGpsClockOffset() const { return m_clock.Offset(); }
    // The user paged the highway panel: the panel holds that page and is filled at once.
    void OnHighwayPaging();
    // The next highway facility of the guidance record handed to the top bar (none clears it).
    static void GiveNextFacilityToBar(NaviHighwayBar& bar, const CGuideInfo& info);
    // The guide point ahead as the safe-zone sign shows it (and the section deletion reads it);
    // the alert kind, 0 when no point is ahead.
    static int ShowSafeZoneAlert(class NaviSafeZoneMark& mark, const struct GuidePointNotice& notice,
                                 int roadClass);

    // ---- the simulated drive (drive/SimulatedDrive.h runs it; view/MainViewDrive.cpp holds the
    // view's answers to it) ----
    void RunSimulatedDrive(bool restoreOnRefusal) { m_simDrive.Run(restoreOnRefusal); }
    void StopSimulatedDrive() { m_simDrive.Stop(); }
    void ShowSimulPlayer(bool show) { m_simDrive.ShowPlayer(show); }
    // True while the drive's loop runs (the drive stops at its next turn once cleared).
    bool IsDriveLooping() const { return m_simDrive.IsLooping(); }
    // An exit asked for while the drive's loop runs (the exit menu, the frame closed): the drive
    // is stopped and the exit is posted once the loop has unwound, so the view is not destroyed
    // under it. False, doing nothing, when no drive runs.
    bool DeferExitDuringDrive() override { return m_simDrive.DeferExit(); }
    // The drive's player and its simulated car (null when no drive runs).
    class CSimulPlayerDlg* GetSimulPlayer() const {
        return m_simDrive.Player();
    }
    const struct MatchResult* GetSimulatedCar() const { return m_simDrive.Car(); }
    // The voice loop's turn (its own thread): plays what the last guidance step left for it,
    // a real drive's or the simulated one's.
    void PlayPendingVoice();

    // ---- route files, transit routes, waypoints (routes/ViewRoutes.h runs them;
    // view/MainViewRoutes.cpp holds the view's answers to them) and the re-route worker
    // (drive/Reroute.h; view/MainViewReroute.cpp holds the view's answers to it) ----
    bool SearchBusRoute(std::int32_t startX, std::int32_t startY, std::int32_t goalX, std::int32_t goalY) {
        return m_viewRoutes.SearchBusRoute(startX, startY, goalX, goalY);
    }
    bool SearchSubwayRoute(std::int32_t startX, std::int32_t startY, std::int32_t goalX, std::int32_t goalY) {
        return m_viewRoutes.SearchSubwayRoute(startX, startY, goalX, goalY);
    }
    void ShowRouteInfo(bool resultMode, bool acceptAfter, bool fromMenu) {
        m_viewRoutes.ShowRouteInfo(resultMode, acceptAfter, fromMenu);
    }
    void SaveRoute(bool restoreOnRefusal) { m_viewRoutes.SaveRoute(restoreOnRefusal); }
    void OpenSavedRoute() { m_viewRoutes.OpenSavedRoute(); }
    void SearchReverseRoute() { m_viewRoutes.SearchReverseRoute(); }
    // Several routes at once (routes/MultiRoute.h runs it).
    void SearchMultiRoute() { m_multiRoute.Search(); }
    void ManageWaypoints(bool restoreOnRefusal) { m_viewRoutes.ManageWaypoints(restoreOnRefusal); }
    // The one-shot re-route thread and its body. The thread started here re-plans for the traffic
    // information, with automatic re-search on or a traffic re-route pending; forTraffic marks such
    // a run while it holds the route (the status line says so) and the run ends the pending mark.
    void StartRerouteThread() { m_reroute.StartThread(); }
    void RerouteWorker(bool forTraffic = false) { m_reroute.Work(forTraffic); }
    // The re-route the watch starts for a car that left its route.
    void OffRouteRerouteWorker() { m_reroute.WorkOffRoute(); }
    // The traffic watch offers a re-search for the received traffic (automatic re-search off): the
    // mark "TrafficUpdateRoute" shows until it is taken, a re-route replaces the route or the
    // route is given up. Taking it (a tap on the mark) re-plans the route for the traffic.
    void OfferTrafficReroute() { m_reroute.Offer(); }
    bool IsTrafficRerouteOffered() const { return m_reroute.IsOffered(); }
    void AcceptTrafficReroute() { m_reroute.Accept(); }
    // The three entry points that no menu reaches: a bus route and a subway route to the
    // destination (outside simulation and pedestrian mode; the result shown when one came back),
    // and the car route's re-search with the option panel; each only while a search may start.
    void SearchBusRouteAndShow() { m_viewRoutes.SearchBusRouteAndShow(); }
    void SearchSubwayRouteAndShow() { m_viewRoutes.SearchSubwayRouteAndShow(); }
    void SearchRouteAgainWithOptions() { m_viewRoutes.SearchRouteAgainWithOptions(); }
    // What the re-route worker plans from (see RerouteStart); a start without a position plans
    // from the route's last start. Safe from any thread (the per-fix work keeps it).
    void SetRerouteStart(const RerouteStart& start) { m_reroute.SetStart(start); }
    // 1 while the re-route worker plans (the drawing reads it).
    bool IsRerouteActive() const { return m_reroute.IsActive(); }
    // Whether the one-shot re-route thread is still running (its work for the screen posted
    // once it is not).
    bool IsRerouteThreadRunning() const { return m_reroute.IsThreadRunning(); }
    // Whether the shown car route came from a saved file (the route information then offers no
    // new search).
    bool IsRouteOpenedFromFile() const { return m_viewRoutes.IsRouteOpenedFromFile(); }

    // ---- registered points, home, recent destinations, coordinates (points/ViewPoints.h keeps
    // them; view/MainViewPoints.cpp holds the view's answers to them) ----
    void ShowRegisteredPoints(bool reenter, bool restoreOnRefusal) {
        m_points.ShowRegisteredPoints(reenter, restoreOnRefusal);
    }
    void RegisterMapCenter() { m_points.RegisterMapCenter(); }
    void RegisterCurrentPoint(const POINT& pos) { m_points.RegisterCurrentPoint(pos); }
    void GoHome(bool restoreOnRefusal) { m_points.GoHome(restoreOnRefusal); }
    void GoFrequentPlace(bool restoreOnRefusal) { m_points.GoFrequentPlace(restoreOnRefusal); }
    void ShowRecentDestinations(bool reenter, bool restoreOnRefusal) {
        m_points.ShowRecentDestinations(reenter, restoreOnRefusal);
    }
    void AddRouteToRecentDestinations() { m_points.AddRouteToRecentDestinations(); }
    void MoveToLatLon(bool reenter) { m_points.MoveToLatLon(reenter); }
    void AddSafeDrivePointHere() { m_points.AddSafeDrivePointHere(); }
    void ManageSafeDrivePoints(int reenter) { m_points.ManageSafeDrivePoints(reenter); }
    // The name of a safe-driving point the user adds at a network position:
    // "E%03d%02d%02d N%02d%02d%02d", longitude and latitude in degrees, minutes and seconds.
    static CString SafePointName(std::int32_t netX, std::int32_t netY) {
        return CViewPoints::SafePointName(netX, netY);
    }
    // Driving (guidance runs, or the receiver reports the car moving) or the simulated drive.
    bool IsCarMoving() const { return m_points.IsCarMoving(); }
    // The most recent destinations the view keeps.
    static constexpr int kMaxRecentDestinations = CViewPoints::kMaxRecentDestinations;

    // ---- event line, safe zones, Dorva moves, hand-over (view/ViewEvents.h keeps them;
    // view/MainViewEvents.cpp holds the view's answers to them); the GPS log ----
    void NextEventString() { m_events.NextEventString(); }
    void DeleteSafeZoneSection() { m_events.DeleteSafeZoneSection(); }
    bool StartLog() { return m_gpsLog.Start(); }
    bool StopLog() { return m_gpsLog.Stop(); }
    void UpdateLogPanelMemory() { m_gpsLog.UpdatePanelFigures(); }
    void MoveByDorvaCode(bool reenter) { m_events.MoveByDorvaCode(reenter); }
    int ReadHandoverFile() { return m_events.ReadHandoverFile(); }
    // "E%03d%02d%02d N%02d%02d%02d": longitude and latitude in degrees, minutes and seconds of
    // network coordinates, the name of a point given by its position.
    static CString PointNameText(std::int32_t netX, std::int32_t netY) {
        return CViewEvents::PointNameText(netX, netY);
    }
    // The safe-driving alert kind being announced, 0 when none.
    void SetSafeZoneKind(int kind) { m_events.SetSafeZoneKind(kind); }
    int GetSafeZoneKind() const { return m_events.SafeZoneKind(); }
    // The GPS log (gps/GpsLog.h): the logging panel's wish and folder choice, the log file the
    // GPS reader appends to from its thread, the panel's figures.
    void SetLoggingWanted(bool on) { m_gpsLog.SetWanted(on); }
    bool LoggingWanted() const { return m_gpsLog.Wanted(); }
    void SetLogPlace(int place) { m_gpsLog.SetPlace(place); }
    bool IsLogging() const { return m_gpsLog.IsLogging(); }
    void AppendLog(const char* bytes, int count) { m_gpsLog.Append(bytes, count); }
    CString GetLogPath() const { return m_gpsLog.Path(); }
    using LogPanelFigures = CGpsLog::PanelFigures;
    const LogPanelFigures& GetLogPanelFigures() const { return m_gpsLog.Figures(); }
    void SetLogPanelOpen(bool open) { m_gpsLog.SetPanelOpen(open); }
    // The code texts the Dorva dialog starts with (kept for the process, taken back from a run that
    // ended with a code).
    static void GetDorvaCodeTexts(CString texts[3]) { CViewEvents::GetDorvaCodeTexts(texts); }
    // The point taken from the hand-over file last ((-1, -1) before any).
    POINT GetHandoverPoint() const { return m_events.HandoverPoint(); }

    // ---- markers from the search screens ----
    void AddItem(AroundFacilityItem* item) override { m_markers.Add(item); }
    void SetItem(int i, const AroundFacilityItem& item) override { m_markers.Set(i, item); }
    void SetState(int state) override { m_markers.SetState(state); }
    void ForwardKey(int key) override;
    int GetMediatorState() const { return m_markers.State(); }
    std::size_t GetMarkerCount() const { return m_markers.Count(); }

    // ---- the settings pages' side of the view (MainViewSettings.cpp) ----
    // Runs a settings page in the common dialog with its listener; the dialog's result (0 when
    // there is no common dialog).
    int RunSettingsPage(class CSettingsPageListener& listener, const char16_t* page);
    // The receiver settings that decide how the ports are opened: port name, speed, settings 28
    // and 0, the broadcast unit (setting 32) and the separate GPS receiver (setting 31).
    struct GpsPortSettings {
        CString port;
        int baud = 0;
        int datum = 0;
        int mapMode = 0;
        int unit = 0;
        int separateGps = 0;
        bool operator==(const GpsPortSettings& other) const = default;
    };
    GpsPortSettings GetGpsPortSettings() const;
    // Compares a snapshot with the settings now and, when they differ, has the reader close and
    // reopen its ports.
    void ApplyGpsPortSettings(const GpsPortSettings& before);
    int GetPortReopenRequests() const { return m_portReopenRequests; }
    // The ports searched for receivers (false when none answered, or the reader is not made).
    bool FindReceivers(int& port, int& speed, bool& unit, bool& separateGps);
    // The driving trail emptied at once.
    void ClearTrail();
    // Voice guidance and the message box's click, on or off at once.
    void SetVoiceGuidance(bool on);
    void SetMessageBoxSound(bool on);

protected:
    void OnDraw(CDC* dc) override;

private:
    static void MapPenHook(UINT message, UINT flags, int x, int y);
    static void MapPaintHook(CDC* dc, int view, int phase);
    static void MapPrePaintHook();
    void OnMapOverlay(CDC* dc, int phase);
    // What the main screen's controls show in this frame (view/ScreenStatus.h).
    StatusFrame TakeStatusFrame();
    void TakeLevel(int level);
    int NextUsedLevel(int from, int step) const;
    void SendMain(int id, int param1 = -1, int param2 = -1);
    bool PointInClient(POINT p) const;
    void ShowLayerByName(const char16_t* name, bool show);
    // The map window's layer of that file name and its index (null and -1 when it holds none).
    CMapLayerFile* FindMapLayer(const CString& name, int* index = nullptr);

    // The view's answers to its keys, its highway mode and the GPS reader's workers (defined
    // beside their classes in view/MainViewKeys.cpp, view/MainViewHighway.cpp and
    // view/MainViewPosition.cpp).
    std::unique_ptr<IKeyView> MakeKeyAnswers();
    std::unique_ptr<IHighwayView> MakeHighwayAnswers();
    std::unique_ptr<IPositionShell> MakePositionAnswers();

    CNaviConfig* m_config = nullptr;
    CMapDocState* m_doc = nullptr;
    NaviMainScreen* m_mainScreen = nullptr;
    std::unique_ptr<NaviMessageBox> m_messageBox;
    std::unique_ptr<CNaviCommonDlg> m_commonDlg;
    std::unique_ptr<CLocusRecorder> m_locus;
    std::unique_ptr<IKeyView> m_keyAnswers;
    std::unique_ptr<CViewKeys> m_keys;
    std::unique_ptr<CHighwayPanel> m_highwayPanel;
    std::unique_ptr<IHighwayView> m_highwayAnswers;
    std::unique_ptr<CHighwayMode> m_highwayMode;
    CGuideInfo m_guideInfo;
    bool m_guiding = false;
    int m_fixQuality = 0;
    int m_lastKeyFunction = 0;
    bool m_keyFunctionRunning = false;
    // The markers the search screens hand over, and the nearby search's state.
    CSearchMarkers m_markers;
    NaviCommand m_command;

    CMapWnd m_mapWnd;
    CRouteManager m_routeManager;
    // Guidance outlives the workers (declared before them).
    std::unique_ptr<CGuideManager, CGuideManagerDeleter> m_guide;
    // The registered safe-driving points as guidance checks them.
    CGuideSafePoints m_guideSafePoints;
    int m_routeDisplayState = 0;
    DWORD m_highwayBarStart = 0;
    // The GPS reader's services; made in this order and destroyed in the reverse (the table
    // first, so that every worker is joined before the loops' owner goes).
    std::unique_ptr<CUiWorkQueue> m_uiQueue;
    std::unique_ptr<IPositionShell> m_positionAnswers;
    std::unique_ptr<CViewPositionShell> m_positionShell;
    std::unique_ptr<CPositionWorkers> m_workers;
    std::unique_ptr<CViewThreads> m_threads;
    std::unique_ptr<CLockSet> m_lockSet;
    std::atomic<bool> m_followShared{false};
    CAdminSearch m_adminSearch;
    RECT m_client{0, 0, 0, 0};

    // Map level, view mode and heading.
    int m_mapLevel = 9;
    std::atomic<int> m_viewMode{0};
    int m_heading = 0;       // degrees
    int m_headingIndex = -1; // heading / 10 in 0-35, -1 before the first heading
    int m_directionIndex = kNoDirection;
    int m_lastHeading = -1;
    bool m_lastSplit = false;
    std::int32_t m_carX = -1, m_carY = -1;
    int m_carHeading = -1; // degrees, -1 unknown: the car's own, which the map's heading may not follow

    // Modes and flags.
    int m_pointPickMode = kPickMove;
    int m_autoReturn = kAutoReturnStopped;
    int m_levelBarCountdown = 0;
    bool m_levelBarShown = false;
    bool m_exLevelBarShown = false;
    bool m_followVehicle = false;
    bool m_fixOffMap = false; // the last fix lay off every map sheet
    bool m_mapReady = false;
    bool m_overlayOff = false;
    bool m_nightScheme = false;
    bool m_trafficDisplay = false;
    // Automatic re-search (setting 17) and traffic available, as the display flags last found them.
    bool m_markAutoSearch = false;
    bool m_markTrafficAvailable = false;
    bool m_trafficDrawn = false;
    std::atomic<bool> m_trailSaveFailed{false};
    bool m_shutDown = false;
    int m_drawSuspend = -1;
    int m_facilityCategory = -1;
    std::atomic<int> m_gpsState{0};

    // Status line: the guidance's count of fixes off the route, the traffic re-search pending,
    // the last fix and the matched road (the line itself is m_status's).
    int m_offRouteCount = 0;
    std::atomic<bool> m_trafficReroutePending{false};
    GpsPosRecord m_fix{};
    bool m_fixValid = false;
    int m_roadKind = 0;
    long m_roadNumber = 0;
    int m_roadMapId = -1;
    int m_roadLinkId = -1;

    POINT m_penDown{0, 0};

    // Route state shared by the commands, the per-fix work and the re-route worker.
    std::atomic<std::uint8_t> m_routeMode{0}; // 0 none, 0x0F car, 0xBB bus, 0xCC subway
    std::atomic<bool> m_researchRunning{false};
    CString m_lastSearchName;

    // ---- the main screen's commands (MainViewCommands.cpp) ----
    mutable std::mutex m_rerouteMessageLock;
    CString m_rerouteMessage;

    // ---- route planning's answers (MainViewRoute.cpp) ----
    // What route planning asks of the view (IPlanningHost).
    bool PlanningOnFoot() override { return m_pedestrian.On(); }
    bool PlanningSimulating() override { return IsSimulating(); }
    bool PlanningResearching() override { return m_researchRunning.load(); }
    int PlannedRouteKind() override { return m_routeMode; }
    void SetPlannedRouteKind(int kind) override { m_routeMode = static_cast<std::uint8_t>(kind); }
    void ResetPlanningPick() override { m_pointPickMode = kPickMove; }
    CNaviConfig* PlanningConfig() override { return m_config; }
    CLockSet* PlanningLocks() override { return m_lockSet.get(); }
    NaviMainScreen* PlanningScreen() override { return m_mainScreen; }
    void SendPlanningCommand(int id, int param1, int param2) override { SendMain(id, param1, param2); }
    void SendPlanningText(int id, const char16_t* text) override { SendMainText(id, text); }
    void SendMainText(int id, const char16_t* text);
    void RestorePlanningScreen() override { RestoreMainScreen(); }
    void StopPlanningAutoReturn() override { StopAutoReturn(); }
    void StartPlanningAutoReturn() override { StartAutoReturn(); }
    void RestartPlanningAutoReturn() override { RestartAutoReturn(); }
    void StartPlanningFollowing() override { StartFollowing(); }
    void StopPlanningFollowing() override { StopFollowing(); }
    void ClearPlanningFollowFlag() override { SetFollowing(false); }
    bool PlanningFixValid() override { return m_fixValid; }
    POINT PlanningDocumentVehicle() override;
    void TakePlanningLevelStep(int step) override;
    void TakePlanningLevel(int level) override { TakeLevel(level); }
    void MovePlanningMap(std::int32_t x, std::int32_t y) override { MoveMapTo(x, y, m_heading); }
    void FitPlanningRoute(const PointList& points) override;
    void RedrawPlanningMap() override;
    void ShowPlanningPlace(std::int32_t x, std::int32_t y, int heading, const CString& name) override;
    CNaviCommonDlg* PlanningCommonDlg() override { return m_commonDlg.get(); }
    void PlanningCommonDlgBack() override;
    void PlanningOptionsChanged() override { UpdateDisplayFlags(); }
    bool SearchPlanningTransit(bool subway, POINT start, POINT goal) override;
    void KeepPlannedGoal() override { AddRouteToRecentDestinations(); }
    void ShowPlannedRouteInfo() override { ShowRouteInfo(true, true, false); }
    void ManagePlannedWaypoints() override { ManageWaypoints(false); }
    void PlayRouteFoundPrompt() override;
    void ResetPlanningGuidance() override;
    void ClearPlanningGuideInfo() override { m_guideInfo.Clear(); }
    void PlannedRouteAccepted(bool selected) override;
    void MarkPlannedRouteChanged() override { m_fixWork.SetRouteChanged(); }
    void RestartPlanningHighwayPanel() override;
    void BeginPlannedGuidance() override { m_guiding = true; }
    // The waypoint-move tap: the chosen waypoint moved there and the route searched again.
    void MoveWaypointTo(std::int32_t x, std::int32_t y, const CString& name) {
        m_planning.MoveWaypointTo(x, y, name);
    }
    CRoutePlanning m_planning{*this, m_routeManager, m_adminSearch};

    // ---- the searches' answers (MainViewSearch.cpp) ----
    // The main screen's point kind in the basic menu: what the map pick mode is for.
    int MenuPointKind() const;
    bool IsBasicMenu() const;
    void SendSearchDone(const CString& screen);
    void RepaintMapNow();
    // What the searches ask of the view (ISearchHost).
    CString SearchDataFolder() override;
    NaviRcBuilder* SearchBuilder() override;
    int SearchScreenMode() override;
    bool SearchHasGoal() override;
    bool SearchFromBasicMenu() override { return IsBasicMenu(); }
    int SearchPointKind() override { return MenuPointKind(); }
    bool SearchRefused() override { return IsSimulating(); }
    void SetLastSearch(const CString& name) override { m_lastSearchName = name; }
    CString LastSearch() override { return m_lastSearchName; }
    void SearchCentre(std::int32_t& netX, std::int32_t& netY) override;
    // A chosen result: a route point at once, or the map moved to it. False when the route point
    // or waypoint was refused, so that the search opens its screen again.
    bool TakeChoice(const SearchChoice& choice, const CString& screen) override;
    void SearchClosed() override { RestoreMainScreen(); }
    NaviMediator* NearbyMediator() override { return this; }
    int OpenNearby() override;
    void PreviewNearby(std::int32_t netX, std::int32_t netY, int levelStep) override;
    void CloseNearby() override;
    void NearbyCategory(int category) override;
    void NearbyBackToCar() override;
    void NearbyCancelled() override;
    void NearbyDone() override;
    CViewSearches m_searches{*this};
    POINT m_searchPoint{0, 0};
    // The map level before the nearby search opened.
    int m_levelBeforeNearby = 0;

    // ---- the per-fix work's answers (MainViewFix.cpp) ----
    // What the GPS thread's half of a fix asks of the view (IFixHost).
    CGuideManager* FixGuide() override;
    CLockSet* FixLocks() override { return m_lockSet.get(); }
    bool FixFollowing() override { return m_followShared.load(); }
    bool FixOnFoot() override { return m_pedestrian.On(); }
    void FixRerouteStart(const RerouteStart& start) override;
    void FixTrailPoint(std::int32_t x, std::int32_t y) override;
    void PostFixSnapshot(const FixSnapshot& snap) override;
    // The interface part, on the user-interface thread, in the order of the fixes.
    void ApplyFixSnapshot(const FixSnapshot& snap);
    NaviControl* MainControl(const char16_t* name) const;
    // The highway panel's state as the GPS thread reads it, taken on the user-interface thread.
    void SyncHighwayPanelView();
    // The engines, the engine in use and the vehicle record of the last matched fix.
    CVehicleMatcher m_matcher{m_routeManager};

    // ---- pedestrian mode (drive/PedestrianMode; answers in MainViewFix.cpp) ----
    bool PedestrianSimulating() override { return IsSimulating(); }
    void ShowPedestrianControls(bool on) override;
    NaviHighwayBar* PedestrianBar() override;
    void PedestrianGuidance(bool on) override;
    bool LockPedestrianRoute() override { return LockRouteForUser(); }
    void UnlockPedestrianRoute() override { UnlockRoute(); }
    bool ConfirmPedestrianGoal(int roadKind) override { return ConfirmPointOnTunnel(roadKind, 1); }
    void ClearPedestrianArrival() override { ClearArrival(); }
    void ClearPedestrianSetting() override;
    void PedestrianMapChanged() override;
    CPedestrianMode m_pedestrian{*this, m_routeManager, m_mapWnd, m_matcher};

    // ---- the GPS information window (gps/ViewGps; answers in MainViewGps.cpp) ----
    CWnd* GpsDialogParent() override;
    NaviRcBuilder* GpsDialogBuilder() override;
    CPositionWorkers* GpsWorkers() override;
    int GpsSignalQuality() override;
    void GpsSettingsApplied() override;
    void PlayGpsPrompt(int prompt) override;
    // Guards the driving trail between the per-fix work (adds) and drawing.
    std::mutex m_locusLock;
    // The interface part's state (user-interface thread).
    bool m_arrived = false;
    int m_arrivalCancels = 0;
    CGpsClock m_clock;

    // ---- the simulated drive's answers (MainViewDrive.cpp) ----
    // What the simulated drive asks of the view (IDriveHost).
    CRoutePath* DriveRoute() override;
    bool DriveOnFoot() override { return m_pedestrian.On(); }
    void DriveRefused(const CString& notice, bool restoreScreen) override;
    std::unique_ptr<CSimulPlayerDlg> MakeDrivePlayer(int speed) override;
    int DriveSpeedSetting() override;
    void SetDriveSpeedSetting(int index) override;
    void SaveDriveSettings() override;
    void DriveBegins() override { SetFollowing(false); }
    void DrivePlayerUp() override;
    CString DriveDataFolder() override;
    void DriveRunBegins() override;
    bool DrivePump() override;
    void DriveSleep(DWORD ms) override;
    void DriveHolding() override { UpdateHighwayPanel(); }
    // One step's guidance for the simulated car, as for a real fix.
    void DriveGuide(CRoutePath& path, const MatchResult& car, int item, int& guidance) override;
    void DriveCarMoved(const MatchResult& car) override;
    void DriveRunEnded() override;
    void DriveScreenRestored() override;
    // A receiver may still be attached: its per-fix work reads the options under the lock.
    void DriveGuidanceRestored() override {
        std::lock_guard hold(m_fixWork.GuideLock());
        ApplyGuidanceOptions();
    }
    void DriveEnded() override;
    void DriveExitProgram() override;
    CSimulatedDrive m_simDrive{*this};

    // ---- the route commands' answers (MainViewRoutes.cpp) ----
    // What the route commands ask of the view (IRoutesHost).
    bool RoutesOnFoot() override { return m_pedestrian.On(); }
    bool RoutesSimulating() override { return IsSimulating(); }
    bool RoutesResearching() override { return m_researchRunning.load(); }
    CLockSet* RoutesLocks() override { return m_lockSet.get(); }
    bool LockRoutesForUser() override { return LockRouteForUser(); }
    void UnlockRoutes() override { UnlockRoute(); }
    int ShownRouteKind() override { return m_routeMode; }
    void SetShownRouteKind(int kind) override { m_routeMode = static_cast<std::uint8_t>(kind); }
    CWnd* RoutesWindow() override { return this; }
    NaviMainScreen* RoutesScreen() override { return m_mainScreen; }
    void RestoreRoutesScreen() override { RestoreMainScreen(); }
    void RepaintRoutesMap() override { RefreshMainScreen(1); }
    void RedrawRoutesMap() override;
    void StopRoutesAutoReturn() override { StopAutoReturn(); }
    void StartRoutesAutoReturn() override { StartAutoReturn(); }
    void ShowRoutesPlace(std::int32_t x, std::int32_t y) override;
    void RestoreRoutesMapView() override;
    std::int32_t RoutesClockOffset() override { return m_clock.Offset(); }
    void ClearRoutesGuidance() override { m_guideInfo = CGuideInfo{}; }
    void AcceptShownRoute(int how) override { AcceptRoute(how); }
    void CancelShownRoute() override { CancelRoute(true, true); }
    void SearchRouteKeepMode() override { SearchRouteAndShowKeepMode(); }
    void SearchRoutesAtOnce() override { SearchMultiRoute(); }
    void StartRouteGuidance() override { StartGuidance(); }
    void SimulateRoute() override { RunSimulatedDrive(false); }
    void ShowRoutePointOf(int which) override { ShowRoutePoint(which); }
    bool RunRoutesSearch() override { return RunRouteSearch(false); }
    int SearchRouteOfKind(int kind) override {
        return SearchRoute(false, static_cast<signed char>(kind), false);
    }
    void ShowRoutesWaypoint(int index) override { ShowWaypointOnMap(index); }
    void PickWaypointMove(int index) override;
    void DeleteRoutesWaypoint(int index) override { DeleteWaypoint(index); }
    void ResearchRoutesAndShow() override { ResearchRouteAndShowInfo(); }
    void SetRoutesEventText(const CString& text) override { m_status.SetEventText(text); }
    void SetRoutesLastSearch(const CString& name) override { m_lastSearchName = name; }
    CViewRoutes m_viewRoutes{*this, m_routeManager};

    // ---- the user points' answers (MainViewPoints.cpp) ----
    // What the user's points ask of the view (IPointsHost).
    CWnd* PointsParent() override { return this; }
    NaviRcBuilder* PointsBuilder() override;
    bool PointsSimulating() override { return IsSimulating(); }
    bool PointsOnFoot() override { return m_pedestrian.On(); }
    bool PointsResearching() override { return m_researchRunning.load(); }
    bool PointsGuiding() override { return m_guiding; }
    bool PointsLastFix(GpsPosRecord& fix) override;
    int PointsRoadKind() override { return m_roadKind; }
    int PointsHeading() override { return m_heading; }
    void SetPointsScreen(const CString& name) override { m_lastSearchName = name; }
    void PointsScreenBack() override { RestoreMainScreen(); }
    int PointsLevel(int step) override { return StepToLevel(step); }
    void HoldMapForPoint() override;
    void ReleaseMapForPoint() override { StartAutoReturn(); }
    CString PointsPlaceText() override { return m_status.EventText(); }
    void NoteSavedPositions(bool exist) override;
    void NoteSafePoints() override;
    void GuideUserSafePoints() override { ApplyUserSafePoints(); }
    void GuideSwitchedOffPoints() override { ApplyDisabledGuidePoints(); }
    void PlayPointsMessage(int id) override;
    // A chosen point shown on the map (map coordinates) with the kind it was chosen as.
    void ShowChosenPoint(std::int32_t x, std::int32_t y, int kind, const CString& name, int level) override;
    // A chosen point made the waypoint, or the start or destination with the route searched;
    // false when refused.
    bool RouteToChosenPoint(std::int32_t x, std::int32_t y, int kind, const CString& name) override;
    void PointsSearchRoute() override { SearchRouteAndShow(); }
    // No road found for the destination: the destination question's notice.
    void PointsNoRoadForGoal() override { ConfirmPointOnTunnel(0, 1); }
    CViewPoints m_points{*this, m_routeManager, m_mapWnd, m_adminSearch};

    // ---- the information line's answers (MainViewEvents.cpp) ----
    // What the information line, the safe-zone deletion, the Dorva move and the hand-over ask of
    // the view (IEventsHost).
    CWnd* EventsParent() override { return this; }
    NaviMainScreen* EventsScreen() override { return m_mainScreen; }
    CString EventsLastScreen() override { return m_lastSearchName; }
    void SetEventsLastScreen(const CString& name) override { m_lastSearchName = name; }
    void EventsGuideSwitchedOff() override { ApplyDisabledGuidePoints(); }
    void EventsFollowVehicle() override { StartFollowing(); }
    void EventsScreenBack() override { RestoreMainScreen(); }
    void HoldMapForMove() override;
    void ReleaseMapForMove() override { StartAutoReturn(); }
    void StopEventsFollowing() override { StopFollowing(); }
    int EventsMapLevel() override { return m_mapLevel; }
    int EventsLevelStep(int step) override { return StepToLevel(step); }
    void UseEventsPoint(std::int32_t x, std::int32_t y, int kind, const CString& name, int level) override {
        UseSelectedPoint(x, y, kind, name, true, level, 0);
    }
    void PickAfterEventsPoint(int kind) override;
    bool RouteToEventsPoint(std::int32_t x, std::int32_t y, int kind, const CString& name) override {
        return RouteToChosenPoint(x, y, kind, name);
    }
    CGpsLog m_gpsLog;
    CViewGps m_gps;
    CViewEvents m_events;

    // ---- several routes and the dialog windows (routes/MultiRoute.h and dialogs/ViewDialogs.h
    // run them; MainViewMultiRoute.cpp and MainViewDialogs.cpp hold the view's answers) ----
public:
    // The multi-route page run with the start of the additional routes (1 the vehicle's matched
    // road position); 1 when it searched, 0 when left without starting.
    int ShowMultiRoutePage(int startMode) { return m_multiRoute.ShowPage(startMode); }
    // The waypoint bar of the main screen made again from the edited route's waypoints.
    void RefreshWaypointBar() { m_multiRoute.RefreshWaypointBar(); }
    // The kind (1 to 4) of the selected route; 0 when it has none of the four.
    int CurrentRouteKind() const { return m_multiRoute.CurrentRouteKind(); }
    class CVolumeDlg* GetVolumeWindow() const {
        return m_dialogs.VolumeWindow();
    }
    // The start-up warning "경고창", shown once per run at the view's first activation after the
    // skinned user interface is up.
    void ShowStartupWarning() { m_dialogs.ShowStartupWarning(); }
    class CWarningDlg* GetWarningDialog() const {
        return m_dialogs.WarningDialog();
    }

private:
    // What the multi-route search asks of the view (IMultiRouteHost).
    bool MultiRouteResearching() override { return m_researchRunning.load(); }
    CLockSet* MultiRouteLocks() override { return m_lockSet.get(); }
    CNaviConfig* MultiRouteConfig() override { return m_config; }
    NaviMainScreen* MultiRouteScreen() override { return m_mainScreen; }
    void SendMultiRouteCommand(int id, int param1, int param2) override { SendMain(id, param1, param2); }
    void SendMultiRouteText(int id, const char16_t* text) override { SendMainText(id, text); }
    void HoldMultiRouteMap() override;
    void ShowMultiRouteOverview() override { ShowRouteOverview(); }
    void RepaintMultiRouteMap() override { RepaintMapNow(); }
    bool MultiRouteFixValid() override { return m_fixValid; }
    POINT MultiRouteDocumentVehicle() override { return PlanningDocumentVehicle(); }
    CNaviCommonDlg* MultiRouteCommonDlg() override { return m_commonDlg.get(); }
    void MultiRouteCommonDlgBack() override { PlanningCommonDlgBack(); }
    void PlayMultiRouteMessage(int id) override;
    void ResetMultiRouteMenuIdle() override { ResetMenuIdle(); }
    CMultiRoute m_multiRoute{*this, m_routeManager, m_planning};
    // What the dialog windows ask of the view (IDialogsHost).
    NaviMainScreen* DialogsScreen() override;
    void SendDialogsCommand(int id, int param1) override;
    void RestoreDialogsScreen() override;
    void SetUpDialogWindows() { m_dialogs.SetUp(); }
    void TearDownDialogWindows() { m_dialogs.TearDown(); }
    CViewDialogs m_dialogs{*this, *this};
    // ---- the settings pages' state (MainViewSettings.cpp) ----
    int m_portReopenRequests = 0;

public:
    // ---- the receiver, its dialogs and log (MainViewGps.cpp, MainViewStart.cpp) ----
    // The logging panel over the view with the figures UpdateLogPanelMemory gathered; its
    // start/stop and folder choice become the log wish the GPS reader follows. Nothing while it
    // is up.
    void ShowLogPanel() { m_gpsLog.ShowPanel(this); }
    bool IsLogPanelShown() const { return m_gpsLog.IsPanelShown(); }
    CLogPanelWnd* GetLogPanelWnd() const { return m_gpsLog.PanelWnd(); }
    // First-time steps of the start (MainViewStart.cpp): the POI bar's category and open state from
    // the settings and the display flags; whether any information service is switched on; the
    // guide points the user switched off and the user's registered points handed to guidance
    // (again whenever either list changes); the main screen's first state
    // (waypoint buttons of a restored route, view mode, pedestrian control, user menu buttons,
    // volume) with the voice-guidance switch and the button sounds.
    void PrepareOverlayControls();
    void NoteServicesUsed();
    void ApplyDisabledGuidePoints();
    void ApplyUserSafePoints();
    void PrepareMainScreen();
    // The active safe-driving alert's sign at its point on the map (overlay, levels above 4).
    void DrawSafeAlertSign(CDC* dc);
    bool AreServicesUsed() const { return m_servicesUsed; }
    bool IsVoiceGuidanceOn() const { return m_voiceGuidance; }

private:
    // ---- the receiver's state (MainViewGps.cpp, MainViewStart.cpp) ----
    bool m_servicesUsed = false;
    bool m_voiceGuidance = true;
    bool m_skinReady = false;

public:
    // ---- traffic broadcast (traffic/ViewTraffic.h runs it; view/MainViewTraffic.cpp holds the
    // view's answers to it) ----
    // The broadcast reception: made with the position services, on the receiver library's decoder
    // and stores; the route search's reception level is read from it.
    void CreateBroadcastReception() { m_traffic.CreateReception(); }
    CBroadcastReception* BroadcastReception() const { return m_traffic.Reception(); }
    // One wake-up of the reception worker (the thread table's reception loop runs it each time the
    // GPS reader's traffic ring forwards its wake): the pending bytes decoded, the level updated,
    // then, with the stores open, the frequency scanner's tuning sentences written to the receiver
    // unit's port.
    void BroadcastReceptionCycle() { m_traffic.Cycle(); }
    // The receiver library's stores, opened and closed under the stores lock (the GPS reader's
    // receiver mode, the download and the exit); opening copies the configuration's display
    // options into the traffic store and lets the per-fix work hand the matched link over. A close
    // while the traffic sheet is up is done when the sheet returns (an open meanwhile cancels it).
    void OpenBroadcastStores() { m_traffic.OpenStores(); }
    void CloseBroadcastStores() { m_traffic.CloseStores(); }
    bool BroadcastStoresOpen() const { return m_traffic.StoresOpen(); }
    // Every singleton of the receiver and pages libraries, in their order, the decoder last; with
    // alsoOwn the application's own (road-network reader, NMEA parser, configuration) after them.
    void DestroyBroadcastSingletons(bool alsoOwn = false) { CViewTraffic::DestroySingletons(alsoOwn); }
    // The application's own singletons, last at exit (once view, frame and document are gone).
    static void DestroyOwnSingletons() { CViewTraffic::DestroyOwnSingletons(); }
    // Told the name of each singleton as it is destroyed (tests).
    static void SetSingletonRecorder(std::function<void(const char*)> recorder) {
        CViewTraffic::SetSingletonRecorder(std::move(recorder));
    }
    static void RecordSingleton(const char* name) { CViewTraffic::RecordSingleton(name); }
    // Runs the traffic sheet's host with the title (by default the host dialog, modally); tests put
    // a runner that plays the sheet's part.
    void SetTrafficSheetRunner(std::function<void(const CString& title)> runner) {
        m_traffic.SetSheetRunner(std::move(runner));
    }
    // The map move the sheet left in the page store: level from the section's length, the map
    // centred on the grid cell's point when it has one, the move flag cleared.
    void ApplyTrafficMapMove() { m_traffic.ApplyMapMove(); }
    // Display options: the configuration's four service switches, as the sheet's booleans.
    void ReadTrafficDisplayOptions(bool options[4]) const { m_traffic.ReadDisplayOptions(options); }
    // The options stored in the configuration (settings file saved) and in the traffic store.
    void StoreTrafficDisplayOptions(const bool options[4]) { m_traffic.StoreDisplayOptions(options); }
    // Writes a tuning sentence to the receiver unit's port (serialised with the reader's port use).
    void SetTuningWriter(std::function<int(const char*, int)> writer) {
        m_traffic.SetTuningWriter(std::move(writer));
    }
    // The highway traffic download (made with the reception; null before).
    CTrafficDownload* GetTrafficDownload() const { return m_traffic.GetDownload(); }

private:
    // ---- the traffic broadcast's answers (MainViewTraffic.cpp) ----
    // What the traffic broadcast asks of the view (ITrafficHost).
    CPositionWorkers* TrafficWorkers() override { return m_workers.get(); }
    void ReceptionLevelFrom(std::function<int()> level) override {
        SetReceptionLevelSource(std::move(level));
    }
    void HandOverMatchedLink(bool on) override { SetDarcMatch(on); }
    void RedrawMapLater() override;
    void RedrawMapNow() override { RedrawWholeMap(); }
    int TrafficMessage(const CString& text, int type) override { return CommandMessage(text, type); }
    void TrafficWaitCursor(bool on) override;
    void TrafficVoiceMessage(int message) override;
    void TrafficScreenRestored() override { RestoreMainScreen(); }
    CWnd* TrafficSheetParent() override { return this; }
    NaviRcBuilder* TrafficSheetBuilder() override;
    void MoveMapForTraffic(int levelStep, const POINT* at) override;
    CViewTraffic m_traffic;

public:
    // ---- the point-of-interest bar (MainViewPoiBar.cpp) ----
    // Fills the point-of-interest bar with the two facilities nearest the map centre (nothing
    // while the map follows the car).
    void FindPoiBarEntries();

public:
    // ---- the overlay and the status (CMainViewOverlay.cpp; view/ViewOverlay.h draws the map's overlay) ----
    // The two highway facilities marked on the map while a route is followed without guidance:
    // indices into the followed route's list of rest areas, interchanges and junctions (codes
    // 2 to 4), -1 for none.
    void SetFacilityMarks(int first, int second) { m_overlay.SetFacilityMarks(first, second); }
    // The marker those facilities are drawn with (made with the skinned user interface).
    const CMapMarkIcon* GetMarkIcon() const { return m_overlay.GetMarkIcon(); }

private:
    // ---- the overlay's answers (CMainViewOverlay.cpp) ----
    // What the map overlay reads of the view (IOverlayHost).
    CLockSet* OverlayLocks() override { return m_lockSet.get(); }
    bool OverlayHoldsRoute() override { return m_planning.HoldsRoute(); }
    NaviMainScreen* OverlayScreen() override { return m_mainScreen; }
    CMapDocState* OverlayDoc() override { return m_doc; }
    bool OverlayOff() override { return m_overlayOff; }
    bool OverlayOnFoot() override { return m_pedestrian.On(); }
    bool OverlayFollowing() override { return m_followVehicle; }
    bool OverlayGuiding() override { return m_guiding; }
    int OverlayLevel() override { return m_mapLevel; }
    int OverlayViewMode() override { return m_viewMode; }
    POINT OverlayCar() override { return POINT{m_carX, m_carY}; }
    int OverlayHeadingIndex() override { return m_headingIndex; }
    void SetOverlayDirection(int index) override { m_directionIndex = index; }
    CLocusRecorder* OverlayTrail() override { return m_locus.get(); }
    std::mutex& OverlayTrailLock() override { return m_locusLock; }
    bool OverlayTrailShown() override;
    POINT OverlayHandoverPoint() override { return m_events.HandoverPoint(); }
    bool OverlayPointShown(POINT screen) override { return PointInClient(screen); }
    void DrawOverlaySearchMarks(CDC* dc) override { DrawPointSymbols(dc); }
    void OverlayFrameDrawn() override { FindPoiBarEntries(); }
    CViewOverlay m_overlay{*this, m_routeManager, m_mapWnd, m_matcher};
    // The main screen's controls and the status line, brought up to date each frame.
    CScreenStatus m_status;

public:
    // ---- re-routing (MainViewReroute.cpp) ----
    // What the traffic re-route watch and the route monitor read each cycle, on their own
    // threads: the followed route under a short try of route-lock entry 1 (a busy entry answers
    // "no route" for that cycle), everything else from values the per-fix work and the
    // user-interface thread share.
    RerouteWatchState RerouteWatch() { return m_routeWatch.RerouteState(); }
    RouteMonitorState RouteMonitor() { return m_routeWatch.MonitorState(); }
    // The re-route countdown: 0 and up while guidance counts the way driven off the route, 51 or
    // more re-plans at the watch's next cycle, -1 while a re-route plans. Below 51 the departure the
    // re-route put off asks for is over (the car is back on its route): the next counts afresh.
    void SetRerouteCountdown(int value) {
        m_routeWatch.SetRerouteCountdown(value);
        if (value < 51) m_reroute.ForgetPutOff();
    }
    int GetRerouteCountdown() const { return m_routeWatch.GetRerouteCountdown(); }
    // The route monitor's off-route state.
    void SetOffRoute(bool on) { m_routeWatch.SetOffRoute(on); }
    bool IsOffRoute() const { return m_routeWatch.IsOffRoute(); }
    // Guided fixes in a row that were not on the route.
    int GetOffRouteFixes() const { return m_routeWatch.GetOffRouteFixes(); }
    // The device-active mark (0 once the exit ran).
    void SetDeviceActive(int active) { m_routeWatch.SetDeviceActive(active); }
    int GetDeviceActive() const { return m_routeWatch.GetDeviceActive(); }
    // A fixed guidance message (1..24), played at once (any thread).
    void PlayGuidanceMessage(int id);
    // The receiver unit's connection and the GPS score, as the reader reports them: kept for the
    // route monitor and handed to the broadcast decoder.
    void SetBroadcastConnected(int connected) { m_routeWatch.SetBroadcastConnected(connected); }
    void SetBroadcastGpsScore(int score) { m_routeWatch.SetBroadcastGpsScore(score); }
    int GetBroadcastConnected() const { return m_routeWatch.GetBroadcastConnected(); }

private:
    // ---- the re-route worker's answers (MainViewReroute.cpp) ----
    // What the route watch asks of the view (IRouteWatchHost), answered on the watch's and the
    // monitor's threads.
    CLockSet* WatchLocks() override { return m_lockSet.get(); }
    bool WatchOnFoot() override { return m_pedestrian.On(); }
    bool WatchCarRoute() override;
    bool WatchSimulating() override { return IsSimulating(); }
    bool WatchGuiding() override { return m_fixWork.IsGuiding(); }
    bool WatchResearching() override { return m_researchRunning.load(); }
    int WatchReceptionLevel() override { return ReceptionLevel(); }
    bool WatchFollowing() override { return m_followShared.load(); }
    bool WatchMapTurns() override { return m_viewMode.load() != 0; }
    int WatchGpsState() override { return m_gpsState.load(); }
    // The route watch's state, left by the per-fix work and the user-interface thread for the
    // watch and the monitor.
    CRouteWatch m_routeWatch;
    // The GPS thread's half of each fix.
    CFixWork m_fixWork{*this, m_matcher, m_routeManager, m_guideSafePoints, m_routeWatch};
    // What the re-route worker asks of the view (IRerouteHost).
    CLockSet* RerouteLocks() override { return m_lockSet.get(); }
    CUiWorkQueue* RerouteQueue() override { return m_uiQueue.get(); }
    CViewThreads* RerouteThreads() override { return m_threads.get(); }
    bool RerouteSettingsRead() override { return m_config != nullptr; }
    bool AutoResearchOn() override;
    bool TrafficRerouteMarked() override { return m_trafficReroutePending.load(); }
    void MarkTrafficReroute(bool on) override { m_trafficReroutePending = on; }
    void SetRerouteRunning(bool on) override { m_researchRunning = on; }
    void SetRerouteCounter(int value) override { m_routeWatch.SetRerouteCountdown(value); }
    bool RerouteUsesTraffic() override { return RouteTrafficOn(); }
    void ResetRerouteGuidance(bool offLinks) override;
    void InvalidateRerouteMap() override;
    void ClearRerouteReason() override { SetRerouteMessage(CString()); }
    void ShowReroutedRoute(int waypoints) override;
    CReroute m_reroute{*this, m_routeManager};
};
