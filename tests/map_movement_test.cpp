// An installed map's movement without a window: small levels of boxes,
// walked through the game's own update and moves with the map's movement
// switched on. The body turns on the spot, slides along walls and into
// corners, jumps onto what a jump clears and no higher, goes as far at 8
// updates a second as at 100, and the camera behind it stays in front of
// the wall at its back.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/camera.h"
#include "game/map_movement.h"
#include "game/player_floor.h"
#include "game/player_moves.h"
#include "hud/message_styles.h"
#include "support/box_scenes.h"
#include "support/game_fixture.h"
#include "support/map_walk_fixture.h"

namespace {

// A long wall across x at x 300, from the ground up.
Scene longWall() {
    Scene scene = ground();
    scene.addBox({300, 0, -600}, {340, 200, 200});
    return scene;
}

// The long wall and a second one across z at z -400: a corner ahead and to the left.
Scene corner() {
    Scene scene = longWall();
    scene.addBox({-1000, 0, -440}, {340, 200, -400});
    return scene;
}

// A ledge of `height` from x 200 on.
Scene ledgeOf(float height) {
    Scene scene = ground();
    scene.addBox({200, 0, -600}, {3000, height, 200});
    return scene;
}

// The start on the edge of a drop: the ground ends at x 110, 200 below.
Scene edge() {
    Scene scene;
    scene.models.push_back(BspModel{});
    scene.addBox({-1000, -16, -600}, {110, 0, 200});
    scene.addBox({-1000, -216, -600}, {3000, -200, 200});
    return scene;
}

// A wall 50 units behind the start (the start looks along +x).
Scene wallBehind() {
    Scene scene = ground();
    scene.addBox({-40, 0, -600}, {50, 200, 200});
    return scene;
}

// A pool: water up to y 200 over the ground from x 0 to 3000.
Scene pool() {
    Scene scene = ground();
    scene.addMesh({{0, 200, -600}, {3000, 200, -600}, {3000, 200, 200}, {0, 200, 200}}, {0, 2, 1, 0, 3, 2});
    scene.faces.back().texture = 1;
    return scene;
}

struct WalkCase {
    const char* name;
    Scene (*build)();
    float heading;
    float seconds;      // W held, at 50 updates a second
    float jumpAtX;      // Space held from where the body passes this x (0: never)
    glm::vec2 low, high;  // where the body ends (x, z), both included
    float feetY;        // the feet at the end
};

class MapWalk : public MapMovement, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(MapWalk, EndsWhereTheMapsEngineWouldTakeIt) {
    const WalkCase& c = GetParam();
    enter(c.build(), c.heading);
    const int frames = int(std::lround(c.seconds * 50.0f));
    for (int i = 0; i < frames; ++i) {
        frame(0.02, true, c.jumpAtX != 0.0f && player.x >= c.jumpAtX);
        ASSERT_TRUE(bodyFree()) << "frame " << i << " at " << player.x << " " << player.y << " " << player.z;
    }
    for (int i = 0; i < 100; ++i) frame(0.02, false);
    EXPECT_GE(player.x, c.low.x);
    EXPECT_LE(player.x, c.high.x);
    EXPECT_GE(player.z, c.low.y);
    EXPECT_LE(player.z, c.high.y);
    EXPECT_NEAR(player.y - eyeHeight, c.feetY, 0.5f);
    EXPECT_FALSE(player.airborne);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, MapWalk,
    ::testing::Values(
        // 30 degrees off straight into the wall: stopped across it (x 285 is
        // the body's half width short of it) and sliding along it toward -z.
        WalkCase{"AWallMetAtASlantIsSlidAlong", longWall, 60.0f, 1.5f, 0.0f, {284.0f, -560.0f}, {285.0f, -380.0f}, 0.0f},
        // The same walk into the corner stops in it.
        WalkCase{"ACornerStopsTheSlide", corner, 60.0f, 3.0f, 0.0f, {284.0f, -386.0f}, {285.0f, -384.0f}, 0.0f},
        // A jump rises 270 * 270 / (2 * 800) = 45.6 units: a ledge of 40 is cleared, one of 80 is not.
        WalkCase{"AJumpReachesALedgeOf40", [] { return ledgeOf(40); }, 90.0f, 2.0f, 150.0f, {400.0f, -201.0f}, {800.0f, -199.0f}, 40.0f},
        WalkCase{"AJumpFallsShortOfALedgeOf80", [] { return ledgeOf(80); }, 90.0f, 2.0f, 150.0f, {184.0f, -201.0f}, {185.0f, -199.0f}, 0.0f},
        // A stair of 16 is walked up without a jump, as the map's engine steps up to 18.
        WalkCase{"AStairOf16IsWalkedUp", [] { return ledgeOf(16); }, 90.0f, 2.0f, 0.0f, {400.0f, -201.0f}, {800.0f, -199.0f}, 16.0f}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

// Along a wall met at 30 degrees off straight on, the slide runs at what the
// acceleration along the wish keeps against friction: 320 * 10 * cos 60 / 6.
TEST_F(MapMovement, AWallIsSlidAlongAtTheExpectedSpeed) {
    enter(longWall(), 60.0f);
    for (int i = 0; i < 60; ++i) frame(0.02, true);
    ASSERT_NEAR(player.x, 285.0f, 1.0f);
    const float z = player.z;
    for (int i = 0; i < 20; ++i) frame(0.02, true);
    EXPECT_NEAR((z - player.z) / 0.4f, 320.0f * 10.0f * 0.5f / 6.0f, 5.0f);
}

// The same two seconds of W at 8 and at 100 updates a second cover the same ground.
TEST_F(MapMovement, TheSpeedIsTheSameAtAnyUpdateRate) {
    float reached[2];
    const double intervals[2] = {1.0 / 8.0, 1.0 / 100.0};
    for (int i = 0; i < 2; ++i) {
        enter(ground());
        const int frames = int(std::lround(2.0 / intervals[i]));
        for (int f = 0; f < frames; ++f) frame(intervals[i], true);
        reached[i] = player.x - startX;
    }
    // Accelerating at 10 toward 320 units a second takes a tenth of a second: about 620 units in 2 s.
    EXPECT_NEAR(reached[1], 620.0f, 5.0f);
    EXPECT_NEAR(reached[0], reached[1], 1.0f);
}

// Looking all round on the edge of a drop moves the body not at all; W then walks on.
TEST_F(MapMovement, TurningOnAnEdgeTurnsOnTheSpot) {
    enter(edge(), 270.0f);
    frame(0.02, false);
    const float x = player.x, y = player.y, z = player.z;
    for (int i = 0; i < 30; ++i) frame(0.02, false, false, 12.0f);
    EXPECT_EQ(player.heading, 270.0f + 360.0f);
    EXPECT_EQ(player.x, x);
    EXPECT_EQ(player.y, y);
    EXPECT_EQ(player.z, z);
    for (int i = 0; i < 25; ++i) frame(0.02, true);
    EXPECT_LT(player.x, x - 50.0f);
    EXPECT_FALSE(player.airborne);
}

// One fast mouse turn of 90 degrees beside a wall turns the body where it stands.
TEST_F(MapMovement, AFastTurnNeverMovesTheBody) {
    enter(wallBehind(), 0.0f);
    const float x = player.x, z = player.z;
    frame(0.02, false, false, 90.0f);
    EXPECT_EQ(player.heading, 90.0f);
    EXPECT_EQ(player.x, x);
    EXPECT_EQ(player.z, z);
    EXPECT_TRUE(bodyFree());
}

// The camera stands behind the figure, but never behind the wall at its back.
TEST_F(MapMovement, TheCameraIsPulledInFrontOfTheWallBehind) {
    enter(ground());
    const PlayerView open = playerViewOf(world);
    EXPECT_NEAR(open.eye.x, startX - figureDistance, 0.01f);
    enter(wallBehind());
    const PlayerView near = playerViewOf(world);
    EXPECT_GT(near.eye.x, 50.0f);
    EXPECT_LT(near.eye.x, startX);
    EXPECT_NEAR(near.eye.z, startZ, 0.01f);
    EXPECT_TRUE(open.figureShown);
    // So close, the figure would fill the view: it is left out.
    EXPECT_FALSE(near.figureShown);
    // The figure stands on the floor: its lowest point (the box's bottom) at the feet.
    const glm::vec4 feet = near.figureModel * glm::vec4(0.0f, -44.0f, 0.0f, 1.0f);
    EXPECT_NEAR(feet.y, 0.0f, 0.01f);
}

// In water the player swims at half the running speed, sinks slowly with
// no key held (not the fall's 400 units in a second) and swims up on Space.
TEST_F(MapMovement, InWaterThePlayerSwimsSinksAndRises) {
    enter(pool());
    ASSERT_TRUE(bodySwims(world));
    for (int i = 0; i < 100; ++i) frame(0.02, true);
    EXPECT_GT(player.x - startX, 250.0f);
    EXPECT_LT(player.x - startX, 330.0f);
    // Lifted into the middle of the water, it sinks at most 60 units a second.
    player.y = 100.0f + eyeHeight;
    player.fallSpeed = 0.0f;
    for (int i = 0; i < 50; ++i) frame(0.02, false);
    EXPECT_LT(player.y, 100.0f + eyeHeight - 20.0f);
    EXPECT_GT(player.y, 100.0f + eyeHeight - 60.0f);
    const float sunk = player.y;
    for (int i = 0; i < 25; ++i) frame(0.02, false, true);
    EXPECT_GT(player.y, sunk + 40.0f);
}

// Into a hazard, or off an edge with nothing below: back at the start,
// facing the start's heading, with word why.
Scene voidAhead() {
    Scene scene;
    scene.models.push_back(BspModel{});
    scene.addBox({-1000, -16, -600}, {110, 0, 200});
    return scene;
}

struct BackCase {
    const char* name;
    Scene (*build)();
    const char* says;
};

class BackToStart : public MapMovement, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackToStart, PutsThePlayerBackAndSaysWhy) {
    enter(GetParam().build(), 90.0f);
    world.rules.startHeading = 45.0f;
    bool back = false;
    for (int i = 0; i < 100 && !back; ++i) {
        frame(0.02, true);
        back = !messageSlots[statusMessage.slot].text.empty();
    }
    EXPECT_EQ(messageSlots[statusMessage.slot].text, GetParam().says);
    EXPECT_EQ(player.heading, 45.0f);
    EXPECT_NEAR(player.x, 100.0f, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BackToStart,
    ::testing::Values(BackCase{"IntoAHazard", lavaPit, "Gefahrenzone ber\xFChrt: zur\xFC" "ck zum Start."},
                      BackCase{"OutOfTheWorld", voidAhead, "Aus der Welt gefallen: zur\xFC" "ck zum Start."}),
    [](const ::testing::TestParamInfo<BackCase>& info) { return std::string(info.param.name); });

}  // namespace
