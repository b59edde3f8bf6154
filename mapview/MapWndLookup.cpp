// What lies at the map centre: the nearest place-name label (proposed as the name of a point the
// user registers) and the two nearest objects of a symbol-and-text layer (the information bar).
#include "mapview/MapWnd.h"
#include "mapview/NearestLabel.h"

#include "platform/base/Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

template <class F>
void CMapWnd::VisitCells(CMapLayerFile& layer, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                         std::int32_t y1, F f) {
    VisitLayerCells(
        layer, ViewBox{x0, y0, x1, y1},
        [this](CMapLayerFile& l, std::int32_t cell) { return LoadCellWithRetry(l, cell); }, f);
}

int CMapWnd::GetNearestLabel(char* text21) {
    if (m_drag) return 0;
    std::int32_t cx = 0, cy = 0;
    GetCenter(cx, cy);
    std::vector<CMapLayerFile*> layers;
    for (int i = 0; i <= m_highest && i < kMaxLayers; ++i) layers.push_back(m_layers[i].get());
    FindNearestLabel(
        layers, cx, cy, [this](CMapLayerFile& l, std::int32_t cell) { return LoadCellWithRetry(l, cell); },
        text21);
    return 1;
}

int CMapWnd::FindNearestFeature(MapFeatureInfo* list, const char* layerName) {
    if (m_drag || !list) return 0;
    const std::u16string wanted = layerName ? Utf8ToUtf16(layerName) : std::u16string();
    CMapLayerFile* layer = nullptr;
    for (int i = 0; i <= m_highest && i < kMaxLayers && !layer; ++i) {
        CMapLayerFile* l = m_layers[i].get();
        if (!l || l->GetKind() != layerkind::kSymbolText || !l->GetHeader().IsTiled()) continue;
        if (m_shown[m_current][i]) {
            layer = l;
            break;
        }
        const CString& name = l->GetName();
        const std::size_t n = static_cast<std::size_t>(name.GetLength());
        if (wanted.size() >= n && wanted.compare(0, n, std::u16string_view(name.GetString(), n)) == 0)
            layer = l;
    }
    if (!layer) return 0;
    std::int32_t cx = 0, cy = 0;
    GetCenter(cx, cy);
    const std::int32_t x0 = cx - 455, y0 = cy - 555, x1 = cx + 455, y1 = cy + 555;
    int counted = 0;
    VisitCells(*layer, x0, y0, x1, y1, [&](const LayerRecord& r) {
        if (r.symbol == 0 || r.text.empty()) return;
        if (r.at.x < x0 || r.at.x > x1 || r.at.y < y0 || r.at.y > y1) return;
        ++counted;
        MapFeatureInfo info;
        const double dx = double(r.at.x) - cx, dy = double(r.at.y) - cy;
        info.distance = static_cast<std::int32_t>(std::sqrt(dx * dx + dy * dy));
        info.flags[0] = r.symbol;
        info.flags[1] = r.symbolSource;
        info.flags[2] = r.boxStyle;
        info.x = r.at.x;
        info.y = r.at.y;
        const std::string name = CutCp949(r.text, 20), text2 = CutCp949(r.text2, 20);
        std::memcpy(info.name, name.c_str(), name.size() + 1);
        info.number = static_cast<std::int32_t>(r.number);
        std::memcpy(info.text2, text2.c_str(), text2.size() + 1);
        // The nearer record stays in front; of two at the same distance the later goes first.
        int found = -1;
        if (list[1].distance != -1 && list[1].distance < info.distance)
            found = 1;
        else if (list[0].distance != -1 && list[0].distance < info.distance)
            found = 0;
        if (found == 1) return;
        // The marker drawn for the record stands on it: in the bird's-eye view the perspective
        // places it (off the view when the perspective rejects the point), else the flat transform.
        if (V().mode == 1) {
            std::int32_t sx = info.x, sy = info.y;
            PointToScreen(sx, sy);
            info.screenX = sx;
            info.screenY = sy;
        } else {
            POINT s;
            T().WorldToScreen(info.x, info.y, s);
            info.screenX = s.x;
            info.screenY = s.y;
        }
        if (found == 0) {
            list[1] = info;
        } else {
            if (list[0].distance != -1) list[1] = list[0];
            list[0] = info;
        }
    });
    return counted;
}
