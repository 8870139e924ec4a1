#include "tools/lib/map_fog.h"

#include <cstring>
#include <vector>

#include "assets/bsp_disk.h"
#include "assets/level_look.h"
#include "tools/lib/map_view.h"

namespace {

// The records of `lump`; none when the lump lies outside the file.
template <typename Disk>
std::vector<Disk> lumpRecords(const std::string& bsp, int lump) {
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bsp.data());
    int32_t offset = 0, length = 0;
    lumpEntry(data, lump, offset, length);
    std::vector<Disk> records;
    readLumpRecords<Disk>(data, bsp.size(), offset, length, [&](const Disk& record) { records.push_back(record); });
    return records;
}

}  // namespace

MapFogs mapFogs(const std::string& bsp, const std::map<std::string, ShaderLook>& looks) {
    MapFogs fogs;
    if (bsp.size() < bspHeaderSize) return fogs;
    const std::vector<DiskEffect> effects = lumpRecords<DiskEffect>(bsp, lumpEffects);
    const std::vector<DiskBrush> brushes = lumpRecords<DiskBrush>(bsp, lumpBrushes);
    const std::vector<DiskBrushSide> sides = lumpRecords<DiskBrushSide>(bsp, lumpBrushSides);
    const std::vector<DiskPlane> planes = lumpRecords<DiskPlane>(bsp, lumpPlanes);
    for (size_t e = 0; e < effects.size() && size_t(fogs.volumes) < mostLevelFogs; ++e) {
        const DiskEffect& effect = effects[e];
        const std::string name(effect.name, strnlen(effect.name, sizeof effect.name));
        const auto look = looks.find(lookupKey(name));
        if (look == looks.end() || !look->second.fog || !(look->second.fogDistance > 0.0f)) continue;
        const ShaderLook& fog = look->second;
        std::string text = "{\n\"classname\" \"quendorax_fog\"\n\"effect\" \"" + std::to_string(e) + "\"\n\"color\" \"" +
                           entityNumbers(fog.fogColour, 3) + "\"\n\"distance\" \"" + entityNumbers(&fog.fogDistance, 1) +
                           "\"\n";
        // The side's plane faces out of the brush; the fog's depth grows inward.
        // Negative indices turn into huge ones, which no lump holds.
        const uint32_t brush = uint32_t(littleLong(effect.brush)), side = uint32_t(littleLong(effect.visibleSide));
        if (brush < brushes.size() && side < uint32_t(littleLong(brushes[brush].sideCount))) {
            const uint64_t at = uint64_t(uint32_t(littleLong(brushes[brush].firstSide))) + side;
            const uint32_t plane = at < sides.size() ? uint32_t(littleLong(sides[size_t(at)].plane)) : ~0u;
            if (plane < planes.size()) {
                const DiskPlane& p = planes[plane];
                // 0 - x rather than -x: no sign on a zero.
                const float surface[4] = {0.0f - littleFloat(p.normal[0]), 0.0f - littleFloat(p.normal[1]),
                                          0.0f - littleFloat(p.normal[2]), littleFloat(p.distance)};
                text += "\"surface\" \"" + entityNumbers(surface, 4) + "\"\n";
            }
        }
        fogs.text += text + "}\n";
        ++fogs.volumes;
    }
    return fogs;
}
