#pragma once
// The level file's partition of space as the game and the installer keep it:
// the planes and the nodes of its tree, and the one walk from the root down
// to the leaf that holds a point. What a leaf holds is each user's own. No GL.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "assets/bsp_file.h"

struct BspTree {
    struct Plane {
        float normal[3];
        float distance;
    };
    struct Node {
        int32_t plane;
        int32_t children[2];  // a node index, or -(leaf index + 1)
    };
    std::vector<Plane> planes;
    std::vector<Node> nodes;
};

// Reads the planes and nodes lumps; false, with `tree` empty, when either lies outside the file.
bool readBspTree(const BspFile& file, BspTree& tree);

// The index of the leaf holding `filePoint` (the file's frame, z up), or -1
// when the walk leaves the tree's tables or goes round in a loop. The leaf
// index itself is not checked against any leaf table.
int32_t leafContaining(const BspTree& tree, const glm::vec3& filePoint);
