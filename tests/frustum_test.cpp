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
    // The camera's view the frustum is taken from.
    glm::mat4 viewMatrix = glm::mat4(1.0f);
    // The planes the tests cull with.
    Frustum frustum;

    void SetUp() override {
        options = Options{};
        viewMatrix = glm::mat4(1.0f);
        updateFrustum(frustum, viewMatrix);
    }
    void TearDown() override { options = Options{}; }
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
    for (const SphereCase& c : cases) EXPECT_EQ(isVisible(frustum, glm::vec3(c.x, c.y, c.z), c.r, options.frustumCulling), c.visible) << c.what;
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
    for (const SphereCase& c : cases) EXPECT_EQ(isVisible(frustum, glm::vec3(c.x, c.y, c.z), c.r, options.frustumCulling), c.visible) << c.what;
}

TEST_F(FrustumTest, WithCullingOffEverySphereIsVisible) {
    options.frustumCulling = false;
    EXPECT_TRUE(isVisible(frustum, glm::vec3(0, 0, 5000), 30, options.frustumCulling));
    EXPECT_TRUE(isVisible(frustum, glm::vec3(0, 0, -1600), 30, options.frustumCulling));
    EXPECT_TRUE(isVisible(frustum, glm::vec3(0, 0, 0), -100, options.frustumCulling));
}

TEST_F(FrustumTest, NaNNeverCulls) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(isVisible(frustum, glm::vec3(nan, 0, 0), 30, options.frustumCulling));
    EXPECT_TRUE(isVisible(frustum, glm::vec3(0, 0, nan), 30, options.frustumCulling));
    EXPECT_TRUE(isVisible(frustum, glm::vec3(0, 0, 5000), nan, options.frustumCulling));
}

TEST_F(FrustumTest, TheCameraTurnsThePlanesWithIt) {
    // Heading 90 looks along +x: a sphere 500 ahead on +x is seen, one on -x is not.
    viewMatrix = cameraMatrix(glm::vec3(0, 48, 0), 90.0f, 0.0f);
    updateFrustum(frustum, viewMatrix);
    EXPECT_TRUE(isVisible(frustum, glm::vec3(500, 48, 0), 30, options.frustumCulling));
    EXPECT_FALSE(isVisible(frustum, glm::vec3(-500, 48, 0), 30, options.frustumCulling));
    EXPECT_FALSE(isVisible(frustum, glm::vec3(0, 48, -500), 30, options.frustumCulling));
}

TEST_F(FrustumTest, ABoxIsCulledOnlyWhenWhollyOutsideOnePlane) {
    const Frustum planes = frustumOf(projectionMatrix * viewMatrix);
    Box ahead;
    ahead.mins[0] = -10, ahead.mins[1] = -10, ahead.mins[2] = -110;
    ahead.maxs[0] = 10, ahead.maxs[1] = 10, ahead.maxs[2] = -90;
    EXPECT_TRUE(boxMayBeVisible(planes, ahead));
    Box behind = ahead;
    behind.mins[2] = 90, behind.maxs[2] = 110;
    EXPECT_FALSE(boxMayBeVisible(planes, behind));
    // Straddling the near plane, and a huge box around the eye: visible.
    Box around;
    around.mins[0] = around.mins[1] = around.mins[2] = -5000;
    around.maxs[0] = around.maxs[1] = around.maxs[2] = 5000;
    EXPECT_TRUE(boxMayBeVisible(planes, around));
    // Beyond the far plane (1500) along the view axis: culled; reaching into it: kept.
    Box far = ahead;
    far.mins[2] = -1700, far.maxs[2] = -1600;
    EXPECT_FALSE(boxMayBeVisible(planes, far));
    far.maxs[2] = -1400;
    EXPECT_TRUE(boxMayBeVisible(planes, far));
    // Off to the left of the 60 x 80 degree view at distance 100: culled.
    Box left = ahead;
    left.mins[0] = -400, left.maxs[0] = -300;
    EXPECT_FALSE(boxMayBeVisible(planes, left));
    // A NaN corner never culls.
    Box broken = behind;
    broken.mins[2] = std::numeric_limits<float>::quiet_NaN();
    broken.maxs[2] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(boxMayBeVisible(planes, broken));
}

