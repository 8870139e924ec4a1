#include "culling/frustum.h"

#include <cmath>

#include "game/camera.h"
#include "gfx/matrices.h"
#include "gfx/options.h"

namespace {

// Row r of a column-major matrix: the elements at r, 4 + r, 8 + r, 12 + r.
float element(const glm::mat4& m, int row, int column) { return m[column][row]; }

// Stores plane i scaled to a unit normal, so the test reads distances without a root.
void storePlane(Frustum& target, int i, float a, float b, float c, float d) {
    const float length = std::sqrt(a * a + b * b + c * c);
    target.planeX[i] = a / length;
    target.planeY[i] = b / length;
    target.planeZ[i] = c / length;
    target.planeD[i] = d / length;
}

}  // namespace

// Gribb and Hartmann: each plane is row 3 plus or minus one of rows 0..2 of the clip matrix.
void updateFrustum() {
    const glm::mat4 clip = projectionMatrix * viewMatrix;
    // Left, right, bottom, top, near, far: row 3 + row 0, row 3 - row 0, ...
    for (int i = 0; i < 6; ++i) {
        const int row = i / 2;
        const float sign = (i % 2 == 0) ? 1.0f : -1.0f;
        storePlane(frustum, i, element(clip, 3, 0) + sign * element(clip, row, 0),
                   element(clip, 3, 1) + sign * element(clip, row, 1),
                   element(clip, 3, 2) + sign * element(clip, row, 2),
                   element(clip, 3, 3) + sign * element(clip, row, 3));
    }
}

// Touching a plane from outside (distance exactly -radius) already counts as
// outside; a NaN comparison is false, so NaN never culls.
bool isVisible(float x, float y, float z, float radius) {
    if (!options.frustumCulling) return true;
    for (int i = 0; i < 6; ++i) {
        const float s = frustum.planeX[i] * x + frustum.planeY[i] * y + frustum.planeZ[i] * z + frustum.planeD[i];
        if (s <= -radius) return false;
    }
    return true;
}
