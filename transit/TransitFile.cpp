/*
 * Builds and parses the transit route file byte by byte. WriteTransitFile lays out the kind byte,
 * the version character, four coordinates, a length word, the header words and the payload, then
 * hands the whole buffer to the file writer. ReadTransitFile checks the kind before reading the
 * rest of the fixed head, reads a caller-given number of header words, and takes the payload
 * length from one of them. It checks that length against the reply limit and the file size before
 * reading the payload. Both return a TransitFileStatus, which FileErrorText turns into the message
 * shown.
 */
#include "transit/TransitFile.h"

#include "platform/base/CString.h"
#include "platform/files/Files.h"
#include "platform/files/WholeFile.h"
#include "transit/TransitText.h"

namespace transit {
namespace {

// 1 kind byte + 1 version byte + four 4-byte coordinates + the 4-byte length word = 22 bytes
// before the header words.
constexpr std::size_t kFileHeadSize = 22;

// Appends low byte first, so 0x0001E240 becomes 40 E2 01 00 on every host.
void Put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The top byte is widened to uint32 before the shift by 24, so a byte of 0x80 or more does not
// shift into the sign bit of int; the lower three fit in int as promoted.
std::uint32_t Get32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Closes the handle when it leaves scope, so each early return in ReadTransitFile releases the
// file; copying is deleted so the handle is closed once.
class FileHandle {
public:
    explicit FileHandle(HANDLE h) : m_h(h) {}
    ~FileHandle() {
        if (Valid()) CloseHandle(m_h);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool Valid() const { return m_h != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_h; }
    // Reads exactly n bytes; false on an error or a short read (shortRead tells them apart).
    bool ReadExactly(void* buffer, DWORD n, bool& shortRead) const {
        DWORD got = 0;
        shortRead = false;
        if (!ReadFile(m_h, buffer, n, &got, nullptr)) return false;
        // A short read is only flagged when ReadFile itself succeeded, e.g. at the end of the
        // file; a failing ReadFile leaves it false.
        shortRead = got != n;
        return got == n;
    }

private:
    HANDLE m_h;
};

} // namespace

TransitFileStatus WriteTransitFile(const char16_t* path, std::uint8_t kind,
                                   const TransitFileContent& content) {
    // A null path is refused before any bytes are built.
    if (!path) return TransitFileStatus::CannotOpen;
    std::string bytes;
    bytes.push_back(static_cast<char>(kind));
    bytes.push_back('2');
    for (ULONG c : content.coords) Put32(bytes, c);
    // The length counts everything after this word: the header words at four bytes each plus the
    // payload, e.g. 5 words and a 100-byte payload give 120.
    Put32(bytes, static_cast<std::uint32_t>(content.payload.size() + 4 * content.header.size()));
    for (std::int32_t w : content.header) Put32(bytes, static_cast<std::uint32_t>(w));
    bytes += content.payload;

    // A new file that cannot be made is told apart from a write that fails: the user is told
    // one or the other.
    const std::string hostPath = DeviceFileToWrite(path);
    // An empty host path is reported as CannotOpen, the same as a file that cannot be made.
    if (hostPath.empty()) return TransitFileStatus::CannotOpen;
    WholeFileWriter file(hostPath);
    if (!file.Open()) return TransitFileStatus::CannotOpen;
    // The file counts as written only once Commit succeeds; either step failing gives WriteError.
    if (!file.Write(bytes) || !file.Commit()) return TransitFileStatus::WriteError;
    return TransitFileStatus::Ok;
}

TransitFileStatus ReadTransitFile(const char16_t* path, std::uint8_t kind, int headerWords,
                                  int payloadLengthWord, TransitFileContent& content) {
    if (!path) return TransitFileStatus::CannotOpen;
    FileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) return TransitFileStatus::CannotOpen;
    bool shortRead = false;
    unsigned char head[kFileHeadSize];
    // Only the kind byte is read first, so a file of another kind gets WrongKind even when it is
    // shorter than the head.
    if (!file.ReadExactly(head, 1, shortRead))
        return shortRead ? TransitFileStatus::TooShort : TransitFileStatus::ReadError;
    if (head[0] != kind) return TransitFileStatus::WrongKind;
    if (!file.ReadExactly(head + 1, kFileHeadSize - 1, shortRead))
        return shortRead ? TransitFileStatus::TooShort : TransitFileStatus::ReadError;
    TransitFileContent read;
    // Coordinates sit at offsets 2, 6, 10 and 14; the length word at offset 18 is read with the
    // head, but the payload length is taken from a header word instead.
    for (int i = 0; i < 4; ++i) read.coords[i] = Get32(head + 2 + 4 * i);
    std::vector<unsigned char> words(static_cast<std::size_t>(headerWords) * 4);
    if (!file.ReadExactly(words.data(), static_cast<DWORD>(words.size()), shortRead))
        return shortRead ? TransitFileStatus::TooShort : TransitFileStatus::ReadError;
    for (int i = 0; i < headerWords; ++i)
        read.header.push_back(static_cast<std::int32_t>(Get32(words.data() + 4 * i)));
    // payloadLengthWord must be below headerWords, since it indexes the words just read.
    const std::int32_t length = read.header[static_cast<std::size_t>(payloadLengthWord)];
    if (length < 0 || length > kMaxReplyBytes) return TransitFileStatus::TooShort;
    const DWORD size = GetFileSize(file.Get(), nullptr);
    // The file must hold the head, the header words and the payload before anything is allocated:
    // 5 header words and a 100-byte payload need 22 + 20 + 100 = 142 bytes.
    if (size == INVALID_FILE_SIZE || size < kFileHeadSize + words.size() + static_cast<DWORD>(length))
        return TransitFileStatus::TooShort;
    read.payload.resize(static_cast<std::size_t>(length));
    if (length > 0 && !file.ReadExactly(read.payload.data(), static_cast<DWORD>(length), shortRead))
        return shortRead ? TransitFileStatus::TooShort : TransitFileStatus::ReadError;
    // `content` is replaced only here, so on every failure the caller's previous content stays as
    // it was.
    content = std::move(read);
    return TransitFileStatus::Ok;
}

// TooShort and WriteError have their own texts; every other status, ReadError included, gets the
// reading text, and a null path gives an empty name.
std::u16string FileErrorText(TransitFileStatus status, const char16_t* path) {
    const CString name(path ? path : u"");
    switch (status) {
    case TransitFileStatus::TooShort:
        return FormatWide(u"An attempt was made to access %s past its end.", name.GetString());
    case TransitFileStatus::WriteError:
        return FormatWide(u"An error occurred while writing '%s'.", name.GetString());
    default:
        return FormatWide(u"An error occurred while reading '%s'.", name.GetString());
    }
}

} // namespace transit
