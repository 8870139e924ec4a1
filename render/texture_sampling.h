#pragma once
// The sampling of the level's drawn surface textures, switched by two options.

#include <cstdint>

#include "assets/level.h"
#include "assets/level_textures.h"

// The minification and magnification filters (GL enum values) for the two options.
struct TextureFilters {
    int32_t minification = 0;
    int32_t magnification = 0;
};
TextureFilters textureFiltersFor(bool mipmapping, bool bilinearFiltering);

// Puts the bilinear-filtering and mipmapping options into effect on the
// colour texture (among `textures`) of every drawn world face of `level`
// (never on lightmaps, the font or pictures).
void applyTextureSampling(const Level& level, const LevelTextures& textures);
