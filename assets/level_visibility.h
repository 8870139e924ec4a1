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

// Reads the data from the bytes of a BSP file (the format's lumps 2, 3, 4,
// 5 and 16); false, with `out` not usable, when any of it is missing or
// points outside itself.
bool readLevelVisibility(const uint8_t* data, size_t size, LevelVisibility& out);

// The leaf holding `filePoint` (the file's frame, z up); -1 without data.
int32_t leafAt(const LevelVisibility& visibility, const glm::vec3& filePoint);

// Whether cluster `from` may see cluster `to` (both valid clusters).
bool clusterSees(const LevelVisibility& visibility, int32_t from, int32_t to);
