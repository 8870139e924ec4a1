#include "culling/frustum.h"

// Not built yet: the start-up order keeps its place.
void updateFrustum() {}

// Not built yet: nothing is culled.
bool isVisible(float x, float y, float z, float radius) {
    (void)x;
    (void)y;
    (void)z;
    (void)radius;
    return true;
}
