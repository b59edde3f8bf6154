/*
 * Finds a display name for a map point: the nearest label from the configured label layers, or
 * failing that, the name of the road the route plan attaches the point to. The constructor reads
 * layer names from para.bin, opens each one, keeps only label-kind layers, then prepares the route
 * plan and road name table. Name uses these sources in that order and returns an empty string when
 * none gives a name.
 */
#include "tools/route/PointNames.h"

#include "base/BinFile.h"
#include "base/Coords.h"
#include "mapview/NearestLabel.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <cstring>

namespace {

// The drawing configuration's layer list (Color\para.bin): records of a 256-byte name (CP949,
// zero-padded) and 64 bytes of drawing parameters; a cut last record is left out, as the program
// leaves it.
constexpr std::size_t kNameBytes = 256, kRecordBytes = 320;

// Returns no names if the file fails to open, is empty or over 1 MiB, or reads short. For example,
// a 700-byte file gives two records and drops the last 60 bytes.
std::vector<std::u16string> LayerNames(const std::u16string& dataFolder) {
    std::vector<std::u16string> names;
    CBinFile file;
    const CString path = CString(dataFolder.c_str()) + u"\\Color\\para.bin";
    if (file.Open(path, CBinFile::kModeRead) != 0) return names;
    const long size = file.GetSize();
    if (size <= 0 || size > (1L << 20)) return names;
    std::vector<char> bytes(static_cast<std::size_t>(size));
    if (file.Read(bytes.data(), static_cast<int>(bytes.size())) != static_cast<int>(bytes.size()))
        return names;
    for (std::size_t at = 0; at + kRecordBytes <= bytes.size(); at += kRecordBytes) {
        const char* name = bytes.data() + at;
        const std::size_t length = static_cast<std::size_t>(std::find(name, name + kNameBytes, '\0') - name);
        if (length > 0) names.push_back(Cp949ToUtf16(std::string_view(name, length)));
    }
    return names;
}

} // namespace

CPointNames::CPointNames(const std::u16string& dataFolder) {
    for (const std::u16string& name : LayerNames(dataFolder)) {
        auto layer = std::make_unique<CMapLayerFile>();
        if (layer->Open(dataFolder.c_str(), name.c_str()) && layer->GetKind() == layerkind::kLabel)
            m_layers.push_back(std::move(layer));
    }
    // When Init returns 0, m_planOpen stays false and Name looks only at labels.
    m_planOpen = m_plan.Init(dataFolder.c_str()) != 0;
    m_roads.Load(dataFolder.c_str());
}

CString CPointNames::Name(Kind kind, std::int32_t x, std::int32_t y) {
    std::vector<CMapLayerFile*> layers;
    for (const auto& layer : m_layers) layers.push_back(layer.get());
    // The 21-byte buffer starts zeroed, and strnlen caps the copy at 20 bytes.
    char label[21] = {};
    if (FindNearestLabel(
            layers, x, y, [](CMapLayerFile& layer, std::int32_t cell) { return layer.LoadCell(cell) != 0; },
            label) &&
        label[0] != '\0')
        return CString(Cp949ToUtf16(std::string(label, strnlen(label, sizeof label - 1))));
    if (!m_planOpen) return CString();
    std::int32_t nx = 0, ny = 0;
    // SetPoint takes network coordinates, so the map point is converted first.
    MapToNetCoord(x, y, nx, ny);
    const CRoutePlan::PointResult attached = m_plan.SetPoint(kind, nx, ny);
    // A result below 1 means the point was not attached to a road.
    if (attached.result < 1) return CString();
    // The extra byte keeps a zero after kNameSize bytes of road name.
    char road[CRoadNameTable::kNameSize + 1] = {};
    if (!m_roads.GetRoadName(attached.pos.mapId, attached.pos.linkId, road, CRoadNameTable::kNameSize))
        return CString();
    return CString(Cp949ToUtf16(std::string(road, strnlen(road, CRoadNameTable::kNameSize))));
}