TEST_F(FrustumTest, TheUpdatedFrustumEqualsThePlanesOfTheSameMatrices) {
    viewMatrix = glm::rotate(glm::mat4(1.0f), 0.7f, glm::vec3(0, 1, 0));
    updateFrustum(frustum, viewMatrix);
    const Frustum planes = frustumOf(projectionMatrix * viewMatrix);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(planes.planeX[i], frustum.planeX[i]);
        EXPECT_EQ(planes.planeD[i], frustum.planeD[i]);
    }
}

TEST_F(FrustumTest, BatchesAreOrderedNearestFirstAndTiesByIndex) {
    Box boxes[4];
    const float centres[4] = {300, 100, 100, 50};  // along -z
    for (int i = 0; i < 4; ++i) {
        boxes[i].mins[0] = boxes[i].mins[1] = -1;
        boxes[i].maxs[0] = boxes[i].maxs[1] = 1;
        boxes[i].mins[2] = -centres[i] - 1;
        boxes[i].maxs[2] = -centres[i] + 1;
    }
    int32_t order[4] = {0, 1, 2, 3};
    orderFrontToBack(boxes, glm::vec3(0.0f), order, 4);
    EXPECT_EQ(order[0], 3);
    EXPECT_EQ(order[1], 1);
    EXPECT_EQ(order[2], 2);
    EXPECT_EQ(order[3], 0);
    EXPECT_FLOAT_EQ(distanceSquaredToBox(boxes[3], glm::vec3(0.0f)), 49.0f * 49.0f);
    EXPECT_EQ(distanceSquaredToBox(boxes[3], glm::vec3(0.0f, 0.0f, -50.0f)), 0.0f);
}

// A moved batch's box holds every corner of the batch carried by the matrix,
// and no more than their extent along each axis.
TEST_F(FrustumTest, AMovedBoxIsTheExtentOfTheCarriedCorners) {
    const Box box{glm::vec3(0.0f, 0.0f, 0.0f), glm::vec3(2.0f, 1.0f, 4.0f)};
    const glm::mat4 still(1.0f);
    const glm::mat4 slid = glm::translate(glm::mat4(1.0f), glm::vec3(10.0f, -5.0f, 64.0f));
    const glm::mat4 turned = glm::rotate(slid, glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::mat4 tilted = glm::rotate(slid, 0.6f, glm::normalize(glm::vec3(1.0f, 2.0f, -0.5f)));
    for (const glm::mat4& m : {still, slid, turned, tilted}) {
        Box corners{glm::vec3(std::numeric_limits<float>::max()), glm::vec3(-std::numeric_limits<float>::max())};
        for (int c = 0; c < 8; ++c) {
            const glm::vec3 p(m * glm::vec4((c & 1) ? box.maxs.x : box.mins.x, (c & 2) ? box.maxs.y : box.mins.y,
                                            (c & 4) ? box.maxs.z : box.mins.z, 1.0f));
            growBox(corners, Box{p, p});
        }
        const Box moved = boxMovedBy(box, m);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(moved.mins[k], corners.mins[k], 1e-4f) << k;
            EXPECT_NEAR(moved.maxs[k], corners.maxs[k], 1e-4f) << k;
        }
    }
    // A quarter turn about y carries x into -z and z into x.
    const Box quarter = boxMovedBy(box, turned);
    EXPECT_NEAR(quarter.mins.x, 10.0f, 1e-4f);
    EXPECT_NEAR(quarter.maxs.x, 14.0f, 1e-4f);
    EXPECT_NEAR(quarter.mins.z, 62.0f, 1e-4f);
    EXPECT_NEAR(quarter.maxs.z, 64.0f, 1e-4f);
}
