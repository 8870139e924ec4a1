// The input step without a window: walking, turning, looking, the bomb click
// and the option keys, frame by frame on the game's records.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/input_rules.h"
#include "game/camera.h"
#include "game/sound_effects.h"
#include "support/game_fixture.h"
#include "support/level_records.h"

namespace {

// Where every case starts: heading 90 (looking along +x), pitch 0.
constexpr float startX = 100.0f;
constexpr float startY = 48.0f;
constexpr float startZ = -200.0f;
constexpr int32_t startCursorX = 512;
constexpr int32_t startCursorY = 384;

// A vertical wall across the x axis at game-frame x = `x`, wide enough for any look-ahead box.
Level wallAcrossX(float x) {
    std::vector<BspVertex> vertices = {
        fileVertex(x, 0.0f, startZ - 100.0f), fileVertex(x, 200.0f, startZ - 100.0f),
        fileVertex(x, 200.0f, startZ + 100.0f), fileVertex(x, 0.0f, startZ + 100.0f)};
    BspFace face{};
    face.type = 1;
    face.numVertices = 4;
    face.numMeshVerts = 6;
    return levelOf(vertices, {0, 1, 2, 0, 2, 3}, {face});
}

// A thin vertical wall across the z axis at game-frame z = `z`.
Level wallAcrossZ(float z) {
    std::vector<BspVertex> vertices = {
        fileVertex(startX - 100.0f, 0.0f, z), fileVertex(startX - 100.0f, 200.0f, z),
        fileVertex(startX + 100.0f, 200.0f, z), fileVertex(startX + 100.0f, 0.0f, z)};
    BspFace face{};
    face.type = 1;
    face.numVertices = 4;
    face.numMeshVerts = 6;
    return levelOf(vertices, {0, 1, 2, 0, 2, 3}, {face});
}

class InputRules : public GameFixture {
protected:
    Level wallLevel;
    InputMemory input;
    // The input memory under its own names.
    InputLatches& inputLatches = input.inputLatches;
    int32_t& lastCursorX = input.lastCursorX;
    int32_t& lastCursorY = input.lastCursorY;

    void SetUp() override {
        GameFixture::SetUp();
        input = InputMemory{};
        lastCursorX = startCursorX;
        lastCursorY = startCursorY;
        playerCollisionModel = ModelBox{};
        playerCollisionModel.half[0] = 10.0f;
        playerCollisionModel.half[1] = 40.0f;
        playerCollisionModel.half[2] = 10.0f;
        player.x = startX;
        player.y = startY;
        player.z = startZ;
        player.heading = 90.0f;
        player.pitch = 0.0f;
    }

    // Puts a wall into the level the player collides with.
    void buildWallAt(float x) {
        wallLevel = wallAcrossX(x);
        wallLevel.playerStart[0] = level.playerStart[0];
        useLevel(world, wallLevel);
    }

    // Nothing held, the cursor where the last frame left it.
    InputDevices idle() const {
        InputDevices devices;
        devices.cursorX = lastCursorX;
        devices.cursorY = lastCursorY;
        return devices;
    }

    // One frame with the given option key held.
    InputEffects pressOption(OptionKey key) {
        InputDevices devices = idle();
        devices.optionKeys[key] = true;
        return applyInput(world, input, devices, true);
    }
};

// The view the camera construction gives for the player as it stands now.
glm::mat4 cameraNow(const Player& player) {
    return cameraMatrix(glm::vec3(player.x, player.y, player.z), player.heading, player.pitch);
}

}  // namespace

