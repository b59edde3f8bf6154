/*
 * Hosts the weather map in a property page whose dialog template is registered once per process.
 * OnInitDialog fills both drop-down lists and resets the map; a change in a list updates the map
 * and asks for a redraw. A map tap goes to the map first; when it changed something, the report
 * box is shown or hidden and the tapped place's line is selected. OnPaint renames the day entries,
 * draws the map off screen and copies it to kOrigin.
 */
#include "broadcastpages/WeatherPage.h"

#include "broadcastpages/DARCWeather.h"
#include "platform/base/CTime.h"

#include <mutex>
#include <string>

IMPLEMENT_DYNCREATE(CWeatherPage, CPropertyPage)

namespace {

// The order follows the map's Mode values, so a list index is the mode itself.
const char16_t* const kModeNames[] = {u"날씨", u"기온", u"눈/비 확률"};
// An index here is the day handed to the map; days 4 to 8 show the weekly map.
const char16_t* const kDayNames[CWeatherPage::kDays] = {u"현재",  u"오늘",  u"내일",  u"모레", u"3일후",
                                                        u"4일후", u"5일후", u"6일후", u"7일후"};
constexpr const char16_t* kRainFirstDay = u"현재강수량";

void RegisterWeatherTemplate() {
    static std::once_flag once;
    // call_once registers the template a single time, however many pages are built and from
    // whichever threads.
    std::call_once(once, [] {
        DialogTemplateInfo t;
        t.dialogUnits = true;
        t.rect = RECT{0, 0, 137, 153};
        t.style = WS_CHILD | DS_CONTROL;
        t.title = u"기상";
        const DWORD box = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;
        t.items = {
            // The report box starts hidden: it shows only with a region chosen.
            {static_cast<int>(CWeatherPage::IDC_REPORT), WC_EDIT, RECT{7, 101, 7 + 125, 101 + 38},
             WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE, u""},
            // A combo box's rectangle reaches down to the bottom of its open list.
            {static_cast<int>(CWeatherPage::IDC_COMBO_MODE), WC_COMBOBOX, RECT{4, 3, 4 + 48, 3 + 56}, box,
             u""},
            {static_cast<int>(CWeatherPage::IDC_COMBO_DAY), WC_COMBOBOX, RECT{78, 3, 78 + 57, 3 + 95}, box,
             u""},
        };
        AfxRegisterDialogTemplate(CWeatherPage::IDD, t);
    });
}

} // namespace

void CWeatherPage::RegisterTemplate() {
    RegisterWeatherTemplate();
}

CWeatherPage::CWeatherPage() : CPropertyPage(IDD), m_map(std::make_unique<WeatherMapCtrl>()) {
    RegisterTemplate();
}

CWeatherPage::~CWeatherPage() = default;

void CWeatherPage::SetRcBuilder(NaviRcBuilder* builder) {
    m_builder = builder;
    if (builder) m_map->LoadImages(builder);
}

void CWeatherPage::OnSheetDestroy() {
    m_map->ReleaseImages();
}

// Binds the three member controls to the template's items.
void CWeatherPage::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_REPORT, m_report);
    DDX_Control(dx, IDC_COMBO_MODE, m_modeBox);
    DDX_Control(dx, IDC_COMBO_DAY, m_dayBox);
}

const char16_t* CWeatherPage::FirstDayName() const {
    return m_map->GetMode() == WeatherMapCtrl::kPrecipitation ? kRainFirstDay : kDayNames[0];
}

// The lists are filled in table order so that list indices equal modes and days.
BOOL CWeatherPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    for (const char16_t* name : kModeNames) m_modeBox.AddString(name);
    for (const char16_t* name : kDayNames) m_dayBox.AddString(name);
    m_report.ShowWindow(SW_HIDE);
    m_map->SetDay(0);
    m_map->SetRegion(0);
    m_map->SetMode(WeatherMapCtrl::kWeather);
    m_map->ClearTapped();
    m_modeBox.SetCurSel(m_map->GetMode());
    m_dayBox.SetCurSel(m_map->GetDay());
    return TRUE;
}

