// The radar's six points on the near plane, worked out without GL from the
// player's place and heading and the enemies' places.
#include <gtest/gtest.h>

#include "game/game_state.h"
#include "render/radar.h"

namespace {

struct RadarCase {
    const char* what;
    float playerX, playerZ, heading;
    float offsetX, offsetZ;      // of enemy 2 from the player
    double expectX, expectY;     // its point on the near plane
};

}  // namespace

TEST(RadarPoints, PlayerDotAndEnemyOffsetsTurnWithTheHeading) {
    const RadarCase cases[] = {
        // Heading 90 looks along +x: 1000 ahead is 0.01 above the player's dot.
        {"ahead at heading 90", 0, 0, 90, 1000, 0, 0.06, -0.03},
        // Heading 0 looks along -z: +x is to the right.
        {"right at heading 0", 0, 0, 0, 1000, 0, 0.07, -0.04},
        {"ahead at heading 0", 250, -75, 0, 0, -1000, 0.06, -0.03},
        {"behind at heading 180", 10, 20, 180, 0, -500, 0.06, -0.045},
        {"left at heading 90", -300, 400, 90, 0, -1000, 0.05, -0.04},
    };
    for (const RadarCase& c : cases) {
        SCOPED_TRACE(c.what);
        Player viewer;
        viewer.x = c.playerX;
        viewer.z = c.playerZ;
        viewer.heading = c.heading;
        Enemy walkers[enemyTotal];
        for (Enemy& walker : walkers) {
            walker.x = c.playerX;
            walker.z = c.playerZ;
        }
        walkers[2].x = c.playerX + c.offsetX;
        walkers[2].z = c.playerZ + c.offsetZ;
        float points[24];
        buildRadarPoints(viewer, walkers, points);
        EXPECT_FLOAT_EQ(points[0], 0.06f);
        EXPECT_FLOAT_EQ(points[1], -0.04f);
        for (int p = 0; p < 6; ++p) {
            EXPECT_EQ(points[4 * p + 2], -0.1f);
            EXPECT_EQ(points[4 * p + 3], 1.0f);
        }
        EXPECT_NEAR(points[12], c.expectX, 1e-6);
        EXPECT_NEAR(points[13], c.expectY, 1e-6);
        // Enemies standing on the player share its dot.
        EXPECT_NEAR(points[4], 0.06, 1e-7);
        EXPECT_NEAR(points[5], -0.04, 1e-7);
    }
}

TEST(RadarPoints, TheScaledOffsetIsTakenInDoubleAndRoundedOnce) {
    Player viewer;
    viewer.x = 1097.0f;
    viewer.z = -811.0f;
    viewer.heading = 0.0f;  // no turn: the point is the offset itself
    Enemy walkers[enemyTotal];
    walkers[0].x = 216.0f;
    walkers[0].z = -700.0f;
    float points[24];
    buildRadarPoints(viewer, walkers, points);
    const float dx = static_cast<float>(216.0 / 100000.0 - 1097.0 / 100000.0);
    const float dz = static_cast<float>(-700.0 / 100000.0 - -811.0 / 100000.0);
    EXPECT_EQ(points[4], dx + 0.06f);
    EXPECT_EQ(points[5], -dz - 0.04f);
}

TEST(RadarPoints, AKilledEnemyFarAwayLeavesTheWindow) {
    Player viewer;  // heading 90 at the start
    Enemy walkers[enemyTotal];
    walkers[4].z = -100000.0f;
    float points[24];
    buildRadarPoints(viewer, walkers, points);
    // About 1 away on the near plane, whose half-width is under 0.08.
    EXPECT_GT(std::abs(points[20] - 0.06f) + std::abs(points[21] + 0.04f), 0.9f);
}