TEST_F(InputRules, WalkingForwardWaitsForTheUpdateBackwardDoesNot) {
    struct Case { const char* what; bool forward; bool backward; bool updateRan; float x; MovementState movement; };
    const Case cases[] = {
        {"W with the update", true, false, true, startX + 5.0f, Forward},
        {"W without the update", true, false, false, startX, Standing},
        {"S with the update", false, true, true, startX - 5.0f, Backward},
        {"S without the update", false, true, false, startX - 5.0f, Backward},
        {"W and S without the update", true, true, false, startX - 5.0f, Backward},
    };
    for (const Case& c : cases) {
        SetUp();
        InputDevices devices = idle();
        devices.forward = c.forward;
        devices.backward = c.backward;
        applyInput(world, input, devices, c.updateRan);
        EXPECT_EQ(player.x, c.x) << c.what;
        EXPECT_NEAR(player.z, startZ, 1e-4f) << c.what;
        EXPECT_EQ(player.movement, c.movement) << c.what;
        EXPECT_EQ(viewOf(player), cameraNow(player)) << c.what;
        EXPECT_EQ(player.heading, 90.0f) << c.what;
    }
}

TEST_F(InputRules, WAndSInOneFrameEndWhereTheyStartedWalkingBackward) {
    for (float heading : {90.0f, 0.0f, 33.0f, 211.5f}) {
        SetUp();
        player.heading = heading;
        InputDevices devices = idle();
        devices.forward = true;
        devices.backward = true;
        applyInput(world, input, devices, true);
        EXPECT_NEAR(player.x, startX, 1e-4f) << heading;
        EXPECT_NEAR(player.z, startZ, 1e-4f) << heading;
        EXPECT_EQ(player.movement, Backward) << heading;
    }
}

TEST_F(InputRules, AWallStopsWalkingForwardButNotBackward) {
    // The look-ahead box lies 114 units ahead and is 10 units deep: a wall at
    // +120 stops the first step, one at +130 only after a few.
    buildWallAt(startX + 120.0f);
    InputDevices devices = idle();
    devices.forward = true;
    for (int frame = 0; frame < 10; ++frame) applyInput(world, input, devices, true);
    EXPECT_EQ(player.x, startX);
    EXPECT_EQ(player.movement, Standing);
    devices = idle();
    devices.backward = true;
    applyInput(world, input, devices, false);
    EXPECT_EQ(player.x, startX - 5.0f);

    SetUp();
    buildWallAt(startX + 140.0f);
    devices = idle();
    devices.forward = true;
    for (int frame = 0; frame < 10; ++frame) applyInput(world, input, devices, true);
    // The box front (x + 114 + 10) is short of the wall up to +15, so the last step goes to +20.
    EXPECT_EQ(player.x, startX + 20.0f);
}

TEST_F(InputRules, BackwardIsRefusedOnlyInsideAWall) {
    buildWallAt(startX + 5.0f);
    InputDevices devices = idle();
    devices.backward = true;
    applyInput(world, input, devices, true);
    EXPECT_EQ(player.x, startX);
    EXPECT_EQ(player.movement, Standing);
}

// A thin wall closer than the look-ahead box, with open space behind it, as
// after a turn toward it or a step back from it: the far box lies beyond the
// wall and is free, but no step may carry the player through. Each walk stops
// where the next step's path would touch the wall.
struct ThinWallCase {
    const char* name;
    float wallOffset;  // from the start along x; the player faces +x
    bool forward;
    float stopX;       // the box (half 10) one step of 5 short of the wall
};

class ThinWall : public InputRules, public ::testing::WithParamInterface<ThinWallCase> {};

TEST_P(ThinWall, IsNeverWalkedThrough) {
    const ThinWallCase& c = GetParam();
    buildWallAt(startX + c.wallOffset);
    InputDevices devices = idle();
    devices.forward = c.forward;
    devices.backward = !c.forward;
    for (int frame = 0; frame < 40; ++frame) {
        applyInput(world, input, devices, true);
        EXPECT_FALSE(playerBlocked(world, 0.0f, 0.0f)) << frame;
    }
    EXPECT_EQ(player.x, c.stopX);
    EXPECT_EQ(player.movement, Standing);
}

