/*
 * Turns the fog effects of a level file into entity text. Each effect name is looked up among the
 * script looks, and each one with a usable fog distance becomes one entity. The surface plane is
 * reached through a chain of indices, effect to brush to side to plane, each checked against its
 * lump before it is followed.
 */
#include "tools/lib/map_fog.h"

#include <cstring>

#include "assets/bsp_file.h"
#include "assets/level_look.h"
#include "tools/lib/map_view.h"

MapFogs mapFogs(const std::string& bsp, const std::map<std::string, ShaderLook>& looks) {
    MapFogs fogs;
    const BspFile file = readBspFile(reinterpret_cast<const uint8_t*>(bsp.data()), bsp.size());
    const DiskRecords<DiskEffect> effects = lumpRecords<lumpEffects>(file);
    const DiskRecords<DiskBrush> brushes = lumpRecords<lumpBrushes>(file);
    const DiskRecords<DiskBrushSide> sides = lumpRecords<lumpBrushSides>(file);
    const DiskRecords<DiskPlane> planes = lumpRecords<lumpPlanes>(file);
    // The limit counts the fogs written, not the effects looked at. `e` is written as the effect's
    // index, so skipped effects leave gaps in the numbering.
    for (int32_t e = 0; e < effects.count && size_t(fogs.volumes) < mostLevelFogs; ++e) {
        const DiskEffect effect = effects[e];
        // The name field has a fixed size and may fill it without a terminating zero.
        const std::string name(effect.name, strnlen(effect.name, sizeof effect.name));
        const auto look = looks.find(lookupKey(name));
        // Written as a negated comparison so that a NaN distance is skipped as well.
        if (look == looks.end() || !look->second.fog || !(look->second.fogDistance > 0.0f)) continue;
        const ShaderLook& fog = look->second;
        std::string text = "{\n\"classname\" \"quendorax_fog\"\n\"effect\" \"" + std::to_string(e) + "\"\n\"color\" \"" +
                           entityNumbers(fog.fogColour, 3) + "\"\n\"distance\" \"" + entityNumbers(&fog.fogDistance, 1) +
                           "\"\n";
        // The side's plane faces out of the brush; the fog's depth grows inward.
        // Negative indices turn into huge ones, which no lump holds.
        const uint32_t brush = uint32_t(int32_t(effect.brush)), side = uint32_t(int32_t(effect.visibleSide));
        if (brush < uint32_t(brushes.count) && side < uint32_t(int32_t(brushes[brush].sideCount))) {
            // Added in 64 bits, so that a huge first side cannot wrap round to a valid index. A
            // side out of range yields ~0u, which fails the plane check below.
            const uint64_t at = uint64_t(uint32_t(int32_t(brushes[brush].firstSide))) + side;
            const uint32_t plane = at < uint64_t(sides.count) ? uint32_t(int32_t(sides[int64_t(at)].plane)) : ~0u;
            if (plane < uint32_t(planes.count)) {
                // Points on the plane satisfy normal · point = distance, so the depth is distance
                // - normal · point. A top side with normal 0 0 1 and distance 64 gives "0 0 -1
                // 64": depth 0 at z = 64, and 64 at z = 0.
                const DiskPlane p = planes[plane];
                // 0 - x rather than -x: no sign on a zero.
                const float surface[4] = {0.0f - p.normal[0], 0.0f - p.normal[1], 0.0f - p.normal[2], p.distance};
                text += "\"surface\" \"" + entityNumbers(surface, 4) + "\"\n";
            }
        }
        fogs.text += text + "}\n";
        ++fogs.volumes;
    }
    return fogs;
}
