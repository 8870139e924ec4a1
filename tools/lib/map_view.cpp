/*
 * Turns a parsed level and the looks of its scripts into entity text that tells the game how far
 * to draw, which sky to show and which surfaces move, cycle frames or glow. A list of the textures
 * that drawn faces use limits both the sky choice and the stage table. chooseMapSky settles the
 * sky and plans its pictures, and viewEntityText then writes that result. mapStages builds its
 * text and its picture list in one pass, so the names in the text match where planAsStagePictures
 * puts the files.
 */
#include "tools/lib/map_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assets/level_look.h"

// The zero for a level without models skips the clamp, so a caller can tell it from a real
// distance. Spans of 3000, 4000 and 0 give a diagonal of 5000, which is then held between the two
// limits.
float mapViewDistance(const Level& level) {
    if (level.models.empty()) return 0.0f;
    const BspModel& world = level.models[0];
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double size = double(world.maxs[k]) - double(world.mins[k]);
        // An axis whose size is infinite or not a number adds nothing, since one such value would
        // spoil the whole sum and pass through the clamp.
        sum += std::isfinite(size) ? size * size : 0.0;
    }
    const double diagonal = std::ceil(std::sqrt(sum));
    return float(std::clamp(diagonal, double(viewFarPlane), double(longestViewDistance)));
}

std::string entityNumbers(const float* values, int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        char number[32];
        std::snprintf(number, sizeof number, "%g", double(values[k]));
        text += (k > 0 ? " " : "") + std::string(number);
    }
    return text;
}