INSTANTIATE_TEST_SUITE_P(InputRules, ThinWall,
                         ::testing::Values(ThinWallCase{"ahead", 60.0f, true, startX + 45.0f},
                                           ThinWallCase{"behind", -60.0f, false, startX - 45.0f}),
                         [](const ::testing::TestParamInfo<ThinWallCase>& info) { return info.param.name; });

TEST_F(InputRules, KeyTurnsCircleAPointAhead) {
    // Each 2-degree turn slides the eye 2 units sideways, the arc length of a
    // circle of radius 180/pi; the chords make the pivot creep by about a unit
    // over a quarter turn.
    struct Case { const char* what; bool left; float endHeading; float endZ; };
    const Case cases[] = {{"A", true, 0.0f, startZ + 57.3f}, {"D", false, 180.0f, startZ - 57.3f}};
    for (const Case& c : cases) {
        SetUp();
        const float pivotX = startX + 57.29578f;  // 180/pi ahead along heading 90
        InputDevices devices = idle();
        devices.turnLeft = c.left;
        devices.turnRight = !c.left;
        for (int frame = 0; frame < 45; ++frame) {
            applyInput(world, input, devices, false);
            EXPECT_NEAR(std::hypot(player.x - pivotX, player.z - startZ), 57.3, 1.5) << c.what << frame;
            EXPECT_EQ(player.movement, Turning) << c.what;
        }
        EXPECT_NEAR(player.heading, c.endHeading, 1e-4f) << c.what;
        EXPECT_NEAR(player.x, pivotX, 2.0f) << c.what;
        EXPECT_NEAR(player.z, c.endZ, 2.0f) << c.what;
        EXPECT_EQ(viewOf(player), cameraNow(player)) << c.what;
    }
}

// The circle would carry the eye through a wall 20 units ahead; the slides
// that would put the player's box into it are left out, the turns are not.
TEST_F(InputRules, TurningBesideAWallNeverPutsTheEyeInsideIt) {
    for (const bool left : {true, false}) {
        SetUp();
        buildWallAt(startX + 20.0f);
        InputDevices devices = idle();
        devices.turnLeft = left;
        devices.turnRight = !left;
        int slides = 0;
        for (int frame = 0; frame < 90; ++frame) {
            const float x = player.x, z = player.z;
            applyInput(world, input, devices, false);
            EXPECT_FALSE(playerBlocked(world, 0.0f, 0.0f)) << left << frame;
            EXPECT_LT(player.x, startX + 10.0f) << left << frame;
            if (player.x != x || player.z != z) ++slides;
            EXPECT_EQ(player.movement, Turning) << left;
            EXPECT_EQ(viewOf(player), cameraNow(player)) << left;
        }
        EXPECT_NEAR(player.heading, left ? -90.0f : 270.0f, 1e-3f) << left;
        // Slides away from the wall still happen.
        EXPECT_GT(slides, 0) << left;
        EXPECT_LT(slides, 90) << left;
    }
}

// One fast mouse turn of 90 degrees slides the eye 90 units sideways: with a
// thin wall halfway the slide would carry the player through it, so it is
// left out and only the heading turns; with the wall beyond the slide's end
// the slide happens as before.
struct FastTurnCase {
    const char* name;
    int32_t pixels;    // the cursor's move in one frame; 720 pixels turn 90 degrees
    float wallOffset;  // the wall's z from the start
    float endZ;        // where the player stands afterwards
    float endHeading;
};

class FastTurn : public InputRules, public ::testing::WithParamInterface<FastTurnCase> {};

TEST_P(FastTurn, NeverSlidesThroughAWall) {
    const FastTurnCase& c = GetParam();
    wallLevel = wallAcrossZ(startZ + c.wallOffset);
    useLevel(world, wallLevel);
    InputDevices devices = idle();
    devices.cursorX = lastCursorX + c.pixels;
    applyInput(world, input, devices, false);
    EXPECT_NEAR(player.z, c.endZ, 1e-3f);
    EXPECT_NEAR(player.x, startX, 1e-3f);
    EXPECT_NEAR(player.heading, c.endHeading, 1e-3f);
    EXPECT_FALSE(playerBlocked(world, 0.0f, 0.0f));
}

