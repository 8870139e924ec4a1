#pragma once
// Rays through a parsed level's drawn faces (polygons and meshes, the face
// types the scene pass draws), in the file's frame (z up). Used to look at
// the level offline and to check that it is closed and its sight lines short.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "assets/level.h"
#include "game/bounding_tree.h"

// One drawn triangle with what a hit needs to shade it.
struct RayTriangle {
    glm::vec3 corner[3];
    glm::vec2 texCoord[3];
    glm::vec2 lightmapCoord[3];
    glm::vec3 normal{0.0f};  // the face's, pointing to its front
    int face = -1;
};

struct LevelRays {
    std::vector<RayTriangle> triangles;  // in tree order
    std::vector<BoundingNode> nodes;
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
