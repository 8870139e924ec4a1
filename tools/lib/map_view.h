#pragma once
// What the installer tells the game about how a map is seen (see
// assets/level_look.h): as far as the map is large, and under its own sky
// box where its sky's script names one.

#include <map>
#include <string>
#include <vector>

#include "assets/level.h"
#include "tools/lib/map_archive.h"

// Numbers as the installer's entities write them: %g, a space between.
std::string entityNumbers(const float* values, int count);

// The length of the world's bounds' diagonal (model 0), so that from any
// point of the arena its farthest wall lies within the far plane; at least
// the game's own far plane, and 0 when the level has no world model.
float mapViewDistance(const Level& level);

// The sky a map's sky surfaces ask for: the far box of the first sky
// texture a drawn face uses, when the archives hold all six of its pictures
// (then `pictures` plans them); else, when that texture has a picture of
// its own, that picture as a layer over the eye, moved as its stage moves it,
// with its script's glow picture added over it where the archives hold it.
// Neither: the game's own night sky. `pictures` plans the box's six pictures
// or the glow's.
struct MapSky {
    std::string box;
    std::vector<TexturePlan> pictures;
    bool layer = false;
    std::string layerTexture;  // the sky texture whose picture the layer is
    std::string glow;          // its script's glow stage's picture, added over it
    float glowScroll[2] = {0.0f, 0.0f};
    float glowScale[2] = {1.0f, 1.0f};
    float scroll[2] = {0.0f, 0.0f};
    float scale[2] = {1.0f, 1.0f};
};
MapSky chooseMapSky(const Level& level, const std::map<std::string, ShaderLook>& looks, const ArchiveSet& set,
                    const std::map<std::string, std::string>& pictures);

// The six pictures of a far box, in the order the game's sky box reads them.
std::vector<std::string> skyBoxPictureNames(const std::string& box);

// The entity the game reads its look from.
std::string viewEntityText(float distance, const MapSky& sky);

// Where the stages' pictures (frames, glows, the sky's glow) are installed:
// apart from the textures' own, as a texture's name often is the name of
// another stage's picture (a flame's own picture is its first frame, a sky's
// glow may share the sky's name), and the game opens a texture by its name.
constexpr const char* stagePictureFolder = "stages/";

// The name a stage's picture is installed and opened under.
std::string stagePictureName(const std::string& picture);

// Moves the found plans' destinations into stagePictureFolder.
void planAsStagePictures(std::vector<TexturePlan>& plans);

// The stage table (see assets/level_look.h): one entity for each texture a
// drawn face uses whose script moves its picture, cycles frames or adds a
// glow (sky textures aside, whose picture is the sky's layer); and the
// pictures it needs installed (their names in the archives, without
// extension; planAsStagePictures puts them where the table names them).
struct MapStages {
    std::string text;
    std::vector<std::string> pictures;
    // Glowing counts the second pictures in their own light; litSecond
    // those added or shown under the picture in the surface's light.
    int moving = 0, animated = 0, glowing = 0, litSecond = 0;
};
MapStages mapStages(const Level& level, const std::map<std::string, ShaderLook>& looks);

