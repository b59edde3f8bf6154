/*
 * Connects the reception interfaces to the receiver library. The decoder passes each batch of
 * bytes to the CDARC singleton. The stores open the six content singletons from one data folder.
 * When the stores close, the reasons for save files that could not be written go into a
 * process-wide list guarded by a mutex, which Unsaved reads.
 */
#include "app/traffic/BroadcastReceiver.h"

#include "broadcast/DARC.h"
#include "broadcast/FreqScanner.h"
#include "broadcast/Markup.h"
#include "broadcast/ShortText.h"
#include "broadcast/Stock.h"
#include "broadcast/StoreClose.h"
#include "broadcast/Traffic.h"
#include "broadcast/Weather.h"

#include <mutex>

namespace {

std::mutex g_unsavedLock;
std::vector<std::string> g_unsaved; // every store not saved by a closing, in the order closed

} // namespace

// The count is narrowed to unsigned long for SetData; ParseData's result is the packet count the
// reception cycle turns into a level.
int CReceiverDecoder::Decode(const std::uint8_t* bytes, std::size_t count) {
    CDARC* darc = CDARC::instance();
    darc->SetData(reinterpret_cast<const char*>(bytes), static_cast<unsigned long>(count));
    return darc->ParseData();
}

void CReceiverStores::OpenStores() {
    const CString folder(m_folder);
    CStock::instance()->openFile(folder);
    CTraffic::instance()->openFile(folder);
    CShortText::instance()->openFile(folder);
    CWeather::instance()->openFile(folder);
    CFreqScanner::instance()->openFile(folder);
    CMarkup::instance()->openFile(folder);
}

// Reasons from every close are appended and never cleared here, so Unsaved reports every close of
// the process.
void CReceiverStores::CloseStores() {
    std::vector<std::string> unsaved = CloseContentStores();
    if (unsaved.empty()) return;
    std::lock_guard lock(g_unsavedLock);
    for (std::string& why : unsaved) g_unsaved.push_back(std::move(why));
}

// Returns a copy taken under the lock, so a reader never sees the list while another thread's
// close is appending to it.
std::vector<std::string> CReceiverStores::Unsaved() {
    std::lock_guard lock(g_unsavedLock);
    return g_unsaved;
}

void CReceiverStores::ClearDownloadedTraffic() {
    CTraffic::instance()->SetTrafficValidTime(15);
}
