#pragma once
// Rays through a parsed level's drawn faces (polygons and meshes, the face
// types the scene pass draws), in the file's frame (z up). Used to look at
// the level offline and to check that it is closed and its sight lines short.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "assets/level.h"

// One drawn triangle with what a hit needs to shade it.
struct RayTriangle {
    glm::vec3 corner[3];
    glm::vec2 texCoord[3];
    glm::vec2 lightmapCoord[3];
    glm::vec3 normal{0.0f};  // the face's, pointing to its front
    int face = -1;
};

// A node of the bounding-volume tree: a leaf holds `count` triangles from
// `first`; an inner node (count 0) has its children at `first` and `first` + 1.
struct RayNode {
    glm::vec3 mins{0.0f}, maxs{0.0f};
    int first = 0;
    int count = 0;
};

struct LevelRays {
    std::vector<RayTriangle> triangles;
    std::vector<RayNode> nodes;
};

// The nearest hit along a ray; face -1 when nothing is hit.
struct RayHit {
    int face = -1;
    float distance = 0.0f;
    bool backFacing = false;
    glm::vec3 normal{0.0f};
    glm::vec2 texCoord{0.0f};
    glm::vec2 lightmapCoord{0.0f};
};

// Gathers the world model's drawn triangles and builds the tree over them.
LevelRays makeLevelRays(const Level& level);

// The first drawn triangle along `dir` (unit length) from `origin` within `reach`.
RayHit castRay(const LevelRays& rays, const glm::vec3& origin, const glm::vec3& dir, float reach);
