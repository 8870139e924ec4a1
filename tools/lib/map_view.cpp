#include "tools/lib/map_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assets/level_look.h"
#include "tools/lib/bsp_writer.h"

float mapViewDistance(const Level& level) {
    if (level.models.empty()) return 0.0f;
    const BspModel& world = level.models[0];
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double size = double(world.maxs[k]) - double(world.mins[k]);
        sum += std::isfinite(size) ? size * size : 0.0;
    }
    const double diagonal = std::ceil(std::sqrt(sum));
    return float(std::clamp(diagonal, double(viewFarPlane), double(longestViewDistance)));
}

std::vector<std::string> skyBoxPictureNames(const std::string& box) {
    std::vector<std::string> names;
    for (const char* side : skyBoxSides) names.push_back(box + "_" + side);
    return names;
}

MapSky chooseMapSky(const Level& level, const std::map<std::string, ShaderLook>& looks, const ArchiveSet& set,
                    const std::map<std::string, std::string>& pictures) {
    MapSky sky;
    std::vector<bool> used(level.textures.size(), false);
    for (const BspFace& face : level.faces)
        if (isDrawnFace(face) && face.texture >= 0 && size_t(face.texture) < used.size()) used[size_t(face.texture)] = true;
    for (size_t t = 0; t < level.textures.size(); ++t) {
        if (!used[t]) continue;
        const auto look = looks.find(lookupKey(level.textures[t].name));
        if (look == looks.end() || !look->second.sky) continue;
        if (!look->second.farBox.empty() && skyBoxNameAllowed(look->second.farBox)) {
            std::vector<TexturePlan> plans = planTextures(skyBoxPictureNames(look->second.farBox), set, {});
            const bool whole = std::all_of(plans.begin(), plans.end(),
                                           [](const TexturePlan& plan) { return !plan.destination.empty(); });
            if (whole) {
                sky.box = look->second.farBox;
                sky.boxPictures = std::move(plans);
                return sky;
            }
        }
        const auto picture = pictures.find(lookupKey(level.textures[t].name));
        if (picture != pictures.end() && !picture->second.empty()) {
            sky.layer = true;
            sky.layerTexture = level.textures[t].name;
            std::copy(look->second.scroll, look->second.scroll + 2, sky.scroll);
            std::copy(look->second.scale, look->second.scale + 2, sky.scale);
        }
        return sky;
    }
    return sky;
}

std::string viewEntityText(float distance, const MapSky& sky) {
    std::string text = "{\n\"classname\" \"quendorax_view\"\n\"distance\" \"" + std::to_string(int(distance)) + "\"\n";
    if (!sky.box.empty()) text += "\"sky\" \"" + sky.box + "\"\n";
    if (sky.layer) {
        char numbers[128];
        std::snprintf(numbers, sizeof numbers, "%g %g %g %g", sky.scroll[0], sky.scroll[1], sky.scale[0], sky.scale[1]);
        text += "\"sky_layer\" \"" + std::string(numbers) + "\"\n";
    }
    return text + "}\n";
}

std::string withEntityText(const std::string& bsp, const Level& level, const std::string& text) {
    std::string entities = level.entities;
    while (!entities.empty() && entities.back() == '\0') entities.pop_back();
    if (!entities.empty() && entities.back() != '\n') entities += '\n';
    entities += text;
    entities += '\0';
    return withReplacedLumps(bsp, {{lumpEntities, entities}});
}
