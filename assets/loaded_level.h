#pragma once
// A level as the game loads it: the file's records, its visibility data and
// its look, read from the same bytes and kept and released together. No GL
// and no picture library: the textures are made from it apart
// (render/level_gpu.h).

#include <cstdint>
#include <string>
#include <vector>

#include "assets/level.h"
#include "assets/level_look.h"
#include "assets/level_visibility.h"

struct LoadedLevel {
    Level level;
    LevelVisibility visibility;  // not usable when the file has no such data
    LevelLook look;              // the game's own unless an installer asked for more
    // Per level texture, the index of its stage in look.stages, or -1.
    std::vector<int32_t> textureStage;
};

// The whole load the game runs: "maps\NAME.bsp" read, parsed (printing the
// loader's log), its visibility data read silently from the same bytes, and
// its stages matched to its textures. `level.failed` tells.
LoadedLevel loadLevel(const std::string& name);

// Frees what loadLevel made; the record is left empty, as a failed load.
void unloadLevel(LoadedLevel& loaded);
