#include "assets/sky_box.h"

#include <cmath>

SkyBoxPoint skyBoxPointAlong(const glm::vec3& r) {
    const glm::vec3 a = glm::abs(r);
    // Each picture's right and down as seen from inside, over the major axis.
    SkyBoxPoint p;
    float right = 0.0f, down = 0.0f, major = 1.0f;
    if (a.x >= a.y && a.x >= a.z) {
        major = a.x;
        p.side = r.x > 0.0f ? SkySide::rt : SkySide::lf;
        right = r.x > 0.0f ? -r.y : r.y;
        down = -r.z;
    } else if (a.y >= a.z) {
        major = a.y;
        p.side = r.y > 0.0f ? SkySide::bk : SkySide::ft;
        right = r.y > 0.0f ? r.x : -r.x;
        down = -r.z;
    } else {
        major = a.z;
        p.side = r.z > 0.0f ? SkySide::up : SkySide::dn;
        right = -r.y;
        down = r.z > 0.0f ? r.x : -r.x;
    }
    p.u = 0.5f * (right / major + 1.0f);
    p.v = 0.5f * (down / major + 1.0f);
    return p;
}

glm::vec3 cubeFaceRay(int face, float s, float t) {
    // OpenGL's table: the major axis and the (sc, tc) each face maps to s, t.
    const float sc = 2.0f * s - 1.0f, tc = 2.0f * t - 1.0f;
    switch (face) {
    case 0: return {1.0f, -tc, -sc};
    case 1: return {-1.0f, -tc, sc};
    case 2: return {sc, 1.0f, tc};
    case 3: return {sc, -1.0f, -tc};
    case 4: return {sc, -tc, 1.0f};
    default: return {-sc, -tc, -1.0f};
    }
}
