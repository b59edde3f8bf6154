// Template bodies of CRecordList (included by RecordList.h).
#pragma once

#include "config/DamagedFile.h"
#include "platform/files/DeviceRoot.h"
#include "platform/store/StoreFile.h"

#include <cstring>
#include <string>

template <class R> bool CRecordList<R>::ReadHeader(CBinFile& file, std::int32_t& count) {
    std::uint8_t b[4] = {};
    if (file.Read(b, 4) != 4) return false;
    count = static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
    return true;
}

template <class R> bool CRecordList<R>::Load(CBinFile& file) {
    Clear();
    const int size = R().GetSize();
    if (size <= 0) return false;
    // Read what the file holds, up to one byte past the largest list, so that the count can be
    // checked against it: a damaged count must neither empty the list nor hide records. The
    // buffer is no larger than what is left of the file (and the one byte past it).
    const std::size_t most = 4 + static_cast<std::size_t>(kMaxRecords) * static_cast<std::size_t>(size);
    std::size_t room = most + 1;
    const long total = file.GetSize(), at = file.GetPosition();
    if (total >= 0 && at >= 0 && total >= at) room = std::min(room, static_cast<std::size_t>(total - at) + 1);
    std::vector<std::uint8_t> bytes(room, 0);
    std::size_t have = 0;
    while (have < bytes.size()) {
        const int got = file.Read(bytes.data() + have, static_cast<int>(bytes.size() - have));
        if (got <= 0) break;
        have += static_cast<std::size_t>(got);
    }
    if (have == 0) return false; // an empty file: the empty list the program creates
    std::int32_t count = -1;
    if (have >= 4)
        count = static_cast<std::int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                          (static_cast<std::uint32_t>(bytes[3]) << 24));
    const std::size_t body = have >= 4 ? have - 4 : 0;
    const std::size_t present = std::min<std::size_t>(body / static_cast<std::size_t>(size), kMaxRecords);
    m_damaged = have < 4 || have > most || body % static_cast<std::size_t>(size) != 0 ||
                count != static_cast<std::int32_t>(present);
    std::vector<R> records(present);
    for (std::size_t i = 0; i < present; ++i) {
        Prepare(records[i]);
        records[i].Read(bytes.data() + 4 + i * static_cast<std::size_t>(size));
    }
    m_records = std::move(records);
    m_count = static_cast<std::int32_t>(m_records.size());
    m_loaded = 1;
    return true;
}

template <class R> bool CRecordList<R>::WriteHeader(CBinFile& file) const {
    std::uint8_t b[4];
    const std::uint32_t c = static_cast<std::uint32_t>(m_count);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(c >> (8 * i));
    return file.Write(b, 4) == 4;
}

template <class R> std::vector<std::uint8_t> CRecordList<R>::Pack() {
    std::size_t total = 4;
    for (R& r : m_records) {
        Prepare(r);
        total += static_cast<std::size_t>(r.GetSize());
    }
    std::vector<std::uint8_t> bytes(total, 0);
    const std::uint32_t c = static_cast<std::uint32_t>(m_records.size());
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(c >> (8 * i));
    std::size_t at = 4;
    for (const R& r : m_records) {
        r.Write(bytes.data() + at);
        at += static_cast<std::size_t>(r.GetSize());
    }
    return bytes;
}

template <class R> bool CRecordList<R>::Save(CBinFile& file) {
    if (m_readOnly) return false;
    const std::vector<std::uint8_t> bytes = Pack();
    if (file.Write(bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size())) return false;
    m_loaded = 1;
    return true;
}

template <class R> bool CRecordList<R>::Add(const R& record) {
    if (m_records.size() >= static_cast<std::size_t>(kMaxRecords)) return false;
    m_records.push_back(record);
    m_count = static_cast<std::int32_t>(m_records.size());
    return true;
}

template <class R> bool CRecordList<R>::Remove(const R& record) {
    bool removed = false;
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        if (m_records[i].x == record.x && m_records[i].y == record.y) {
            m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
            break;
        }
    }
    m_count = static_cast<std::int32_t>(m_records.size());
    m_loaded = 1;
    return removed;
}

template <class R> bool CRecordList<R>::LoadFrom(const char16_t* path) {
    CBinFile file;
    if (file.Open(path, CBinFile::kModeRead) != 0) {
        Clear();
        return false;
    }
    const bool ok = Load(file);
    file.Close();
    return ok;
}

template <class R> bool CRecordList<R>::LoadUserFile(const char16_t* path) {
    const bool loaded = LoadFrom(path);
    if (!m_damaged) return loaded;
    // The damaged file stays the user's: kept aside under a name of its own, and the records
    // read from it written in its place. Where it cannot be moved, nothing may replace it.
    m_keptCopy = KeepDamagedFile(CString(path));
    if (m_keptCopy.IsEmpty()) {
        m_readOnly = true;
        return loaded;
    }
    SaveTo(path);
    return loaded;
}

template <class R> bool CRecordList<R>::SaveTo(const char16_t* path) {
    if (!path || m_readOnly) return false;
    const std::vector<std::uint8_t> bytes = Pack();
    if (!storefile::WriteReplacing(DeviceRoot::Resolve(path),
                                   std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        return false;
    m_loaded = 1;
    return true;
}
