// The view frustum's planes and the sphere test, without a GL context.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "culling/frustum.h"
#include "game/camera.h"
#include "gfx/matrices.h"
#include "gfx/options.h"
#include "gfx/window.h"

namespace {

class FrustumTest : public ::testing::Test {
protected:
    void SetUp() override {
        options = Options{};
        setFixedMatrices();
        viewMatrix = glm::mat4(1.0f);
        updateFrustum();
    }
    void TearDown() override {
        options = Options{};
        viewMatrix = glm::mat4(1.0f);
    }
};

// One sphere and the answer the test must give.
struct SphereCase {
    const char* what;
    float x, y, z, r;
    bool visible;
};

}  // namespace

TEST_F(FrustumTest, TheNearPlaneOfTheGameProjectionLooksDownMinusZ) {
    EXPECT_NEAR(frustum.planeX[4], 0.0f, 1e-6f);
    EXPECT_NEAR(frustum.planeY[4], 0.0f, 1e-6f);
    EXPECT_NEAR(frustum.planeZ[4], -1.0f, 1e-6f);
    EXPECT_NEAR(frustum.planeD[4], -0.1f, 1e-4f);
    // The far plane faces the other way at 1500.
    EXPECT_NEAR(frustum.planeZ[5], 1.0f, 1e-6f);
    EXPECT_NEAR(frustum.planeD[5], 1500.0f, 1.0f);  // single precision
    for (int i = 0; i < 6; ++i) {
        const float length = std::sqrt(frustum.planeX[i] * frustum.planeX[i] + frustum.planeY[i] * frustum.planeY[i] +
                                       frustum.planeZ[i] * frustum.planeZ[i]);
        EXPECT_NEAR(length, 1.0f, 1e-6f) << "plane " << i;
    }
    // Left before right, bottom before top.
    EXPECT_GT(frustum.planeX[0], 0.0f);
    EXPECT_LT(frustum.planeX[1], 0.0f);
    EXPECT_GT(frustum.planeY[2], 0.0f);
    EXPECT_LT(frustum.planeY[3], 0.0f);
}

TEST_F(FrustumTest, SpheresAgainstTheGameProjectionWithAnIdentityView) {
    const SphereCase cases[] = {
        {"behind the eye, inside the near plane's reach", 0, 0, 29, 30, true},
        {"behind the eye, beyond the near plane's reach", 0, 0, 31, 30, false},
        {"ahead along the view axis", 0, 0, -1000, 30, true},
        {"beyond the far plane", 0, 0, -1600, 30, false},
        {"far to the left of the view", -2000, 0, -100, 30, false},
        {"far above the view", 0, 2000, -100, 30, false},
    };
    for (const SphereCase& c : cases) EXPECT_EQ(isVisible(c.x, c.y, c.z, c.r), c.visible) << c.what;
}

TEST_F(FrustumTest, TouchingAPlaneFromOutsideIsRejected) {
    // A hand-made frustum whose plane 0 is x > 0 and whose others accept everything.
    frustum = Frustum{};
    for (int i = 0; i < 6; ++i) frustum.planeD[i] = 1000.0f;
    frustum.planeX[0] = 1.0f;
    frustum.planeD[0] = 0.0f;
    const SphereCase cases[] = {
        {"distance exactly -r", -5.0f, 0, 0, 5.0f, false},
        {"distance -r + 0.001", -4.999f, 0, 0, 5.0f, true},
        {"radius 0 exactly on the plane", 0, 0, 0, 0.0f, false},
        {"radius 0 just inside", 0.001f, 0, 0, 0.0f, true},
    };
    for (const SphereCase& c : cases) EXPECT_EQ(isVisible(c.x, c.y, c.z, c.r), c.visible) << c.what;
}

TEST_F(FrustumTest, WithCullingOffEverySphereIsVisible) {
    options.frustumCulling = false;
    EXPECT_TRUE(isVisible(0, 0, 5000, 30));
    EXPECT_TRUE(isVisible(0, 0, -1600, 30));
    EXPECT_TRUE(isVisible(0, 0, 0, -100));
}

TEST_F(FrustumTest, NaNNeverCulls) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(isVisible(nan, 0, 0, 30));
    EXPECT_TRUE(isVisible(0, 0, nan, 30));
    EXPECT_TRUE(isVisible(0, 0, 5000, nan));
}

TEST_F(FrustumTest, TheCameraTurnsThePlanesWithIt) {
    // Heading 90 looks along +x: a sphere 500 ahead on +x is seen, one on -x is not.
    viewMatrix = cameraMatrix(glm::vec3(0, 48, 0), 90.0f, 0.0f);
    updateFrustum();
    EXPECT_TRUE(isVisible(500, 48, 0, 30));
    EXPECT_FALSE(isVisible(-500, 48, 0, 30));
    EXPECT_FALSE(isVisible(0, 48, -500, 30));
}
