#pragma once
// The level's own visibility data: the BSP tree (planes, nodes, leafs), the
// faces each leaf holds and which clusters of leafs can see which. Read in a
// step of its own after the level is loaded, without a word on standard
// output, so the loader's log stays as it is; a level without the data, or
// with data that does not fit together, gets none and is drawn without it.
// No GL.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "assets/bsp_tree.h"
#include "assets/level.h"
#include "assets/level_look.h"

struct LevelVisibility {
    struct Leaf {
        int32_t cluster;  // -1: a leaf no cluster sees (solid or outside)
        int32_t firstLeafFace;
        int32_t leafFaceCount;
    };
    BspTree tree;
    std::vector<Leaf> leafs;
    std::vector<int32_t> leafFaces;  // face indices
    int32_t clusterCount = 0;
    int32_t clusterBytes = 0;  // bytes of one cluster's row of bits
    std::vector<uint8_t> clusterBits;
    bool usable = false;  // a tree to find the eye's leaf in, and the clusters' bits
};

// A level as the game loads it: the file's records and its visibility data,
// read from the same bytes and kept and released together. The GL textures
// the upload made for it are in `level`; unloadLevel releases them.
// A stage's pictures as textures.
struct StageTextures {
    std::vector<uint32_t> frames;
    uint32_t glow = 0;
};

struct LoadedLevel {
    Level level;
    LevelVisibility visibility;  // not usable when the file has no such data
    LevelLook look;              // the game's own unless an installer asked for more
    uint32_t skyBoxTexture = 0;  // the look's sky box as a cube map; 0 for none
    uint32_t skyGlowTexture = 0;  // the picture added over the sky's layer; 0 for none
    // Per level texture, the index of its stage in look.stages, or -1; and
    // per stage, its uploaded frames and glow (0 where a picture is missing).
    std::vector<int32_t> textureStage;
    std::vector<StageTextures> stageTextures;
};

// The whole load the game runs: "maps\NAME.bsp" read, parsed (printing the
// loader's log), its visibility data read silently from the same bytes, and
// uploaded (the graphics start has started the picture library). `level.failed` tells.
LoadedLevel loadLevel(const std::string& name);

// Releases what loadLevel made: the level's pictures and textures as
// releaseLevelTextures does (the order shutdown has always had), then its
// lightmaps; the record is left empty, as a failed load.
void unloadLevel(LoadedLevel& loaded);

// Reads the data from the bytes of a BSP file (the format's lumps 2, 3, 4,
// 5 and 16); false, with `out` not usable, when any of it is missing or
// points outside itself.
bool readLevelVisibility(const uint8_t* data, size_t size, LevelVisibility& out);

// The leaf holding `filePoint` (the file's frame, z up); -1 without data.
int32_t leafAt(const LevelVisibility& visibility, const glm::vec3& filePoint);

// Whether cluster `from` may see cluster `to` (both valid clusters).
bool clusterSees(const LevelVisibility& visibility, int32_t from, int32_t to);
