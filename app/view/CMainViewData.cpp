// The main view's first loading of its data: the route data and the data set's header, the
// administrative-area tables, the guidance data, the route the user was on and the driving
// trail. Each answers whether its data could be used; which failures end the start is decided
// by the caller (InitViewFirstTime).
#include "app/view/CMainView.h"

#include "app/shell/AppValues.h"
#include "commondlg/NaviMessageBox.h"
#include "config/NaviConfig.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"
#include "platform/files/DeviceRoot.h"
#include "platform/window/Afx.h"
#include "position/GuideManager.h"
#include "position/LocusRecorder.h"
#include "route/MapDataHeader.h"

#include <string>

namespace {

constexpr const char16_t* kTrailPath = u"\\My Documents\\Velko\\locus.bin";
// The route display state of a route being driven.
constexpr int kRouteDisplayDriving = 15;
constexpr const char16_t* kVoiceUnusable = u"음성 안내 데이터를 읽을 수 없습니다. 음성 안내 없이 경로를 "
                                           u"안내합니다. 지도 데이터를 다시 설치하시기 바랍니다.";

// The message of each header result that makes the data set unusable (0 when it is usable).
UINT HeaderMessage(int result) {
    switch (result) {
    case 0:
        return 177; // old or wrongly installed route data
    case -3:
        return 214; // the map information cannot be read
    case -5:
        return 216; // route data missing
    case -6:
        return 217; // search data missing
    default:
        return 0;
    }
}

// The same, in words for standard error.
const char* HeaderProblem(int result) {
    switch (result) {
    case 0:
        return "its route data is of an older version or wrongly installed";
    case -3:
        return "its map information cannot be read";
    case -5:
        return "its route data is missing";
    case -6:
        return "its search data is missing";
    default:
        return "";
    }
}

} // namespace

void CGuideManagerDeleter::operator()(CGuideManager* guide) const {
    delete guide;
}

bool CMainView::OpenRouteData(const CString& dataFolder) {
    // A route manager that cannot read the map directory runs without an engine (every search
    // answers that it failed); the header below is what judges the data set.
    m_routeManager.Init(dataFolder);
    CMapDataHeader header;
    const int result = header.Open(dataFolder.GetString());
    const UINT message = HeaderMessage(result);
    if (message == 0) return true;
    navi::g_dataProblem = "the map data " + DeviceRoot::Resolve(dataFolder.GetString()) +
                          " cannot be used: " + HeaderProblem(result);
    AfxMessageBox(message, MB_OK | MB_ICONSTOP);
    return false;
}

bool CMainView::OpenAreaTable(const CString& dataFolder) {
    CString folder;
    folder.Format(u"%s\\%s\\", dataFolder.GetString(), u"SearchDB");
    const UINT codePage = IsValidLocale(1042, LCID_INSTALLED) ? CP_KOREAN : CP_ACP;
    const int bytes = WideCharToMultiByte(codePage, 0, folder.GetString(), -1, nullptr, 0, nullptr, nullptr);
    std::string path(bytes > 0 ? static_cast<std::size_t>(bytes) : 1u, '\0');
    if (bytes > 0)
        WideCharToMultiByte(codePage, 0, folder.GetString(), -1, path.data(), bytes, nullptr, nullptr);
    if (bytes > 0 && m_adminSearch.OpenTbl(path.c_str()) == 1) return true;
    AfxMessageBox(folder.GetString(), MB_OK | MB_ICONSTOP);
    return false;
}

int CMainView::LoadGuidanceData(const CString& dataFolder) {
    if (!m_guide) m_guide.reset(new CGuideManager());
    const int result = m_guide->LoadData(dataFolder.Str(), 1);
    // The result names only the last file that failed: the voice is asked for itself. Without
    // it guidance runs silent, which the driver must know.
    if (!m_guide->Voice().IsLoaded())
        NaviMessageBox::ShowMessage(CString(kVoiceUnusable), NaviMessageBox::kNotice);
    return result;
}

bool CMainView::RestoreLastRoute() {
    if (!m_routeManager.LoadRouteFile(nullptr)) return false;
    // The route table holds a car route: it is followed, and re-searched off the route, as the
    // route it was when the program last ran.
    m_routeMode = 0x0F;
    if (m_guide) {
        m_guide->SetPedestrianMode(m_pedestrian.On());
        m_guide->Reset();
    }
    m_highwayBarStart = GetTickCount();
    StartAutoReturn();
    m_routeDisplayState = kRouteDisplayDriving;
    return true;
}

void CMainView::ApplyGuidanceOptions() {
    if (!m_guide || !m_config) return;
    m_guide->SetSafeDrivingOptions(m_config->GetValue(SettingId::SafeWarning1),
                                   m_config->GetValue(SettingId::SafeWarning2),
                                   m_config->GetValue(SettingId::SafeWarning3));
    int roadClassSpeeds[5];
    for (int i = 0; i < 5; ++i) roadClassSpeeds[i] = m_config->GetValue(SettingId::WarningSpeed1 + i);
    m_guide->SetSpeedLimits(m_config->GetValue(SettingId::MinimumSpeed),
                            m_config->GetValue(SettingId::MinimumSpeedGuidance), roadClassSpeeds, 5);
}

bool CMainView::LoadTrail() {
    // A missing or unreadable trail leaves the recorder empty.
    return m_locus && m_locus->Load(kTrailPath);
}
