#include "tools/lib/map_fog.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "assets/bsp_disk.h"
#include "assets/level_look.h"

namespace {

// The records of `lump`; none when the lump lies outside the file.
template <typename Disk>
std::vector<Disk> lumpRecords(const std::string& bsp, int lump) {
    int32_t offset = 0, length = 0;
    lumpEntry(reinterpret_cast<const uint8_t*>(bsp.data()), lump, offset, length);
    std::vector<Disk> records;
    if (!lumpInside(offset, length, bsp.size())) return records;
    const size_t count = size_t(length) / sizeof(Disk);
    for (size_t i = 0; i < count; ++i)
        records.push_back(diskRecord<Disk>(reinterpret_cast<const uint8_t*>(bsp.data()) + offset, int64_t(i)));
    return records;
}

// Without a sign on zero.
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value) + 0.0);
    return text;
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
                           number(fog.fogColour[0]) + " " + number(fog.fogColour[1]) + " " + number(fog.fogColour[2]) +
                           "\"\n\"distance\" \"" + number(fog.fogDistance) + "\"\n";
        // The side's plane faces out of the brush; the fog's depth grows inward.
        // Negative indices turn into huge ones, which no lump holds.
        const uint32_t brush = uint32_t(littleLong(effect.brush)), side = uint32_t(littleLong(effect.visibleSide));
        if (brush < brushes.size() && side < uint32_t(littleLong(brushes[brush].sideCount))) {
            const uint64_t at = uint64_t(uint32_t(littleLong(brushes[brush].firstSide))) + side;
            const uint32_t plane = at < sides.size() ? uint32_t(littleLong(sides[size_t(at)].plane)) : ~0u;
            if (plane < planes.size()) {
                const DiskPlane& p = planes[plane];
                text += "\"surface\" \"" + number(-littleFloat(p.normal[0])) + " " + number(-littleFloat(p.normal[1])) +
                        " " + number(-littleFloat(p.normal[2])) + " " + number(littleFloat(p.distance)) + "\"\n";
            }
        }
        fogs.text += text + "}\n";
        ++fogs.volumes;
    }
    return fogs;
}
