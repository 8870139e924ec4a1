#include "culling/frustum.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gfx/matrices.h"

namespace {

// Row r of a column-major matrix: the elements at r, 4 + r, 8 + r, 12 + r.
float element(const glm::mat4& m, int row, int column) { return m[column][row]; }

// Stores plane i scaled to a unit normal, so the test reads distances without a root.
void storePlane(Frustum& target, int i, const glm::vec4& plane) {
    const float length = std::sqrt(plane.x * plane.x + plane.y * plane.y + plane.z * plane.z);
    target.planeX[i] = plane.x / length;
    target.planeY[i] = plane.y / length;
    target.planeZ[i] = plane.z / length;
    target.planeD[i] = plane.w / length;
}

}  // namespace

// Gribb and Hartmann: each plane is row 3 plus or minus one of rows 0..2 of the clip matrix.
Frustum frustumOf(const glm::mat4& clip) {
    Frustum planes;
    // Left, right, bottom, top, near, far: row 3 + row 0, row 3 - row 0, ...
    for (int i = 0; i < 6; ++i) {
        const int row = i / 2;
        const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
        storePlane(planes, i,
                   glm::vec4(element(clip, 3, 0) + sign * element(clip, row, 0),
                             element(clip, 3, 1) + sign * element(clip, row, 1),
                             element(clip, 3, 2) + sign * element(clip, row, 2),
                             element(clip, 3, 3) + sign * element(clip, row, 3)));
    }
    return planes;
}

void updateFrustum(Frustum& frustum, const glm::mat4& view, const glm::mat4& projection) {
    frustum = frustumOf(projection * view);
}

void updateFrustum(Frustum& frustum, const glm::mat4& view) { updateFrustum(frustum, view, projectionMatrix); }

// The corner farthest along each plane's normal decides: if even it lies
// behind the plane, the whole box does.
bool boxMayBeVisible(const Frustum& planes, const Box& box) {
    for (int i = 0; i < 6; ++i) {
        const float x = planes.planeX[i] >= 0.0f ? box.maxs[0] : box.mins[0];
        const float y = planes.planeY[i] >= 0.0f ? box.maxs[1] : box.mins[1];
        const float z = planes.planeZ[i] >= 0.0f ? box.maxs[2] : box.mins[2];
        const float s = planes.planeX[i] * x + planes.planeY[i] * y + planes.planeZ[i] * z + planes.planeD[i];
        if (s < 0.0f) return false;
    }
    return true;
}

float distanceSquaredToBox(const Box& box, const glm::vec3& eye) {
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float below = box.mins[k] - eye[k];
        const float above = eye[k] - box.maxs[k];
        const float d = std::max(0.0f, std::max(below, above));
        sum += d * d;
    }
    // A NaN corner sorts last rather than breaking the order.
    return sum == sum ? sum : std::numeric_limits<float>::infinity();
}

// std::sort sorts in place without allocating.
void orderFrontToBack(const Box* boxes, const glm::vec3& eye, int32_t* order, int32_t count) {
    std::sort(order, order + count, [&](int32_t a, int32_t b) {
        const float da = distanceSquaredToBox(boxes[a], eye);
        const float db = distanceSquaredToBox(boxes[b], eye);
        return da < db || (da == db && a < b);
    });
}

// Touching a plane from outside (distance exactly -radius) already counts as
// outside; a NaN comparison is false, so NaN never culls.
bool isVisible(const Frustum& frustum, const glm::vec3& centre, float radius, bool culling) {
    if (!culling) return true;
    for (int i = 0; i < 6; ++i) {
        const float s = frustum.planeX[i] * centre.x + frustum.planeY[i] * centre.y + frustum.planeZ[i] * centre.z +
                        frustum.planeD[i];
        if (s <= -radius) return false;
    }
    return true;
}