INSTANTIATE_TEST_SUITE_P(InputRules, FastTurn,
                         ::testing::Values(FastTurnCase{"leftThroughAWall", -720, 45.0f, startZ, 0.0f},
                                           FastTurnCase{"rightThroughAWall", 720, -45.0f, startZ, 180.0f},
                                           FastTurnCase{"leftShortOfAWall", -720, 120.0f, startZ + 90.0f, 0.0f},
                                           FastTurnCase{"rightShortOfAWall", 720, -120.0f, startZ - 90.0f, 180.0f}),
                         [](const ::testing::TestParamInfo<FastTurnCase>& info) { return info.param.name; });

TEST_F(InputRules, ATurnAfterAStepKeepsTheStepAsMovement) {
    InputDevices devices = idle();
    devices.forward = true;
    devices.turnLeft = true;
    applyInput(world, input, devices, true);
    EXPECT_EQ(player.movement, Forward);
    EXPECT_EQ(player.heading, 88.0f);
}

TEST_F(InputRules, HorizontalMouseTurnsOnlyBeyondTenPixels) {
    struct Case { int32_t pixels; float turn; MovementState movement; };
    const Case cases[] = {
        {10, 0.0f, Standing}, {-10, 0.0f, Standing}, {11, 11 * 0.125f, TurningRight},
        {-11, -11 * 0.125f, Turning}, {800, 100.0f, TurningRight}, {-2880, -360.0f, Turning},
    };
    for (const Case& c : cases) {
        SetUp();
        InputDevices devices = idle();
        devices.cursorX = startCursorX + c.pixels;
        applyInput(world, input, devices, false);
        EXPECT_EQ(player.heading, 90.0f + c.turn) << c.pixels;
        EXPECT_EQ(player.movement, c.movement) << c.pixels;
        // The eye slides by -d along the right vector of the old heading, (0, 0, 1) here.
        EXPECT_NEAR(player.x, startX, 1e-3f) << c.pixels;
        EXPECT_NEAR(player.z, startZ - c.turn, 1e-3f) << c.pixels;
        EXPECT_EQ(lastCursorX, startCursorX + c.pixels) << c.pixels;
        EXPECT_EQ(viewOf(player), cameraNow(player)) << c.pixels;
    }
}

TEST_F(InputRules, SmallHorizontalMovesAreDroppedNotSavedUp) {
    InputDevices devices = idle();
    for (int frame = 1; frame <= 20; ++frame) {
        devices.cursorX = startCursorX + 6 * frame;
        applyInput(world, input, devices, false);
    }
    EXPECT_EQ(player.heading, 90.0f);
    EXPECT_EQ(lastCursorX, startCursorX + 120);
}

TEST_F(InputRules, PitchFollowsTheCursorWithoutLimit) {
    struct Case { int32_t pixels; float pitch; };
    const Case cases[] = {{1, 0.125f}, {-1, -0.125f}, {4, 0.5f}, {1440, 180.0f}, {-4000, -500.0f}};
    for (const Case& c : cases) {
        SetUp();
        InputDevices devices = idle();
        devices.cursorY = startCursorY + c.pixels;
        applyInput(world, input, devices, false);
        EXPECT_EQ(player.pitch, c.pitch) << c.pixels;
        EXPECT_EQ(player.heading, 90.0f) << c.pixels;
        EXPECT_EQ(player.movement, Standing) << c.pixels;
        EXPECT_EQ(viewOf(player), cameraNow(player)) << c.pixels;
        EXPECT_EQ(figureViewOf(player), figureCameraMatrix(c.pitch)) << c.pixels;
    }
    // Frame after frame the pitch keeps adding up, past any natural stop.
    SetUp();
    InputDevices devices = idle();
    for (int frame = 1; frame <= 10; ++frame) {
        devices.cursorY = startCursorY + 200 * frame;
        applyInput(world, input, devices, false);
    }
    EXPECT_EQ(player.pitch, 250.0f);
}

