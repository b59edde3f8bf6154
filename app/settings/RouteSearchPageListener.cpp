/*
 * Edits the route-search settings through a private copy. When the page is built, five settings
 * are read from the configuration and shown in their groups. Each tap in a group updates the copy
 * and marks the page changed. Save writes all five back and then writes the settings file. Three
 * of the settings are on/off values, shown with index 0 meaning on. Priority is shown as its
 * setting minus one.
 */
#include "app/settings/RouteSearchPageListener.h"

#include "config/NaviConfig.h"

namespace {
constexpr const char16_t* kPriority = u"우선탐색그룹";
constexpr const char16_t* kUseTraffic = u"교통정보반영그룹";
constexpr const char16_t* kTrafficReroute = u"교통정보재탐색버튼그룹";
constexpr const char16_t* kInterval = u"재탐색표시간격";
constexpr const char16_t* kOffRoute = u"경로이탈후재탐색그룹";
constexpr int kPriorities = 4;

// Any non-zero setting maps to index 0 and only 0 maps to index 1, so a stored 2 also shows as
// index 0.
int OnOffIndex(std::int32_t setting) {
    return setting == 0 ? 1 : 0;
}
} // namespace

void CRouteSearchPageListener::OnPageBuilt(const NaviCommand&) {
    const CNaviConfig& c = *m_config;
    m_changed = 0;
    m_priority = c.GetValue(SettingId::RouteSearchOption);
    // Values the controls cannot show are shown as their defaults, which a save then keeps; that
    // is no change of the user's, so leaving the page untouched asks nothing.
    if (m_priority < 1 || m_priority > kPriorities) m_priority = 1;
    m_useTraffic = c.GetValue(SettingId::UseTraffic);
    m_trafficReroute = c.GetValue(SettingId::TrafficResearch);
    // Read as a list index and written back with SetTrafficRerouteInterval, so the page handles
    // the index only.
    m_interval = c.GetTrafficRerouteIntervalIndex();
    m_offRouteReroute = c.GetValue(SettingId::ResearchOffRoute);
    SetControl(kPriority, m_priority - 1);
    SetControl(kUseTraffic, OnOffIndex(m_useTraffic));
    SetControl(kTrafficReroute, OnOffIndex(m_trafficReroute));
    SetControl(kInterval, m_interval);
    SetControl(kOffRoute, OnOffIndex(m_offRouteReroute));
}

void CRouteSearchPageListener::OnControl(const NaviCommand& cmd) {
    const CString& name = cmd.target;
    // The reverse of OnOffIndex: index 0 stores 1 and any other index stores 0. A stored 2 stays 2
    // until its group is tapped, and then it becomes 1.
    const std::int32_t on = cmd.param1 == 0 ? 1 : 0;
    // Group index 2 stores priority 3.
    if (name == CString(kPriority))
        m_priority = cmd.param1 + 1;
    else if (name == CString(kUseTraffic))
        m_useTraffic = on;
    else if (name == CString(kTrafficReroute))
        m_trafficReroute = on;
    else if (name == CString(kInterval))
        m_interval = cmd.param1;
    else if (name == CString(kOffRoute))
        m_offRouteReroute = on;
    else
        return;
    // Reached only for the five known groups; any other name returns above and leaves the page
    // unchanged.
    m_changed = 1;
}

bool CRouteSearchPageListener::Save() {
    CNaviConfig& c = *m_config;
    // All five values are written, whether or not they were touched, so a priority clamped to 1 on
    // load is stored as 1.
    c.SetValue(SettingId::RouteSearchOption, m_priority);
    c.SetValue(SettingId::UseTraffic, m_useTraffic);
    c.SetValue(SettingId::TrafficResearch, m_trafficReroute);
    c.SetTrafficRerouteInterval(m_interval);
    c.SetValue(SettingId::ResearchOffRoute, m_offRouteReroute);
    m_changed = 0;
    return SaveFile();
}
