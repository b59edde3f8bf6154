// The GPS log: the panel's wish, the log file and the panel's figures (see GpsLog.h).
#include "app/gps/GpsLog.h"

#include "app/gps/LogPanelWnd.h"
#include "platform/files/Files.h"

namespace {

constexpr const char16_t* kUserFolder = u"\\My Documents\\Velko";

// The free bytes the user may write in a folder; false when the query fails.
bool FreeBytes(const CString& folder, std::uint64_t& bytes) {
    ULARGE_INTEGER free{};
    if (!GetDiskFreeSpaceExW(folder.GetString(), &free, nullptr, nullptr)) return false;
    bytes = free.QuadPart;
    return true;
}

} // namespace

CGpsLog::CGpsLog(std::function<CString()> dataFolder) : m_dataFolder(std::move(dataFolder)) {}

CGpsLog::~CGpsLog() = default;

bool CGpsLog::Start() {
    const CString folder = m_place.load() == 0 ? CString(kUserFolder) : m_dataFolder();
    // A log already open is kept: the file refuses a second opening.
    if (!m_file.Open(folder)) return false;
    m_logging = true;
    return true;
}

bool CGpsLog::Stop() {
    const bool wasOn = m_file.Close();
    m_logging = false;
    return wasOn;
}

void CGpsLog::Append(const char* bytes, int count) {
    m_file.Append(bytes, count);
}

CString CGpsLog::Path() const {
    return m_file.GetPath();
}

void CGpsLog::UpdatePanelFigures() {
    // The panel shows what it was given while it is up or logging.
    if (m_figures.open || m_wanted.load()) return;
    FreeBytes(kUserFolder, m_figures.memoryFree);
    // The data card: the data folder's first component ("\Storage Card" of "\Storage Card\MapData").
    const CString data = m_dataFolder();
    int cut = data.GetLength();
    for (int i = 1; i < data.GetLength(); ++i)
        if (data[i] == u'\\' || data[i] == u'/') {
            cut = i;
            break;
        }
    FreeBytes(data.Left(cut), m_figures.cardFree);
    m_figures.logging = m_logging.load();
    m_figures.place = m_place.load();
}

void CGpsLog::ShowPanel(CWnd* parent) {
    if (IsPanelShown()) return;
    if (!m_panel) m_panel = std::make_unique<CLogPanelWnd>();
    CLogPanelWnd& panel = *m_panel;
    panel.SetFreeSpace(m_figures.memoryFree, m_figures.cardFree);
    panel.SetLogging(m_wanted.load());
    panel.SelectStorage(m_place.load());
    // The panel's start/stop becomes the wish, which the GPS reader carries out on its next pass
    // (opening the log in the chosen folder, or closing it).
    panel.SetClosedHandler([this] {
        m_figures.open = false;
        if (!m_panel) return;
        m_place = m_panel->GetStorage();
        m_wanted = m_panel->IsLogging();
    });
    m_figures.open = panel.Create(parent) != FALSE;
}

bool CGpsLog::IsPanelShown() const {
    return m_panel && m_panel->IsOpen();
}