TEST_F(InputRules, OneBombPerClickIntoTheFirstFreeSlotTheLimitAllows) {
    struct Case { const char* what; int limit; std::vector<int> lying; int laidSlot; };
    const Case cases[] = {
        {"empty, limit 1", 1, {}, 0},
        {"limit 1 reached", 1, {0}, -1},
        {"limit 2, slot 0 lying", 2, {0}, 1},
        {"limit 3, slot 1 lying", 3, {1}, 0},
        {"limit 3 reached", 3, {0, 1, 2}, -1},
    };
    for (const Case& c : cases) {
        SetUp();
        gamefixture::now = 12.25;
        game.bombLimit = c.limit;
        for (int slot : c.lying) bombs[slot].active = true;
        InputDevices devices = idle();
        devices.layBomb = true;
        // A press that lays nothing is refused once, and a held button says nothing more.
        EXPECT_EQ(applyInput(world, input, devices, true).bombRefused, c.laidSlot < 0) << c.what;
        for (int frame = 1; frame < 5; ++frame) EXPECT_FALSE(applyInput(world, input, devices, true).bombRefused) << c.what;
        int activeCount = 0;
        for (const Bomb& bomb : bombs) activeCount += bomb.active ? 1 : 0;
        EXPECT_EQ(activeCount, static_cast<int>(c.lying.size()) + (c.laidSlot >= 0 ? 1 : 0)) << c.what;
        if (c.laidSlot < 0) continue;
        const Bomb& bomb = bombs[c.laidSlot];
        EXPECT_EQ(bomb.x, static_cast<int32_t>(startX + 80.0f)) << c.what;
        EXPECT_EQ(bomb.y, static_cast<int32_t>(startY - 20.0f)) << c.what;
        EXPECT_EQ(bomb.z, static_cast<int32_t>(startZ)) << c.what;
        EXPECT_EQ(bomb.laidAt, 12.25f) << c.what;
        EXPECT_EQ(bomb.timer, 0.0) << c.what;
        EXPECT_FALSE(bomb.exploded) << c.what;
    }
}

TEST_F(InputRules, AReleasedButtonLaysTheNextBomb) {
    game.bombLimit = 3;
    InputDevices devices = idle();
    const bool button[] = {true, true, false, true, false, false, true, true};
    for (bool held : button) {
        devices.layBomb = held;
        applyInput(world, input, devices, true);
    }
    EXPECT_TRUE(bombs[0].active);
    EXPECT_TRUE(bombs[1].active);
    EXPECT_TRUE(bombs[2].active);
    EXPECT_FALSE(bombs[3].active);
}

TEST_F(InputRules, BombPositionsAreTruncatedTowardZero) {
    struct Case { float x; float y; int32_t bombX; int32_t bombY; };
    // Heading 90: the bomb lies at x + 80, y - 20.
    const Case cases[] = {{-69.1f, 30.9f, 10, 10}, {-90.9f, 9.1f, -10, -10}, {-80.5f, 20.5f, 0, 0}};
    for (const Case& c : cases) {
        SetUp();
        player.x = c.x;
        player.y = c.y;
        InputDevices devices = idle();
        devices.layBomb = true;
        applyInput(world, input, devices, true);
        EXPECT_TRUE(bombs[0].active) << c.x;
        EXPECT_EQ(bombs[0].x, c.bombX) << c.x;
        EXPECT_EQ(bombs[0].y, c.bombY) << c.x;
    }
}