BOOL CWeatherPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == CBN_SELCHANGE && id == IDC_COMBO_MODE) {
        OnSelChangeMode();
        return TRUE;
    }
    if (code == CBN_SELCHANGE && id == IDC_COMBO_DAY) {
        OnSelChangeDay();
        return TRUE;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// A list without a selection reports -1, which falls outside the range and is ignored.
void CWeatherPage::OnSelChangeMode() {
    const int mode = m_modeBox.GetCurSel();
    if (mode < WeatherMapCtrl::kWeather || mode > WeatherMapCtrl::kPrecipitation) return;
    m_map->SetMode(mode);
    // The first day entry names what the mode shows of the current weather.
    CString first;
    if (m_dayBox.GetCount() > 0) m_dayBox.GetLBText(0, first);
    if (first != FirstDayName()) {
        const bool selected = m_dayBox.GetCurSel() == 0;
        // Removing the entry drops a selection on it, so the selection is put back afterwards.
        m_dayBox.DeleteString(0);
        m_dayBox.InsertString(0, FirstDayName());
        if (selected) m_dayBox.SetCurSel(0);
    }
    Invalidate(FALSE);
}

// A region map on days 0-3 gets its report for the new day; the weekly map hides the box; the
// country map leaves it as it is.
void CWeatherPage::OnSelChangeDay() {
    const int day = m_dayBox.GetCurSel();
    if (day < 0 || day >= kDays) return;
    m_map->SetDay(static_cast<std::uint8_t>(day));
    if (m_map->IsWeeklyMap())
        m_report.ShowWindow(SW_HIDE);
    else if (m_map->GetRegion() != 0)
        ShowReport();
    Invalidate(FALSE);
}

void CWeatherPage::ShowReport() {
    const int row = m_map->GetRegionIndex();
    if (m_map->GetRegion() == 0 || row < 0 || m_map->IsWeeklyMap()) {
        m_report.ShowWindow(SW_HIDE);
        return;
    }
    CString report;
    // The country-map row is the store's region group for the report.
    CDARCWeather::instance()->getLocalInfo(row, m_map->GetDay(), &report);
    // The same text again keeps where the box was scrolled to.
    CString shown;
    m_report.GetWindowText(shown);
    if (shown != report) m_report.SetWindowText(report);
    m_report.ShowWindow(SW_SHOW);
}

// With report "A :1\r\nB :2" and place B, the match sits at 6 and one line break lies before it,
// so line is 1 and the selection runs from 6 to 10. Scrolling by the difference from the first
// visible line puts that line at the top. The tap is forgotten first, so a place that is not found
// is forgotten too.
void CWeatherPage::SelectPlaceLine() {
    const std::u16string name = m_map->TappedPlaceName();
    m_map->ClearTapped();
    if (name.empty()) return;
    CString text;
    m_report.GetWindowText(text);
    const std::u16string report(text.GetString(), static_cast<std::size_t>(text.GetLength()));
    const std::size_t at = report.find(name + u" :");
    if (at == std::u16string::npos) return;
    int line = 0;
    for (std::size_t p = report.find(u"\r\n"); p != std::u16string::npos && p < at;
         p = report.find(u"\r\n", p + 2))
        ++line;
    std::size_t end = report.find(u"\r\n", at);
    if (end == std::u16string::npos) end = report.size();
    m_report.LineScroll(line - m_report.GetFirstVisibleLine());
    m_report.SetSel(static_cast<int>(at), static_cast<int>(end), TRUE);
}

// The base handler runs whether or not the tap changed anything.
void CWeatherPage::OnLButtonUp(UINT flags, CPoint point) {
    if (m_map->Tap(POINT{point.x, point.y})) {
        if (m_map->GetRegion() != 0)
            ShowReport();
        else
            m_report.ShowWindow(SW_HIDE);
        SelectPlaceLine();
        Invalidate(FALSE);
    }
    CPropertyPage::OnLButtonUp(flags, point);
}

void CWeatherPage::RefreshDayEntries() {
    unsigned char today = 0;
    // Nothing changes without a day from the store or before the list holds all nine entries.
    if (!CDARCWeather::instance()->getToday(today) || m_dayBox.GetCount() != kDays) return;
    // The broadcast's today in the current month, whole days from now.
    const CTime now = CTime::GetCurrentTime();
    // Going back by the day of the month and forward by today gives that day in the current month.
    // On the 20th with today 18, entry 1 shows 18 and entry 2 shows 19.
    const CTime base = now - CTimeSpan(now.GetDay(), 0, 0, 0) + CTimeSpan(today, 0, 0, 0);
    const int selected = m_dayBox.GetCurSel();
    bool changed = false;
    for (int i = 0; i < kDays; ++i) {
        CString entry;
        if (i == 0)
            entry = FirstDayName();
        else
            entry.Format(u"%s( %d 일)", kDayNames[i], (base + CTimeSpan(i - 1, 0, 0, 0)).GetDay());
        CString shown;
        m_dayBox.GetLBText(i, shown);
        if (shown == entry) continue;
        m_dayBox.DeleteString(static_cast<UINT>(i));
        m_dayBox.InsertString(i, entry);
        changed = true;
    }
    // Replacing entries drops the selection, so the earlier index is selected again.
    if (changed) m_dayBox.SetCurSel(selected);
}

void CWeatherPage::OnPaint() {
    RefreshDayEntries();
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    HDC memory = ::CreateCompatibleDC(dc);
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, WeatherMapCtrl::kWidth, WeatherMapCtrl::kHeight);
    // The map is drawn on white into a bitmap of map size and then copied to the page in one step.
    // The bitmap and memory DC are freed even when only one of them was created.
    if (memory && bitmap) {
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        const RECT all{0, 0, WeatherMapCtrl::kWidth, WeatherMapCtrl::kHeight};
        ::FillRect(memory, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        m_map->Draw(memory);
        ::BitBlt(dc, WeatherMapCtrl::kOrigin.x, WeatherMapCtrl::kOrigin.y, WeatherMapCtrl::kWidth,
                 WeatherMapCtrl::kHeight, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
    }
    if (bitmap) ::DeleteObject(bitmap);
    if (memory) ::DeleteDC(memory);
    ::EndPaint(m_hWnd, &ps);
}
