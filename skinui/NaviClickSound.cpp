/*
 * Loads a skin's click sound into memory and plays it on request. ReadSoundFile reads the whole
 * file. It keeps the bytes only if they start with a RIFF header whose declared size fits within
 * what was read, and ParseWav accepts the trimmed image. Load points it at "click.wav" in a
 * folder. Play hands the kept bytes to the system player asynchronously, and does nothing when
 * nothing was loaded.
 */
#include "skinui/NaviClickSound.h"

#include "base/BinFile.h"
#include "platform/sound/Sound.h"

bool ReadSoundFile(const CString& path, std::vector<BYTE>& out) {
    out.clear();
    CBinFile file(path.GetString());
    if (file.Open(CBinFile::kModeRead) < 0) return false;
    const long size = file.GetSize();
    // Twelve bytes is the smallest file that holds the "RIFF" tag, the size field and the form
    // type. Anything over kMaxControlSound is refused before any allocation.
    if (size < 12 || static_cast<std::size_t>(size) > kMaxControlSound) {
        file.Close();
        return false;
    }
    std::vector<BYTE> data(static_cast<std::size_t>(size));
    const int read = file.Read(data.data(), static_cast<int>(size));
    file.Close();
    if (read < 12) return false;
    // Read may return fewer bytes than the file size, and only those bytes are kept.
    data.resize(static_cast<std::size_t>(read));
    // The player copies a memory image by the size in its RIFF header: that size must lie
    // within what was read, and the image must parse within it.
    if (data[0] != 'R' || data[1] != 'I' || data[2] != 'F' || data[3] != 'F') return false;
    // This is the little-endian 32-bit size of everything after the first eight bytes.
    const std::size_t riff = static_cast<std::size_t>(data[4]) | static_cast<std::size_t>(data[5]) << 8 |
                             static_cast<std::size_t>(data[6]) << 16 |
                             static_cast<std::size_t>(data[7]) << 24;
    // No underflow is possible: data holds at least 12 bytes here. Example: with 1000 bytes read,
    // a header size of 500 gives an image of 508 bytes, and a header size of 993 is refused.
    if (riff > data.size() - 8) return false;
    data.resize(riff + 8);
    if (!ParseWav(data.data(), data.size(), nullptr)) return false;
    out = std::move(data);
    return true;
}

void NaviClickSound::Load(const CString& folder) {
    CString path = folder;
    path += CString(u"\\click.wav");
    // On failure m_sound is left empty, so Play stays silent.
    ReadSoundFile(path, m_sound);
}

void NaviClickSound::Play() {
    if (m_sound.empty()) return;
    ::PlaySoundW(reinterpret_cast<LPCWSTR>(m_sound.data()), nullptr, SND_ASYNC | SND_MEMORY);
}
