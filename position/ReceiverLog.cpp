/*
 * Turns a receiver log into position fixes. Put takes the log in pieces and strips an optional
 * header from its start. Feed then cuts the rest into the steps the chosen receiver takes: a line
 * at a time for NMEA, a byte at a time for unit frames. Decode hands each step to the receiver and
 * calls the handler for every new position it reports. Finish must follow the last Put, so that a
 * short log or a last line without a line feed is still decoded.
 */
#include "position/ReceiverLog.h"

#include <cstring>
#include <utility>

namespace {
constexpr std::string_view kHeader = "Start_Log";
}

CReceiverLogDecoder::CReceiverLogDecoder(bool unitFrames, bool noDatumShift, FixHandler onFix)
    : m_nmea(&m_parser), m_receiver(unitFrames ? static_cast<CGpsReceiver&>(m_zarn) : m_nmea),
      m_unit(unitFrames), m_onFix(std::move(onFix)) {
    m_receiver.SetNoDatumShift(noDatumShift ? 1 : 0);
}

void CReceiverLogDecoder::Put(std::string_view bytes) {
    if (!m_headerChecked) {
        // The header and its zero byte are known once their eleven bytes (or the end) are in.
        m_pending.append(bytes);
        if (m_pending.size() <= kHeader.size()) return;
        m_headerChecked = true;
        std::string start = std::move(m_pending);
        m_pending.clear();
        std::size_t at = 0;
        if (std::string_view(start).substr(0, kHeader.size()) == kHeader)
            at = start[kHeader.size()] == 0 ? kHeader.size() + 1 : kHeader.size();
        Feed(start.data() + at, start.size() - at);
        return;
    }
    Feed(bytes.data(), bytes.size());
}

void CReceiverLogDecoder::Finish() {
    if (!m_headerChecked) {
        m_headerChecked = true;
        std::string start = std::move(m_pending);
        m_pending.clear();
        const std::size_t at =
            std::string_view(start).substr(0, kHeader.size()) == kHeader ? kHeader.size() : 0;
        Feed(start.data() + at, start.size() - at);
    }
    // Only NMEA mode leaves bytes here, since unit frames are fed one byte at a time and never
    // buffered.
    if (!m_pending.empty()) {
        std::string last = std::move(m_pending);
        m_pending.clear();
        Decode(last.data(), last.size());
    }
}

// One record is pending at a time, so the log goes in small steps: a line of NMEA, or a byte of
// frames (a frame completes when the byte 200 after its start arrives).
void CReceiverLogDecoder::Feed(const char* data, std::size_t size) {
    if (m_unit) {
        for (std::size_t i = 0; i < size; ++i) Decode(data + i, 1);
        return;
    }
    std::size_t at = 0;
    while (at < size) {
        const void* lf = std::memchr(data + at, '\n', size - at);
        if (!lf) {
            m_pending.append(data + at, size - at);
            // A line that reaches kMaxPendingLine without a line feed is decoded as it stands, and
            // buffering starts over.
            if (m_pending.size() >= kMaxPendingLine) {
                std::string line = std::move(m_pending);
                m_pending.clear();
                Decode(line.data(), line.size());
            }
            return;
        }
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1;
        // With nothing buffered, the line goes straight from the caller's bytes without a copy.
        if (m_pending.empty()) {
            Decode(data + at, end - at);
        } else {
            m_pending.append(data + at, end - at);
            std::string line = std::move(m_pending);
            m_pending.clear();
            Decode(line.data(), line.size());
        }
        at = end;
    }
}

void CReceiverLogDecoder::Decode(const char* data, std::size_t size) {
    // A fix is read only when PutData reports the new-position bit; if GetPosition still refuses,
    // the handler is not called.
    if (m_receiver.PutData(data, static_cast<int>(size)) & kGpsNewPosition) {
        GpsPosRecord fix;
        if (m_receiver.GetPosition(&fix)) m_onFix(fix);
    }
}

void DecodeReceiverLog(std::string_view log, bool unitFrames, bool noDatumShift,
                       const std::function<void(const GpsPosRecord&)>& onFix) {
    CReceiverLogDecoder decoder(unitFrames, noDatumShift, onFix);
    decoder.Put(log);
    decoder.Finish();
}
