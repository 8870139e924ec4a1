#pragma once
// The textures made of a loaded level's pictures and lightmaps: the upload
// step of the level loader. Decodes each picture, uploads it and lets the
// picture library's image go at once; prints nothing. Needs a current context
// and the picture library started.

#include <cstdint>
#include <vector>

#include "assets/level.h"
#include "assets/loaded_level.h"

// A stage's pictures as textures.
struct StageTextures {
    std::vector<uint32_t> frames;
    uint32_t glow = 0;
};

struct LevelTextures {
    std::vector<uint32_t> textureIds;  // per BSP texture, indexed by BspFace.texture
    std::vector<uint32_t> lightmapIds;  // per lightmap, indexed by BspFace.lightmap
    // Stands in for faces without a usable lightmap (index -1 or out of range).
    uint32_t whiteLightmapId = 0;
    uint32_t skyBoxTexture = 0;   // the look's sky box as a cube map; 0 for none
    uint32_t skyGlowTexture = 0;  // the picture added over the sky's layer; 0 for none
    // Per stage of the look, its frames and glow (0 where a picture is missing).
    std::vector<StageTextures> stageTextures;
};

// The lightmaps, the white stand-in lightmap and one texture per BSP texture
// picture of a parsed level.
void uploadLevelPictures(const Level& level, LevelTextures& textures);

// Everything above for a loaded level, then its sky box, stage pictures and
// sky glow; an empty record for a failed level.
LevelTextures uploadLevelTextures(const LoadedLevel& loaded);

// Deletes every texture of the record, each once: the pictures in index
// order, then the lightmaps, the sky's and the stages'. Leaves it empty.
void releaseLevelTextures(LevelTextures& textures);

// The lightmap texture a face is drawn with: the white stand-in for a
// lightmap index of -1 or out of range.
inline uint32_t lightmapTextureFor(const LevelTextures& textures, const BspFace& face) {
    if (face.lightmap < 0 || size_t(face.lightmap) >= textures.lightmapIds.size()) return textures.whiteLightmapId;
    return textures.lightmapIds[size_t(face.lightmap)];
}
