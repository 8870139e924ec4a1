// The bomb cloud as built before its upload, without a GL context.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/particles.h"

namespace {

// The cloud, built once for every test of this file.
const ParticleSystem& cloud() {
    // Shared by the tests that call cloud(): the first call fills it and later calls return the
    // same object, with an indexCount of zero marking it as not yet built.
    static ParticleSystem built;
    if (built.indexCount == 0) buildParticleCloud(built);
    return built;
}

}  // namespace

TEST(SceneParticles, TheCloudHas14544PointsIndexedInOrder) {
    const ParticleSystem& c = cloud();
    EXPECT_EQ(c.indexCount, 14544);
    EXPECT_EQ(c.positionFloatCount, 58176);
    // The sizes are fatal checks because the loop below indexes straight into the vector; 14544
    // points of 4 floats give 58176.
    ASSERT_EQ(c.indices.size(), 14544u);
    ASSERT_EQ(c.positions.size(), 58176u);
    ASSERT_EQ(c.velocities.size(), 58176u);
    for (int32_t p = 0; p < c.indexCount; ++p) ASSERT_EQ(c.indices[size_t(p)], p);
}

TEST(SceneParticles, TheFirstFourPointsMirrorTheTopOfTheWidestCircle) {
    const float expected[4][4] = {{0, 10, 6, 1}, {-0.0f, 10, 6, 1}, {0, 10, -6, 1}, {-0.0f, 10, -6, 1}};
    for (int p = 0; p < 4; ++p) {
        for (int k = 0; k < 4; ++k) EXPECT_EQ(cloud().positions[size_t(p * 4 + k)], expected[p][k]) << p << "," << k;
        // Negative zero compares equal to zero, so the check above cannot tell the mirrored points
        // apart; the sign bit shows that points 1 and 3 carry the negated x.
        EXPECT_TRUE(std::signbit(cloud().positions[size_t(p * 4)]) == (p % 2 == 1)) << p;
    }
    // The four points of a step share one velocity.
    for (int p = 1; p < 4; ++p)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(cloud().velocities[size_t(p * 4 + k)], cloud().velocities[size_t(k)]);
}

TEST(SceneParticles, LayersRunFrom10DownTo2Point5AndCirclesFrom6DownTo1) {
    // Each start value lies outside the expected range on its own side, so the first point
    // replaces it.
    float lowest = 100, highest = -100, widest = 0, narrowest = 100;
    for (size_t p = 0; p < 14544; ++p) {
        const float* at = &cloud().positions[p * 4];
        lowest = std::min(lowest, at[1]);
        highest = std::max(highest, at[1]);
        const float radius = std::sqrt(at[0] * at[0] + at[2] * at[2]);
        widest = std::max(widest, radius);
        narrowest = std::min(narrowest, radius);
        ASSERT_EQ(at[3], 1.0f);
    }
    // Heights such as 10, 8.5 and 2.5 are exact in binary and compared exactly; the radii come
    // through a square root and get a tolerance.
    EXPECT_EQ(lowest, 2.5f);
    EXPECT_EQ(highest, 10.0f);
    EXPECT_NEAR(widest, 6.0f, 1e-5f);
    EXPECT_NEAR(narrowest, 1.0f, 1e-5f);
    // The last point belongs to the lowest layer and the smallest circle.
    const float* last = &cloud().positions[14543 * 4];
    EXPECT_EQ(last[1], 2.5f);
    EXPECT_NEAR(std::sqrt(last[0] * last[0] + last[2] * last[2]), 1.0f, 1e-5f);
    // Each layer holds 6 circles x 101 steps x 4 points.
    EXPECT_EQ(cloud().positions[(2424 - 1) * 4 + 1], 10.0f);
    // 6 x 101 x 4 is 2424, so this is the second layer's first point, 1.5 lower; six such layers
    // make 14544 points.
    EXPECT_EQ(cloud().positions[2424 * 4 + 1], 8.5f);
}

TEST(SceneParticles, VelocitiesLieInZeroToOneAndTheCloudIsTheSameEveryTime) {
    for (size_t i = 0; i < cloud().velocities.size(); ++i) {
        ASSERT_GE(cloud().velocities[i], 0.0f);
        ASSERT_LE(cloud().velocities[i], 1.0f);
    }
    // Built after the shared cloud in the same process, so random state carried over from one
    // build to the next would show up as different velocities.
    ParticleSystem again;
    buildParticleCloud(again);
    EXPECT_EQ(again.velocities, cloud().velocities);
    EXPECT_EQ(again.positions, cloud().positions);
    // Not all the same: the generator spreads them.
    const auto [low, high] = std::minmax_element(cloud().velocities.begin(), cloud().velocities.end());
    EXPECT_LT(*low, 0.01f);
    EXPECT_GT(*high, 0.99f);
}

TEST(SceneParticles, TheGeneratorGivesFifteenBitValuesFromAFixedStart) {
    // Two separate states advance in lockstep, one draw each per pass, so equal values show that
    // the sequence depends on the state alone.
    CloudRandom a, b;
    int32_t highest = 0;
    for (int i = 0; i < 100000; ++i) {
        const int32_t value = nextCloudRandom(a);
        ASSERT_EQ(value, nextCloudRandom(b));
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
        highest = std::max(highest, value);
    }
    EXPECT_GT(highest, 32700);
}