namespace {

// A name the entity text can hold as a value: no quote, brace or control
// character (a hostile map's texture names are not trusted).
bool fitsEntityText(const std::string& name) {
    // The cast matters where char is signed: without it, bytes from 0x80 up would be negative and
    // be refused as control characters.
    for (const char c : name)
        if (c == '"' || c == '{' || c == '}' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    // An empty name is refused too, so mapStages can use this one test to ask whether a glow
    // exists at all.
    return !name.empty();
}

std::string withoutExtension(const std::string& name) {
    for (const char* extension : {".tga", ".jpg", ".TGA", ".JPG"})
        if (endsWith(name, extension)) return name.substr(0, name.size() - 4);
    return name;
}

// The fields of moves that do something, each prefixed.
std::string moveFields(const StageMoves& moves, const std::string& prefix) {
    // A default StageMoves is the measure of doing nothing, so a field left at its defaults writes
    // no line.
    const StageMoves still;
    std::string text;
    auto field = [&](const char* key, const float* values, const float* stillValues, int count) {
        // A field is written whole or not at all: if one of its numbers differs from the default,
        // all of them go out, because the values are read by position.
        if (std::equal(values, values + count, stillValues)) return;
        text += "\"" + prefix + key + "\" \"" + entityNumbers(values, count) + "\"\n";
    };
    field("scroll", moves.scroll, still.scroll, 2);
    field("scale", moves.scale, still.scale, 2);
    field("rotate", &moves.rotate, &still.rotate, 1);
    field("turb", moves.turb, still.turb, 3);
    field("stretch", moves.stretch, still.stretch, 4);
    return text;
}

// Which textures a drawn face uses.
std::vector<bool> texturesDrawn(const Level& level) {
    std::vector<bool> used(level.textures.size(), false);
    // The face's index comes from the map file, so it is checked at both ends before it marks a
    // texture.
    for (const BspFace& face : level.faces)
        if (isDrawnFace(face) && face.texture >= 0 && size_t(face.texture) < used.size()) used[size_t(face.texture)] = true;
    return used;
}

}  // namespace

std::string stagePictureName(const std::string& picture) {
    return stagePictureFolder + withoutExtension(picture);
}

void planAsStagePictures(std::vector<TexturePlan>& plans) {
    // An empty destination means the picture was not found and must stay empty, as callers test
    // for that. A second call on the same plans would add the folder twice.
    for (TexturePlan& plan : plans)
        if (!plan.destination.empty()) plan.destination = stagePictureFolder + plan.destination;
}

std::vector<std::string> skyBoxPictureNames(const std::string& box) {
    std::vector<std::string> names;
    for (const char* side : skyBoxSides) names.push_back(box + "_" + side);
    return names;
}

MapSky chooseMapSky(const Level& level, const std::map<std::string, ShaderLook>& looks, const ArchiveSet& set,
                    const std::map<std::string, std::string>& pictures) {
    MapSky sky;
    const std::vector<bool> used = texturesDrawn(level);
    for (size_t t = 0; t < level.textures.size(); ++t) {
        if (!used[t]) continue;
        const auto look = looks.find(lookupKey(level.textures[t].name));
        // Textures without a sky script are passed over. The first one that has such a script
        // decides the result, even if neither its box nor its picture can be used.
        if (look == looks.end() || !look->second.sky) continue;
        if (!look->second.farBox.empty() && skyBoxNameAllowed(look->second.farBox)) {
            std::vector<TexturePlan> plans = planTextures(skyBoxPictureNames(look->second.farBox), set, {});
            const bool whole = std::all_of(plans.begin(), plans.end(),
                                           [](const TexturePlan& plan) { return !plan.destination.empty(); });
            // A box with even one side missing is dropped whole, and the same texture is then
            // tried as a layer.
            if (whole) {
                sky.box = look->second.farBox;
                sky.pictures = std::move(plans);
                return sky;
            }
        }
        const auto picture = pictures.find(lookupKey(level.textures[t].name));
        if (picture != pictures.end() && !picture->second.empty()) {
            sky.layer = true;
            sky.layerTexture = level.textures[t].name;
            const std::string& glow = look->second.glow;
            if (!glow.empty() && fitsEntityText(glow)) {
                std::vector<TexturePlan> plans = planTextures({withoutExtension(glow)}, set, {});
                // One name was asked for, so the first plan is the glow's; without a destination
                // the layer stays, only without its glow.
                if (!plans[0].destination.empty()) {
                    planAsStagePictures(plans);
                    sky.glow = stagePictureName(glow);
                    sky.pictures = std::move(plans);
                    std::copy(look->second.glowMoves.scroll, look->second.glowMoves.scroll + 2, sky.glowScroll);
                    std::copy(look->second.glowMoves.scale, look->second.glowMoves.scale + 2, sky.glowScale);
                }
            }
            std::copy(look->second.moves.scroll, look->second.moves.scroll + 2, sky.scroll);
            std::copy(look->second.moves.scale, look->second.moves.scale + 2, sky.scale);
        }
        return sky;
    }
    return sky;
}

std::string viewEntityText(float distance, const MapSky& sky) {
    std::string text = "{\n\"classname\" \"quendorax_view\"\n\"distance\" \"" + std::to_string(int(distance)) + "\"\n";
    if (!sky.box.empty()) text += "\"sky\" \"" + sky.box + "\"\n";
    if (sky.layer) {
        // Four numbers in a fixed order, scroll before scale: an unmoved layer gives "0 0 1 1".
        text += "\"sky_layer\" \"" + entityNumbers(sky.scroll, 2) + " " + entityNumbers(sky.scale, 2) + "\"\n";
        if (!sky.glow.empty())
            text += "\"sky_glow\" \"" + sky.glow + "\"\n\"sky_glow_layer\" \"" + entityNumbers(sky.glowScroll, 2) + " " +
                    entityNumbers(sky.glowScale, 2) + "\"\n";
    }
    return text + "}\n";
}


MapStages mapStages(const Level& level, const std::map<std::string, ShaderLook>& looks) {
    MapStages stages;
    const std::vector<bool> used = texturesDrawn(level);
    size_t entries = 0;
    // The limit counts entries written, not textures looked at, so skipped textures use up none of
    // it.
    for (size_t t = 0; t < level.textures.size() && entries < mostSurfaceStages; ++t) {
        if (!used[t] || surfaceDrawOf(level.textures[t]) == SurfaceDraw::sky ||
            surfaceDrawOf(level.textures[t]) == SurfaceDraw::hidden)
            continue;
        const auto look = looks.find(lookupKey(level.textures[t].name));
        if (look == looks.end() || !fitsEntityText(level.textures[t].name)) continue;
        const ShaderLook& l = look->second;
        const std::string moves = moveFields(l.moves, "");
        // One frame name that cannot be written drops the whole animation, not just that frame,
        // but the texture may still get an entry for its moves or glow.
        const bool animated = l.frameRate > 0.0f && l.frames.size() > 1 &&
                              std::all_of(l.frames.begin(), l.frames.end(), fitsEntityText);
        const bool glows = fitsEntityText(l.glow);
        if (moves.empty() && !animated && !glows) continue;
        std::string text = "{\n\"classname\" \"quendorax_stage\"\n\"texture\" \"" + level.textures[t].name + "\"\n" + moves;
        if (animated) {
            // The rate comes first and the frames follow in playing order, as in "8 stages/a
            // stages/b".
            text += "\"frames\" \"" + entityNumbers(&l.frameRate, 1);
            for (const std::string& frame : l.frames) {
                text += " " + stagePictureName(frame);
                // The list keeps the archive's name, without the stage folder, because the picture
                // is looked up there first. A picture used by two textures is listed twice.
                stages.pictures.push_back(withoutExtension(frame));
            }
            text += "\"\n";
        }
        if (glows) {
            text += "\"glow\" \"" + stagePictureName(l.glow) + "\"\n" + moveFields(l.glowMoves, "glow_");
            // A glow in its own light is the default and writes no kind.
            if (l.glowKind != GlowKind::own)
                text += std::string("\"glow_kind\" \"") + (l.glowKind == GlowKind::lit ? "lit" : "under") + "\"\n";
            if (l.glowReflects) text += "\"glow_reflects\" \"1\"\n";
            if (l.glowBrightness != 1.0f) text += "\"glow_brightness\" \"" + entityNumbers(&l.glowBrightness, 1) + "\"\n";
            stages.pictures.push_back(withoutExtension(l.glow));
        }
        stages.text += text + "}\n";
        ++entries;
        // Moves that differ from the defaults yet leave the picture standing still are written but
        // not counted as moving.
        stages.moving += !moves.empty() && !stageStandsStill(l.moves);
        stages.animated += animated;
        stages.glowing += glows && l.glowKind == GlowKind::own;
        stages.litSecond += glows && l.glowKind != GlowKind::own;
    }
    return stages;
}

