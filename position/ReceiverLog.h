// Decodes a recorded receiver log through the program's own decoder objects, one position record
// at a time: NMEA text, or the receiver unit's frames. The program's raw logs begin with the header
// "Start_Log" and its zero byte, which is skipped.
#pragma once

#include "position/GpsReceiver.h"
#include "position/NmeaParser.h"
#include "position/NmeaReceiver.h"
#include "position/ZarnReceiver.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The log in pieces of any size, as it is read: memory holds at most one unfinished line (NMEA)
// besides the decoders' own state, whatever the log's length.
class CReceiverLogDecoder {
public:
    using FixHandler = std::function<void(const GpsPosRecord&)>;
    // A line longer than this is handed over as it is, as if it ended there.
    static constexpr std::size_t kMaxPendingLine = 1 << 20;

    CReceiverLogDecoder(bool unitFrames, bool noDatumShift, FixHandler onFix);
    // The next bytes of the log.
    void Put(std::string_view bytes);
    // The end of the log: a last line without its line feed is decoded.
    void Finish();

private:
    void Feed(const char* data, std::size_t size);
    void Decode(const char* data, std::size_t size);

    CNmeaParser m_parser;
    CNmeaReceiver m_nmea;
    CZarnReceiver m_zarn;
    CGpsReceiver& m_receiver;
    bool m_unit;
    FixHandler m_onFix;
    bool m_headerChecked = false;
    std::string m_pending; // the start of the log until the header is known, then an unfinished line
};

void DecodeReceiverLog(std::string_view log, bool unitFrames, bool noDatumShift,
                       const std::function<void(const GpsPosRecord&)>& onFix);
