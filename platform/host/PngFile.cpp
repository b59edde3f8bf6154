/*
 * Encodes the bitmap as PNG and writes it to path; while the draw log is on, it also writes the
 * bitmap's draw records, one line each, to a draw.txt file beside the picture, and returns the
 * first write error.
 */
#include "platform/host/PngFile.h"

#include "platform/files/OutputFile.h"
#include "platform/gdi/DrawLog.h"

#include <vector>

bool WritePngFile(HBITMAP bitmap, const std::string& path, std::string& error) {
    std::vector<BYTE> data;
    if (!GdiEncodePng(bitmap, data)) {
        error = path + ": the picture cannot be encoded as PNG";
        return false;
    }
    if (!WriteOutputFile(path, data.data(), data.size(), error)) return false;
    if (!GdiDrawLogEnabled()) return true;
    // Only a name longer than ".png" loses that ending: "out/a.png" gives "out/a.draw.txt", while
    // "out/a.bmp" gives "out/a.bmp.draw.txt".
    const std::string stem =
        path.size() > 4 && path.ends_with(".png") ? path.substr(0, path.size() - 4) : path;
    std::string text;
    for (const GdiDrawRecord& r : GdiDrawLogRecords(bitmap)) text += GdiDrawRecordLine(r) + '\n';
    return WriteOutputFile(stem + ".draw.txt", text.data(), text.size(), error);
}
