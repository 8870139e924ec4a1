// The player on floors, without a window: small levels of boxes and ramps
// written here, walked through the game's own update and moves. Stairs up
// to 18 units and ramps up to 45 degrees are walked, higher steps and
// steeper ramps stop the player, ledges are fallen off under the map
// engine's gravity, a jump pad throws the player onto the ledge its target
// stands over, a teleporter puts the player at its destination, a hazard
// back at the start, and a ceiling over a stair or a thin wall is never
// walked into.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/camera.h"
#include "game/level_triggers.h"
#include "game/player_floor.h"
#include "game/player_moves.h"
#include "game/start_places.h"
#include "support/game_fixture.h"
#include "support/box_scenes.h"
#include "support/level_records.h"

namespace {

Scene stairOf(float height) {
    Scene scene = ground();
    scene.addBox({150, 0, -600}, {3000, height, 200});
    return scene;
}

Scene rampOf(float degrees) {
    Scene scene = ground();
    const float height = 60.0f, run = height / std::tan(glm::radians(degrees));
    scene.addRamp(150, run, height, -600, 200);
    scene.addBox({150 + run, 0, -600}, {3000, height, 200});
    return scene;
}

Scene ledge() {
    Scene scene = ground();
    scene.addBox({-1000, 0, -600}, {200, 100, 200});
    scene.startFloor = 100.0f;
    return scene;
}

Scene ceilingOverStair() {
    Scene scene = stairOf(16);
    scene.addBox({150, 50, -600}, {3000, 70, 200});
    return scene;
}

Scene thinWall() {
    Scene scene = ground();
    scene.addWallAcrossX(160, 200, -600, 200);
    return scene;
}

// A pad at x 150..200 aimed at a point 168 above the ground over a ledge 128 high.
Scene jumpPad() {
    Scene scene = ground();
    scene.addBox({550, 0, -600}, {3000, 128, 200});
    const int pad = scene.addModel({150, 0, -240}, {200, 8, -160});
    scene.entities = "{\n\"classname\" \"worldspawn\"\n}\n{\n\"classname\" \"trigger_push\"\n\"model\" \"*" +
                     std::to_string(pad) + "\"\n\"target\" \"up\"\n}\n{\n\"classname\" \"target_position\"\n" +
                     "\"targetname\" \"up\"\n\"origin\" \"" + Scene::origin({600, 168, -200}) + "\"\n}\n";
    return scene;
}

// A teleporter at x 150..170 to (1500, 40, -300), facing the file's angle 180 (the game's heading 270).
Scene teleporter() {
    Scene scene = ground();
    const int gate = scene.addModel({150, 0, -240}, {170, 64, -160});
    scene.entities = "{\n\"classname\" \"worldspawn\"\n}\n{\n\"classname\" \"trigger_teleport\"\n\"model\" \"*" +
                     std::to_string(gate) + "\"\n\"target\" \"out\"\n}\n{\n\"classname\" \"misc_teleporter_dest\"\n" +
                     "\"targetname\" \"out\"\n\"angle\" \"180\"\n\"origin\" \"" + Scene::origin({1500, 40, -300}) +
                     "\"\n}\n";
    return scene;
}

class PlayerFloor : public GameFixture {
protected:
    Level built;

    // The scene as the world's level, the player standing at the start on its floor.
    void enter(const Scene& scene) {
        built = scene.level();
        useLevel(world, built);
        game.enemyCount = 0;
        playerCollisionModel = ModelBox{};
        playerCollisionModel.half[0] = playerCollisionModel.half[2] = 12.0f;
        playerCollisionModel.half[1] = 40.0f;
        playerCollisionModel.centre[1] = -4.0f;
        player.x = startX;
        player.y = scene.startFloor + eyeHeight;
        player.z = startZ;
        player.heading = 90.0f;
        measureStartFloor(world);
        lastFrameTime = gamefixture::now;
    }

