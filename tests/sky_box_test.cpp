// A map's sky box: which picture and where the box shows along a ray, and
// the cube map's faces as OpenGL lays them out.

#include <gtest/gtest.h>

#include <string>

#include "assets/sky_box.h"

namespace {

struct RayCase {
    const char* name;
    glm::vec3 ray;  // the file's frame, z up
    SkySide side;
    float u, v;
};

class SkyBoxRayTest : public testing::TestWithParam<RayCase> {};

TEST_P(SkyBoxRayTest, ThePictureAndPlaceAlongARay) {
    const SkyBoxPoint p = skyBoxPointAlong(GetParam().ray);
    EXPECT_EQ(p.side, GetParam().side);
    EXPECT_NEAR(p.u, GetParam().u, 1e-5f);
    EXPECT_NEAR(p.v, GetParam().v, 1e-5f);
}

// Facing +x the right hand points to -y; turning right from rt comes ft,
// then lf and bk; up and dn continue rt above and below.
INSTANTIATE_TEST_SUITE_P(
    Rays, SkyBoxRayTest,
    testing::Values(RayCase{"rtMiddle", {1, 0, 0}, SkySide::rt, 0.5f, 0.5f},
                    RayCase{"rtRightEdge", {1, -0.999f, 0}, SkySide::rt, 0.9995f, 0.5f},
                    RayCase{"ftLeftEdge", {0.999f, -1, 0}, SkySide::ft, 0.0005f, 0.5f},
                    RayCase{"lfMiddle", {-1, 0, 0}, SkySide::lf, 0.5f, 0.5f},
                    RayCase{"bkRightEdge", {0.999f, 1, 0}, SkySide::bk, 0.9995f, 0.5f},
                    RayCase{"rtTopEdge", {1, 0, 0.999f}, SkySide::rt, 0.5f, 0.0005f},
                    RayCase{"upBottomEdge", {1, 0, 1.001f}, SkySide::up, 0.5f, 0.9995f},
                    RayCase{"upTowardsLf", {-0.5f, 0, 1}, SkySide::up, 0.5f, 0.25f},
                    RayCase{"upRightIsMinusY", {0, -0.5f, 1}, SkySide::up, 0.75f, 0.5f},
                    RayCase{"dnTopEdge", {1, 0, -1.001f}, SkySide::dn, 0.5f, 0.0005f},
                    RayCase{"dnRightIsMinusY", {0, -0.5f, -1}, SkySide::dn, 0.75f, 0.5f},
                    RayCase{"rtUpperLeft", {1, 0.5f, 0.5f}, SkySide::rt, 0.25f, 0.25f}),
    [](const testing::TestParamInfo<RayCase>& info) { return std::string(info.param.name); });

TEST(SkyBox, CubeFacesAsOpenGLLaysThemOut) {
    // The middle of each face looks along its axis.
    const glm::vec3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) EXPECT_EQ(cubeFaceRay(f, 0.5f, 0.5f), axes[f]) << f;
    // The first row of +x looks up (tc = -ry), its first column towards +z
    // (sc = -rz); the first row of +y looks towards -z (tc = rz).
    EXPECT_EQ(cubeFaceRay(0, 0.0f, 0.0f), glm::vec3(1, 1, 1));
    EXPECT_EQ(cubeFaceRay(2, 0.0f, 0.0f), glm::vec3(-1, 1, -1));
    EXPECT_EQ(cubeFaceRay(5, 1.0f, 1.0f), glm::vec3(-1, -1, -1));
}

}  // namespace