TEST_F(InputRules, TheBombLooksFarAheadNotAtTheNearWall) {
    struct Case { const char* what; float wallAhead; bool laid; };
    const Case cases[] = {
        {"wall 40 ahead, far point free", 40.0f, true},
        {"wall at the far point", 1520.0f, false},
    };
    for (const Case& c : cases) {
        SetUp();
        buildWallAt(startX + c.wallAhead);
        InputDevices devices = idle();
        devices.layBomb = true;
        applyInput(world, input, devices, true);
        EXPECT_EQ(bombs[0].active, c.laid) << c.what;
        if (c.laid) {
            EXPECT_EQ(bombs[0].x, static_cast<int32_t>(startX + 80.0f)) << c.what;
        }
    }
    // A blocked click still takes the latch: holding on lays nothing later either.
    SetUp();
    buildWallAt(startX + 1520.0f);
    InputDevices devices = idle();
    devices.layBomb = true;
    applyInput(world, input, devices, true);
    buildWallAt(startX + 5000.0f);
    applyInput(world, input, devices, true);
    EXPECT_FALSE(bombs[0].active);
}

TEST_F(InputRules, EveryOptionKeyFlipsOncePerPressWithItsText) {
    struct Case { OptionKey key; bool Options::*field; const char* offText; const char* onText; bool resamples; };
    const Case cases[] = {
        {KeyLightmaps, &Options::lightmaps, "Light-Maps deaktiviert.", "Light-Maps aktiviert.", false},
        {KeyVsync, &Options::vsync, "Vsync deaktiviert.", "Vsync aktiviert.", false},
        {KeyEnemyMovement, &Options::enemyMovement, "Gegnerbewegung deaktiviert.", "Gegnerbewegung aktiviert.",
         false},
        {KeyFrameRate, &Options::showFrameRate, "Frame-Raten Ausgabe deaktiviert.", "Frame-Raten Ausgabe aktiviert.",
         false},
        {KeyWireframe, &Options::wireframe, "Wire-Frame Anzeige deaktiviert.", "Wire-Frame Anzeige aktiviert.", false},
        {KeyFiltering, &Options::bilinearFiltering, "Textur Qualit\xE4t: Nearest Neighbor.",
         "Textur Qualit\xE4t: Bilinear Filtering.", true},
        {KeyMipmapping, &Options::mipmapping, "Mip Mapping deaktiviert.", "Mip Mapping aktiviert.", true},
        {KeyVertexBuffers, &Options::useVertexBufferObjects, "Verwende Vertex Arrays.",
         "Verwende Vertex Buffer Objects.", false},
        {KeyFrustumCulling, &Options::frustumCulling, "Viewfrustrum-Culling deaktiviert.",
         "Viewfrustrum-Culling aktiviert.", false},
        {KeyTransparency, &Options::transparency, "Transparenz deaktiviert.", "Transparenz aktiviert.", false},
    };
    for (bool dead : {false, true}) {
        for (const Case& c : cases) {
            SetUp();
            player.dead = dead;
            const std::string what = std::string(c.onText) + (dead ? " (dead)" : "");
            const bool start = options.*c.field;
            for (int press = 1; press <= 2; ++press) {
                messageSlots[9] = MessageSlot{};
                EXPECT_EQ(pressOption(c.key).resampleTextures, c.resamples) << what;
                const bool now = options.*c.field;
                EXPECT_EQ(now, press == 1 ? !start : start) << what;
                EXPECT_EQ(messageSlots[9].text, now ? c.onText : c.offText) << what;
                // Held on: nothing more happens.
                messageSlots[9] = MessageSlot{};
                for (int frame = 0; frame < 5; ++frame) EXPECT_FALSE(pressOption(c.key).resampleTextures) << what;
                EXPECT_EQ(options.*c.field, now) << what;
                EXPECT_EQ(messageSlots[9].text, "") << what;
                applyInput(world, input, idle(), true);
            }
        }
    }
}

TEST_F(InputRules, OptionsStartAsTheGameStartsAndTheUmlautIsOneByte) {
    const Options start;
    EXPECT_TRUE(start.lightmaps && start.vsync && start.enemyMovement && start.bilinearFiltering &&
                start.mipmapping && start.useVertexBufferObjects && start.frustumCulling && start.transparency);
    EXPECT_FALSE(start.showFrameRate || start.wireframe);
    pressOption(KeyFiltering);
    EXPECT_EQ(messageSlots[9].text.size(), std::string("Textur Qualitat: Nearest Neighbor.").size());
    EXPECT_EQ(static_cast<unsigned char>(messageSlots[9].text[13]), 0xE4u);
}

