#pragma once
// The level file's own partition of space: its planes, nodes and leafs. A
// point lies in open space when the leaf that holds it belongs to a cluster;
// the compiler gives solid leafs and the void outside a closed map none.
// Read from the file's bytes with every index checked, so a damaged tree
// answers "not open" rather than reading out of bounds.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "assets/level.h"

struct BspSpace {
    std::vector<glm::vec4> planes;        // normal, distance
    std::vector<int32_t> nodes;           // plane, front child, back child per node
    std::vector<int32_t> leafClusters;    // per leaf
};

// Reads the planes, nodes and leafs lumps the parsed `level` found in `data`.
// False when a lump lies outside the file.
bool readBspSpace(const uint8_t* data, size_t size, const Level& level, BspSpace& space);

// True when `point` (the file's frame, z up) lies in a leaf with a cluster.
bool inOpenSpace(const BspSpace& space, const glm::vec3& point);
