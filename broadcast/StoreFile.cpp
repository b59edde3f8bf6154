/*
 * Shared helpers of the broadcast stores: time packets are recognised and their month, day, hour
 * and minute packed into one word, save files are read only while fresh and rewritten with a new
 * time stamp, CP949 text is cut on character bounds, and FileFields walks a byte vector it does
 * not own, each read checking Left() before it moves the cursor.
 */
#include "broadcast/StoreFile.h"

#include "broadcast/ReceiverUtil.h"
#include "platform/files/CFileStatus.h"
#include "platform/files/WholeFile.h"
#include "platform/window/Window.h"

#include <cerrno>

bool IsBroadcastTimePacket(const unsigned char* payload, int length) {
    return payload && length >= 2 && (payload[0] & 0x20) && ((payload[1] >> 4) & 0x07) == 1;
}

bool ReadBroadcastTime(const unsigned char* payload, int length, std::uint32_t& packed) {
    if (!payload || length < 14) return false;
    unsigned month = payload[10], day = payload[11], hour = payload[12], minute = payload[13];
    // Hour 24 passes the check; e.g. bytes 10-13 of 3, 15, 9, 30 pack to 0x030F091E.
    if (month == 0 || month > 12 || day == 0 || day > 31 || hour > 24 || minute >= 60) return false;
    packed = month << 24 | day << 16 | hour << 8 | minute;
    return true;
}

CTime BroadcastTimeIn2002(std::uint32_t packed) {
    return CTime(2002, static_cast<int>(packed >> 24), static_cast<int>((packed >> 16) & 0xFF),
                 static_cast<int>((packed >> 8) & 0xFF), static_cast<int>(packed & 0xFF), 0);
}

std::uint32_t MinutesSince(std::uint32_t stamp) {
    // Signed difference, so a stamp ahead of the clock gives 0 rather than a wrapped age; an age
    // of 119 seconds gives 1 minute.
    std::int64_t age = static_cast<std::int64_t>(CurrentTimeValue()) - stamp;
    return age > 0 ? static_cast<std::uint32_t>(age / 60) : 0;
}

bool ReadFreshSaveFile(const char16_t* name, int freshMinutes, std::size_t maxBytes,
                       std::vector<unsigned char>& bytes, std::uint32_t* ageMinutes) {
    // Cleared first, so a refusal for staleness leaves no old bytes behind.
    bytes.clear();
    CFileStatus status;
    if (!CFileStatus::GetStatus(name, status)) return false;
    std::uint32_t stamp = static_cast<std::uint32_t>(status.m_mtime.GetTime());
    if (!StoreAgeMinutes(freshMinutes, stamp)) return false;
    if (ageMinutes) *ageMinutes = MinutesSince(stamp);
    return ReadWholeFile(name, bytes, maxBytes);
}

bool WriteSaveFile(const char16_t* name, const std::vector<unsigned char>& bytes) {
    if (!WriteFileAside(name, bytes)) return false;
    return SetDeviceFileTime(name, CurrentTimeValue()) != FALSE;
}

std::size_t Cp949Prefix(const unsigned char* text, std::size_t length, std::size_t max) {
    std::size_t at = 0;
    while (at < length) {
        // A lead byte from 0x81 takes its trail byte with it unless it is the last byte: with max
        // 2, "A" followed by a two-byte character stops at 1.
        std::size_t step = text[at] >= 0x81 && at + 1 < length ? 2 : 1;
        if (at + step > max) break;
        at += step;
    }
    return at;
}

bool FileFields::U8(std::uint8_t& v) {
    if (Left() < 1) return false;
    v = m_bytes[m_at++];
    return true;
}

bool FileFields::U16(std::uint16_t& v) {
    if (Left() < 2) return false;
    v = static_cast<std::uint16_t>(m_bytes[m_at] | m_bytes[m_at + 1] << 8);
    m_at += 2;
    return true;
}

bool FileFields::U32(std::uint32_t& v) {
    if (Left() < 4) return false;
    v = 0;
    // Little-endian: byte m_at + 3 is shifted in first, so bytes 01 02 03 04 give 0x04030201.
    for (int i = 3; i >= 0; --i) v = v << 8 | m_bytes[m_at + static_cast<std::size_t>(i)];
    m_at += 4;
    return true;
}

bool FileFields::Bytes(std::size_t count, std::string& out) {
    if (Left() < count) return false;
    out.assign(reinterpret_cast<const char*>(m_bytes.data() + m_at), count);
    m_at += count;
    return true;
}
