#pragma once
// The six planes of the view frustum and the test that skips enemies and
// bombs wholly outside the view; the box test and the
// front-to-back order of the level's batches.

#include <cstdint>

#include <glm/glm.hpp>

#include "gfx/box.h"

// Plane i: planeX[i]*x + planeY[i]*y + planeZ[i]*z + planeD[i] > 0 on the
// inner side. Order: left, right, bottom, top, near, far.
struct Frustum {
    float planeX[6] = {};
    float planeY[6] = {};
    float planeZ[6] = {};
    float planeD[6] = {};
};

// The six planes of a clip matrix (projection x view), in the order and
// scaling updateFrustum stores them. No GL, no globals.
Frustum frustumOf(const glm::mat4& clip);

// False when the box lies wholly outside one of the planes (its corner
// farthest along the plane's normal is behind it); a box touching a plane
// counts as visible, and NaN never culls. Ignores the culling option.
// The box is in the world's frame (y up), as a batch of level faces holds its bounds.
bool boxMayBeVisible(const Frustum& planes, const Box& box);

// The squared distance from `eye` to the nearest point of the box (0 inside it).
float distanceSquaredToBox(const Box& box, const glm::vec3& eye);

// Sorts `order` (indices into `boxes`) by distance from `eye`, nearest
// first; equal distances keep the smaller index first. Allocates nothing.
void orderFrontToBack(const Box* boxes, const glm::vec3& eye, int32_t* order, int32_t count);

// Rebuilds the planes from the level's projection (the game's own,
// projectionMatrix, unless the level asks to be seen farther) and the
// camera's view (the world's viewMatrix).
void updateFrustum(Frustum& frustum, const glm::mat4& view, const glm::mat4& projection);
void updateFrustum(Frustum& frustum, const glm::mat4& view);

// False when the sphere lies wholly outside one plane; always true when
// `culling` is off (the culling option).
bool isVisible(const Frustum& frustum, const glm::vec3& centre, float radius, bool culling);
