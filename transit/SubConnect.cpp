/*
 * Builds the subway route question as a 16-byte header and a 24-byte body of big-endian words,
 * reads the 16-byte reply header and its data, and holds that data with up to five route slots.
 * The data is a run of routes, each a 16-byte record followed by that record's station text.
 * SetRoutePoint walks this run, turning each record's words from network order in place, and
 * StationsReadable checks every station line before the answer is kept. The query methods read
 * record words and station lines from the held data. SaveRouteSub and OpenRouteSub store and
 * restore the data, with its header and the four coordinates, as a transit route file.
 */
#include "transit/SubConnect.h"

#include "platform/base/Text.h"
#include "platform/net/AxSocket.h"
#include "transit/TransitFile.h"

#include <algorithm>
#include <cstring>

using transit::TextCursor;

namespace {

// Sent as the last request header word, expected as the last reply header word, and written to the
// saved file.
constexpr std::int32_t kMagic = 12345;
// Each route in the reply data opens with a record of four 32-bit words: word 1 is the station
// count, word 2 the total stops and word 3 the length of the station text that follows.
constexpr int kRecordSize = 16;

std::uint32_t GetBE(const std::uint8_t* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Records are read little-endian only after SetRoutePoint has reversed their bytes; the reply
// header itself is read with GetBE.
std::int32_t GetLE(const std::uint8_t* p) {
    return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

// Each word takes four bytes, most significant first.
void PutBEWords(std::uint8_t* out, const std::uint32_t* words, int count) {
    for (int i = 0; i < count; ++i)
        for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<std::uint8_t>(words[i] >> (24 - 8 * b));
}

} // namespace

CSubConnect::CSubConnect() {
    // The request starts filled, so its fixed words are set even before the first SendInfo.
    InitSubRequest();
}

CSubConnect::~CSubConnect() = default;

void CSubConnect::InitSubRequest() {
    // The fixed words are set again before each question; the four zeros in the body are the
    // coordinate slots that SendInfo fills.
    const std::uint32_t header[4] = {5, 5, 24, kMagic};
    const std::uint32_t body[6] = {0, 0, 0, 0, 1000, 1000};
    std::copy(std::begin(header), std::end(header), m_requestHeader);
    std::copy(std::begin(body), std::end(body), m_requestBody);
}

int CSubConnect::SendInfo(CAxSocket& socket, ULONG startX, ULONG startY, ULONG destX, ULONG destY) {
    InitSubRequest();
    // X goes through the server conversion while Y is sent as given; GetStationInfo converts x
    // back.
    m_requestBody[0] = transit::MapToServerX(startX);
    m_requestBody[1] = startY;
    m_requestBody[2] = transit::MapToServerX(destX);
    m_requestBody[3] = destY;
    SetCoords(startX, startY, destX, destY);
    std::uint8_t header[16], body[24];
    PutBEWords(header, m_requestHeader, 4);
    PutBEWords(body, m_requestBody, 6);
    // Header and body go out as two sends; if either is short the result is -10, and after a short
    // header the body is not sent.
    if (socket.SendTimed(header, sizeof header, ReplyTimeout()) != sizeof header) return -10;
    if (socket.SendTimed(body, sizeof body, ReplyTimeout()) != sizeof body) return -10;
    return 0;
}

int CSubConnect::RecvInfo(CAxSocket& socket) {
    // Cleared first, so a failed header read leaves no header from an earlier reply.
    m_header = ReplyHeader{};
    std::uint8_t raw[16];
    if (socket.ReceiveTimed(raw, sizeof raw, ReplyTimeout()) != sizeof raw) return kReplyFailed;
    ReplyHeader h;
    h.status = GetBE(raw);
    h.routeCount = static_cast<std::int32_t>(GetBE(raw + 4));
    h.dataLength = static_cast<std::int32_t>(GetBE(raw + 8));
    h.magic = static_cast<std::int32_t>(GetBE(raw + 12));
    // Kept before the magic and status checks, so a rejected reply's words can still be seen in
    // m_header; the held answer stays untouched until the data read.
    m_header = h;
    if (h.magic != kMagic) return kReplyFailed;
    if (h.status != kStatusOk) return static_cast<int>(h.status);
    // Negative counts and oversize lengths are refused before allocating.
    if (h.routeCount < 0 || h.dataLength < 0 || h.dataLength > transit::kMaxReplyBytes) return kReplyFailed;

    // One extra byte for a terminating zero.
    auto data = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(h.dataLength) + 1);
    if (socket.ReceiveTimed(data.get(), h.dataLength, ReplyTimeout()) != h.dataLength) {
        // A short data read also drops the previously held answer.
        Hold(nullptr, 0, ReplyHeader{});
        return kReplyFailed;
    }
    data[static_cast<std::size_t>(h.dataLength)] = 0;
    Hold(std::move(data), h.dataLength, h);
    // An answer that does not hold together (more stations than its text holds, a station line
    // that cannot be read) is no answer: nothing is held, nothing can be saved.
    if (!SetRoutePoint(static_cast<ULONG>(h.routeCount), 1) || !StationsReadable()) {
        Hold(nullptr, 0, ReplyHeader{});
        return kReplyFailed;
    }
    return 0;
}

bool CSubConnect::StationsReadable() const {
    for (int r = 0; r < m_routesHeld; ++r) {
        const RouteSlot& s = m_routes[r];
        // The station count comes from record word 1, already in host order here, and the cursor
        // stops at the end of this route's own text, so a route cannot read into the next record.
        const std::int32_t stations = GetLE(s.record + 4);
        if (stations < 0) return false;
        TextCursor cursor(s.text, s.text + s.textLength);
        for (std::int32_t k = 0; k < stations; ++k) {
            std::string_view rest, name, direction, x, y;
            if (!cursor.Field('\n', rest)) return false;
            TextCursor fields(rest.data(), rest.data() + rest.size());
            // All four bar-separated fields must be present; GetStationInfo takes what follows the
            // fourth as the line.
            if (!fields.Field('|', name) || !fields.Field('|', direction) || !fields.Field('|', x) ||
                !fields.Field('|', y))
                return false;
        }
    }
    return true;
}

void CSubConnect::Hold(std::unique_ptr<std::uint8_t[]> data, std::int32_t length, const ReplyHeader& header) {
    m_data = std::move(data);
    // A null buffer forces the length to zero.
    m_dataLength = m_data ? length : 0;
    m_heldHeader = header;
    // The slots point into the old buffer, so they are emptied whenever it changes.
    for (RouteSlot& s : m_routes) s = RouteSlot{};
    m_routesHeld = 0;
}

// Reverses one 4-byte word in place; on big-endian network data this gives the little-endian order
// that GetLE reads.
void CSubConnect::NtoH(std::uint8_t* word) {
    std::reverse(word, word + 4);
}

bool CSubConnect::SetRoutePoint(ULONG routeCount, int convert) {
    for (RouteSlot& s : m_routes) s = RouteSlot{};
    m_routesHeld = 0;
    if (!m_data) return false;
    // At most five routes: a reply announcing 8 still gives five slots, and the data after the
    // fifth route is kept but not indexed.
    const int wanted = static_cast<int>(std::min<ULONG>(routeCount, kMaxRoutes));
    // A 64-bit position keeps pos plus record plus textLength from overflowing when textLength is
    // near the int32 maximum.
    std::int64_t pos = 0;
    for (int i = 0; i < wanted; ++i) {
        // With 100 data bytes and a first record whose text is 30 bytes, the second record starts
        // at 46 and needs bytes 46 to 61.
        if (pos + kRecordSize > m_dataLength) return false;
        std::uint8_t* record = m_data.get() + pos;
        // Conversion rewrites the held buffer in place, so it must happen only once: a second pass
        // would turn the words back. Replies pass 1; a saved file holds the converted buffer, so
        // OpenRouteSub passes 0.
        if (convert)
            for (int w = 0; w < 4; ++w) NtoH(record + 4 * w);
        const std::int32_t textLength = GetLE(record + 12);
        if (textLength < 0 || pos + kRecordSize + textLength > m_dataLength) return false;
        m_routes[i] = RouteSlot{record, reinterpret_cast<const char*>(record + kRecordSize), textLength};
        // A route counts only once both its record and its text fit; on failure the routes before
        // it stay.
        m_routesHeld = i + 1;
        pos += kRecordSize + textLength;
    }
    m_heldHeader.routeCount = m_routesHeld;
    return true;
}

const CSubConnect::RouteSlot* CSubConnect::Slot(int route) const {
    // Out-of-range or empty slots give nullptr, which turns the queries into -1 or 0.
    if (route < 0 || route >= m_routesHeld || !m_routes[route].record) return nullptr;
    return &m_routes[route];
}

// Expects a route that Slot has accepted; word is 0 to 3 of its 16-byte record.
std::int32_t CSubConnect::RecordWord(int route, int word) const {
    return GetLE(m_routes[route].record + 4 * word);
}

int CSubConnect::GetStopNum(int route) const {
    return Slot(route) ? RecordWord(route, 1) : -1;
}

int CSubConnect::GetTotalStop(int route) const {
    return Slot(route) ? RecordWord(route, 2) : -1;
}

int CSubConnect::GetStationInfo(int route, int station, SubLineInfo& info) const {
    const RouteSlot* s = Slot(route);
    // Stations are counted against record word 1. Unlike a bus route, the text has no route header
    // line, so station 0 is its first line.
    if (!s || station < 0 || station >= RecordWord(route, 1)) return 0;
    TextCursor cursor(s->text, s->text + s->textLength);
    for (int i = 0; i < station; ++i)
        if (!cursor.SkipLine()) return 0;
    std::string_view rest, name, direction, x, y, line;
    if (!cursor.Field('\n', rest)) return 0;
    TextCursor fields(rest.data(), rest.data() + rest.size());
    if (!fields.Field('|', name) || !fields.Field('|', direction) || !fields.Field('|', x) ||
        !fields.Field('|', y))
        return 0;
    line = std::string_view(fields.Pos(), static_cast<std::size_t>(rest.data() + rest.size() - fields.Pos()));
    // Built aside and copied only on success, so info stays unchanged on failure.
    SubLineInfo out{};
    transit::CopyField(out.name, sizeof out.name, name);
    transit::CopyField(out.direction, sizeof out.direction, direction);
    out.x = transit::ServerToMapX(transit::ParseNumber(x));
    out.y = transit::ParseNumber(y);
    transit::CopyField(out.line, sizeof out.line, line);
    info = out;
    return 1;
}

int CSubConnect::SaveRouteSub(const char16_t* path) {
    if (!m_data) {
        transit::ShowNotice(u"탐색된 경로가 없습니다.");
        return 0;
    }
    transit::TransitFileContent content;
    std::copy(Coords(), Coords() + 4, content.coords);
    // The header words follow the reply's order of status, routes, length and magic; the payload
    // is the whole buffer with its records already in host order.
    content.header = {static_cast<std::int32_t>(kStatusOk), m_routesHeld, m_dataLength, kMagic};
    content.payload.assign(reinterpret_cast<const char*>(m_data.get()),
                           static_cast<std::size_t>(m_dataLength));
    const auto status = transit::WriteTransitFile(path, transit::kSubwayFileKind, content);
    if (status == transit::TransitFileStatus::Ok) return 1;
    if (status == transit::TransitFileStatus::CannotOpen)
        transit::ShowNotice(u"Fail to Save Subway Route");
    else
        transit::ShowNotice(transit::FileErrorText(status, path).c_str());
    return 0;
}

int CSubConnect::OpenRouteSub(const char16_t* path) {
    if (!path) return 0;
    transit::TransitFileContent content;
    const auto status = transit::ReadTransitFile(path, transit::kSubwayFileKind, 4, 2, content);
    switch (status) {
    case transit::TransitFileStatus::Ok:
        break;
    case transit::TransitFileStatus::CannotOpen:
        transit::ShowNotice(u"Fail to Open Subway Route File");
        return 0;
    case transit::TransitFileStatus::WrongKind:
        transit::ShowNotice(u"지하철용 탐색데이타가 아닙니다.");
        return 0;
    default:
        transit::ShowNotice(transit::FileErrorText(status, path).c_str());
        return 0;
    }
    ReplyHeader h;
    h.status = static_cast<std::uint32_t>(content.header[0]);
    h.routeCount = content.header[1];
    h.dataLength = content.header[2];
    h.magic = content.header[3];
    auto data = std::make_unique<std::uint8_t[]>(content.payload.size() + 1);
    std::memcpy(data.get(), content.payload.data(), content.payload.size());

    // Parse into a scratch object first, so a damaged file leaves the held answer as it was.
    CSubConnect scratch;
    scratch.Hold(std::move(data), h.dataLength, h);
    // A damaged file reports TooShort, whichever check failed.
    if (h.routeCount < 0 || !scratch.SetRoutePoint(static_cast<ULONG>(h.routeCount), 0) ||
        !scratch.StationsReadable()) {
        transit::ShowNotice(transit::FileErrorText(transit::TransitFileStatus::TooShort, path).c_str());
        return 0;
    }
    // The coordinates and the header change only after the file has parsed.
    SetCoords(content.coords);
    m_header = h;
    // Moving the unique_ptr keeps the buffer's address, so the slot pointers copied from the
    // scratch object below still point into the data now held here.
    m_data = std::move(scratch.m_data);
    m_dataLength = scratch.m_dataLength;
    m_heldHeader = scratch.m_heldHeader;
    m_routesHeld = scratch.m_routesHeld;
    std::copy(std::begin(scratch.m_routes), std::end(scratch.m_routes), m_routes);
    return 1;
}
