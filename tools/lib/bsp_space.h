#pragma once
// The level file's own partition of space: its tree and the cluster of each
// leaf. A point lies in open space when the leaf that holds it belongs to a
// cluster; the compiler gives solid leafs and the void outside a closed map
// none. Every index is checked on the walk, so a damaged tree answers "not
// open" rather than reading out of bounds.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "assets/bsp_tree.h"

struct BspSpace {
    BspTree tree;
    std::vector<int32_t> leafClusters;  // per leaf
};

// Reads the planes, nodes and leafs lumps of the level file `data`. False
// when a lump lies outside the file.
bool readBspSpace(const uint8_t* data, size_t size, BspSpace& space);

// True when `point` (the file's frame, z up) lies in a leaf with a cluster.
bool inOpenSpace(const BspSpace& space, const glm::vec3& point);