TEST_F(InputRules, F1ShowsTheBannerAtEveryPressAndSwitchesNothing) {
    const Options before = options;
    for (int press = 0; press < 3; ++press) {
        messageSlots[9] = MessageSlot{};
        pressOption(KeyEngineBanner);
        EXPECT_EQ(messageSlots[9].text, "Quendorax Engine, V1.00");
        applyInput(world, input, idle(), true);
    }
    EXPECT_EQ(std::memcmp(&before, &options, sizeof(Options)), 0);
}

TEST_F(InputRules, SeveralOptionKeysInOneFrameActInTableOrder) {
    InputDevices devices = idle();
    devices.optionKeys[KeyTransparency] = true;
    devices.optionKeys[KeyLightmaps] = true;
    applyInput(world, input, devices, true);
    EXPECT_FALSE(options.lightmaps);
    EXPECT_FALSE(options.transparency);
    // The later key's text is the one that stays.
    EXPECT_EQ(messageSlots[9].text, "Transparenz deaktiviert.");
}

TEST_F(InputRules, NothingButTheOptionKeysWorksWhileDead) {
    player.dead = true;
    game.bombLimit = 3;
    InputDevices devices = idle();
    devices.forward = true;
    devices.backward = true;
    devices.turnLeft = true;
    devices.turnRight = true;
    devices.layBomb = true;
    devices.cursorX = startCursorX + 300;
    devices.cursorY = startCursorY - 300;
    devices.optionKeys[KeyWireframe] = true;
    const glm::mat4 viewBefore = viewOf(player);
    applyInput(world, input, devices, true);
    EXPECT_EQ(player.x, startX);
    EXPECT_EQ(player.z, startZ);
    EXPECT_EQ(player.heading, 90.0f);
    EXPECT_EQ(player.pitch, 0.0f);
    EXPECT_EQ(player.movement, Standing);
    EXPECT_EQ(viewOf(player), viewBefore);
    for (const Bomb& bomb : bombs) EXPECT_FALSE(bomb.active);
    EXPECT_TRUE(options.wireframe);
    // The cursor is still stored, so coming back to life turns nothing.
    EXPECT_EQ(lastCursorX, startCursorX + 300);
    // A button held through the death lays a bomb in the first living frame.
    EXPECT_FALSE(inputLatches.bombButton);
    player.dead = false;
    applyInput(world, input, devices, true);
    EXPECT_TRUE(bombs[0].active);
}

TEST_F(InputRules, ABlockedPressIsRefused) {
    buildWallAt(startX + 1520.0f);
    InputDevices devices = idle();
    devices.layBomb = true;
    EXPECT_TRUE(applyInput(world, input, devices, true).bombRefused);
    EXPECT_FALSE(bombs[0].active);
}

// M is the last option key: sound off and on, with its text, also while dead.
TEST_F(InputRules, MSwitchesTheSoundOffAndOnWithItsText) {
    for (bool dead : {false, true}) {
        SetUp();
        soundEnabled = true;
        player.dead = dead;
        const Options before = options;
        pressOption(KeySound);
        EXPECT_FALSE(soundEnabled);
        EXPECT_EQ(messageSlots[9].text, "Ton deaktiviert.");
        pressOption(KeySound);
        EXPECT_FALSE(soundEnabled) << "held on, nothing more happens";
        applyInput(world, input, idle(), true);
        pressOption(KeySound);
        EXPECT_TRUE(soundEnabled);
        EXPECT_EQ(messageSlots[9].text, "Ton aktiviert.");
        EXPECT_EQ(std::memcmp(&before, &options, sizeof(Options)), 0);
        applyInput(world, input, idle(), true);
    }
}