    // One frame as the frame loop runs it: the update, then the moves.
    void frame(bool forward) {
        gamefixture::now += 0.02;
        updateGame(world);
        PlayerCommand command;
        command.forward = forward;
        command.updateRan = true;
        movePlayer(world, command);
    }
};

struct FloorCase {
    const char* name;
    Scene (*build)();
    int walkFrames;   // W held for these, then nothing for the rest
    int frames;
    float xLow, xHigh;  // where the player ends, both included
    float eyeY;         // the eye at the end
    float heading;
};

class FloorWalk : public PlayerFloor, public ::testing::WithParamInterface<FloorCase> {};

TEST_P(FloorWalk, EndsWhereTheRulesSay) {
    const FloorCase& c = GetParam();
    enter(c.build());
    ASSERT_EQ(world.rules.eyeAboveFloor, eyeHeight);
    for (int i = 0; i < c.frames; ++i) {
        frame(i < c.walkFrames);
        // The flat box never ends a frame inside the level.
        ASSERT_FALSE(playerBlocked(world, 0.0f, 0.0f)) << "frame " << i << " at x " << player.x << " y " << player.y;
    }
    EXPECT_GE(player.x, c.xLow);
    EXPECT_LE(player.x, c.xHigh);
    EXPECT_FLOAT_EQ(player.y, c.eyeY);
    EXPECT_FALSE(player.airborne);
    EXPECT_EQ(player.heading, c.heading);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, FloorWalk,
    ::testing::Values(
        // 60 steps of 5 from x 100 end at 400, on top of what is walked.
        FloorCase{"StairOf16IsWalked", [] { return stairOf(16); }, 60, 60, 400, 400, 56, 90},
        // The middle of the footprint (4 units either side) stops a step short of the riser.
        FloorCase{"StepOf24IsAWall", [] { return stairOf(24); }, 60, 60, 145, 145, 40, 90},
        FloorCase{"RampOf30DegreesIsWalkedUp", [] { return rampOf(30); }, 60, 60, 400, 400, 100, 90},
        FloorCase{"RampOf50DegreesIsAWall", [] { return rampOf(50); }, 60, 60, 145, 145, 40, 90},
        FloorCase{"LedgeIsFallenOffOntoTheFloorBelow", ledge, 60, 120, 205, 400, 40, 90},
        // The stair ahead would lift the flat box into the ceiling: walking stops.
        FloorCase{"CeilingOverAStairStopsTheWalk", ceilingOverStair, 60, 60, 100, 145, 40, 90},
        // 60 units ahead, as after a turn or a step back: the box far ahead lies beyond it.
        FloorCase{"ThinWallIsNeverWalkedThrough", thinWall, 60, 60, 100, 147, 40, 90},
        // Touched after 8 steps; the arc ends on the ledge beyond its edge.
        FloorCase{"JumpPadThrowsOntoTheLedge", jumpPad, 8, 150, 560, 3000, 168, 90},
        FloorCase{"TeleporterPutsThePlayerAtItsDestination", teleporter, 8, 60, 1500, 1500, 40, 270},
        FloorCase{"HazardTakesThePlayerBackToTheStart", lavaPit, 8, 60, 100, 100, 40, 90}),
    [](const ::testing::TestParamInfo<FloorCase>& info) { return std::string(info.param.name); });

// Off a ledge 100 high the fall takes sqrt(2 * 100 / 800) = 0.5 s, 25 updates of 0.02 s.
TEST_F(PlayerFloor, FallsWithTheMapEnginesGravity) {
    enter(ledge());
    int walked = 0;
    while (!player.airborne && walked < 100) {
        frame(true);
        ++walked;
    }
    ASSERT_TRUE(player.airborne);
    int inAir = 0;
    float lastY = player.y;
    while (player.airborne && inAir < 100) {
        frame(false);
        ++inAir;
        EXPECT_LT(player.y, lastY + 0.001f);
        lastY = player.y;
    }
    EXPECT_NEAR(inAir, 25, 1);
    EXPECT_FLOAT_EQ(player.y, eyeHeight);
}

// The arc's speed: up g * t, across the line over t, where t = sqrt(2h / g).
TEST(JumpPadLaunch, FollowsTheHeightAndGravity) {
    Box pad{glm::vec3(-10, 0, -10), glm::vec3(10, 0, 10)};
    glm::vec3 launch;
    // 100 above: t = sqrt(2 * 100 / 800) = 0.5 s.
    ASSERT_TRUE(jumpPadLaunch(pad, glm::vec3(400, 100, 0), launch));
    EXPECT_FLOAT_EQ(launch.y, 800.0f * 0.5f);
    EXPECT_FLOAT_EQ(launch.x, 400.0f / 0.5f);
    EXPECT_FLOAT_EQ(launch.z, 0.0f);
    // A target level with the pad or below it is out of reach of an arc from it.
    EXPECT_FALSE(jumpPadLaunch(pad, glm::vec3(400, 0, 0), launch));
    EXPECT_FALSE(jumpPadLaunch(pad, glm::vec3(400, -50, 0), launch));
}

// Triggers whose model or target is missing, out of range or unreadable are left out.
TEST(LevelTriggers, ReadOnlyWhatIsWhole) {
    Scene scene = ground();
    const int pad = scene.addModel({0, 0, 0}, {10, 10, 10});
    const std::string target = "{\n\"targetname\" \"t\"\n\"origin\" \"0 0 300\"\n}\n";
    const char* triggers[] = {
        "\"model\" \"*1\"\n\"target\" \"t\"",       // whole
        "\"model\" \"*9\"\n\"target\" \"t\"",       // no such model
        "\"model\" \"*0\"\n\"target\" \"t\"",       // the world is no trigger
        "\"model\" \"*1x\"\n\"target\" \"t\"",      // not a number
        "\"model\" \"*1\"\n\"target\" \"none\"",    // no such target
        "\"model\" \"*1\"",                         // no target
        "\"target\" \"t\"",                         // no model
    };
    for (const std::string kind : {"trigger_push", "trigger_teleport"}) {
        scene.entities = target;
        for (const char* trigger : triggers)
            scene.entities += "{\n\"classname\" \"" + kind + "\"\n" + trigger + "\n}\n";
        const LevelTriggers read = readLevelTriggers(scene.level());
        EXPECT_EQ(read.jumpPads.size() + read.teleporters.size(), 1u) << kind;
    }
    EXPECT_EQ(pad, 1);
}

}  // namespace
