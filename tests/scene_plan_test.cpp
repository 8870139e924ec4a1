// What a frame draws, planned without a GL context: the figure, the enemies
// the frustum lets through, the bombs with their times, the freeze, and the
// sampling filters the options choose.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "culling/frustum.h"
#include "game/camera.h"
#include "game/character_models.h"
#include "game/game_state.h"
#include "game/world.h"
#include "gfx/options.h"
#include "gfx/window.h"
#include "render/scene.h"
#include "render/texture_sampling.h"

namespace {

// Places a known eye and known enemies in a world, has planFrame fill a FramePlan from the world,
// the models, a frustum and a clock time, and checks the plan's contents. The frustum is computed
// once, in SetUp, so a test that moves or turns the player must call updateFrustum again before
// planning. The options are global rather than part of the fixture, which is why they are reset
// both before and after each test. Two plain tests below need no world: they check the cube's
// vertex tables and the choice of texture filters.
class ScenePlanTest : public ::testing::Test {
protected:
    World world;
    CharacterModels models;
    // The world's records under their own names.
    Player& player = world.player;
    // References into world and models, so a write here is what planFrame reads; both objects must
    // stay declared above them, since members are initialised in declaration order.
    Enemy (&enemies)[enemyTotal] = world.enemies;
    Bomb (&bombs)[bombSlotTotal] = world.bombs;
    GameState& game = world.game;
    Model (&enemyModels)[enemyTotal] = models.enemyModels;

    void SetUp() override {
        options = Options{};
        // Gives each enemy a model index equal to its own number, so a planned model pointer
        // reveals which enemy it came from.
        for (int i = 0; i < enemyTotal; ++i) enemies[i].model = i;
        // The eye at (0, 48, 0) looking along +x.
        player.x = 0;
        player.y = 48;
        player.z = 0;
        player.heading = 90;
        updateFrustum(frustum, viewOf(world.player));
        // Enemy 0 ahead, 1 behind, 2 to the side, 3 far ahead, 4 ahead to the left.
        const float places[enemyTotal][2] = {{300, 0}, {-300, 0}, {0, 400}, {1400, 0}, {500, -150}};
        // The second number of each pair is z; facing +x, negative z lies to the left.
        for (int e = 0; e < enemyTotal; ++e) {
            enemies[e].x = places[e][0];
            enemies[e].y = 48;
            enemies[e].z = places[e][1];
        }
    }
    void TearDown() override { options = Options{}; }
    FramePlan plan;
    Frustum frustum;
};

}  // namespace

TEST_F(ScenePlanTest, EnemiesInViewAreDrawnInOrderAndThoseOutsideAreCulled) {
    game.enemyFrame = 4;
    planFrame(plan, world, models, frustum, 0.0);
    // Enemies 0, 3 and 4 pass the frustum. An assertion, because the entries read next exist only
    // if the count is right.
    ASSERT_EQ(plan.enemyCount, 3);
    EXPECT_EQ(plan.enemies[0].enemy, 0);
    EXPECT_EQ(plan.enemies[1].enemy, 3);
    EXPECT_EQ(plan.enemies[2].enemy, 4);
    for (int i = 0; i < plan.enemyCount; ++i) {
        // One animation frame, game.enemyFrame, serves all enemies.
        EXPECT_EQ(plan.enemies[i].slot, 4);
        EXPECT_EQ(plan.enemies[i].model, nullptr);
    }
    EXPECT_EQ(plan.enemies[1].modelMatrix, glm::translate(glm::mat4(1.0f), glm::vec3(1400, 48, 0)));
}

TEST_F(ScenePlanTest, WithCullingOffEveryEnemyIsDrawn) {
    options.frustumCulling = false;
    planFrame(plan, world, models, frustum, 0.0);
    EXPECT_EQ(plan.enemyCount, enemyTotal);
}

TEST_F(ScenePlanTest, WithoutBufferObjectsEachEnemyDrawsItsOwnModel) {
    options.useVertexBufferObjects = false;
    planFrame(plan, world, models, frustum, 0.0);
    ASSERT_EQ(plan.enemyCount, 3);
    EXPECT_EQ(plan.enemies[0].model, &enemyModels[0]);
    // Plan entries are packed: entry 2 holds enemy 4, hence model 4.
    EXPECT_EQ(plan.enemies[2].model, &enemyModels[4]);
}

TEST_F(ScenePlanTest, TheFigureStands40UnitsOutInFrontOfItsViewScaledToAFifth) {
    player.animFrame = 7;
    planFrame(plan, world, models, frustum, 0.0);
    EXPECT_EQ(plan.figure.slot, 7);
    // -1 marks an entry that belongs to no enemy.
    EXPECT_EQ(plan.figure.enemy, -1);
    const glm::vec4 origin = plan.figure.modelMatrix * glm::vec4(0, 0, 0, 1);
    EXPECT_EQ(origin, glm::vec4(0, 0, 40, 1));
    // With w = 0 the translation drops out and only the scale is left: 10 becomes 2.
    const glm::vec4 up = plan.figure.modelMatrix * glm::vec4(0, 10, 0, 0);
    EXPECT_FLOAT_EQ(up.y, 2.0f);
}

TEST_F(ScenePlanTest, OnlyActiveBombsInViewAreDrawnWithTheirTimeSinceLaying) {
    game.bombSlots = 3;
    bombs[0] = Bomb{true, 200, 48, 0, 0.0, false, 10.0f};   // ahead
    bombs[1] = Bomb{false, 250, 48, 0, 0.0, false, 10.0f};  // ahead, but its slot is free
    bombs[2] = Bomb{true, -200, 48, 0, 0.0, false, 9.0f};   // behind
    bombs[3] = Bomb{true, 300, 48, 0, 0.0, false, 9.0f};    // beyond the slots in use
    planFrame(plan, world, models, frustum, 12.5);
    ASSERT_EQ(plan.bombCount, 1);
    EXPECT_EQ(plan.bombs[0].slot, 0);
    // Planned at 12.5 and laid at 10.0, so 2.5 seconds have passed.
    EXPECT_FLOAT_EQ(plan.bombs[0].time, 2.5f);
    EXPECT_EQ(plan.bombs[0].modelMatrix, glm::translate(glm::mat4(1.0f), glm::vec3(200, 48, 0)));
    options.frustumCulling = false;
    // The same plan is filled again, so the count must start over: slots 0 and 2 give 2, whereas
    // adding to the earlier 1 would give 3.
    planFrame(plan, world, models, frustum, 12.5);
    EXPECT_EQ(plan.bombCount, 2);
}

TEST_F(ScenePlanTest, TheFreezeAndTheItemAwayAreTakenFromTheGame) {
    planFrame(plan, world, models, frustum, 0.0);
    EXPECT_FALSE(plan.frozen);
    EXPECT_TRUE(plan.itemShown);
    game.freezeActive = true;
    game.itemHidden = true;
    planFrame(plan, world, models, frustum, 0.0);
    EXPECT_TRUE(plan.frozen);
    EXPECT_FALSE(plan.itemShown);
}

TEST(SceneCube, TwentyFourCornersSixSidesWithAlternatingWhiteAndGrey) {
    EXPECT_EQ(cubeIndices[0], 0u);
    EXPECT_EQ(cubeIndices[1], 2u);
    EXPECT_EQ(cubeIndices[2], 1u);
    // Six indices a side: the sixth side starts at index 5 * 6 = 30 and uses corners 20 to 23.
    EXPECT_EQ(cubeIndices[30], 20u);
    EXPECT_EQ(cubeIndices[35], 23u);
    for (int corner = 0; corner < 24; ++corner) {
        const float grey = corner % 2 == 0 ? 1.0f : 0.5f;
        EXPECT_EQ(cubeColors[corner * 4], grey);
        EXPECT_EQ(cubeColors[corner * 4 + 3], 1.0f);
        // Every corner lies on the side its normal names.
        const int side = corner / 4;
        float along = 0;
        // Positions take four floats a corner, normals three, so side * 12 reaches the normal of
        // the side's first corner. For corner 23 that is positions from 92 and normals from 60. A
        // dot product of 1 puts the corner on the side's plane.
        for (int k = 0; k < 3; ++k) along += cubePositions[corner * 4 + k] * cubeNormals[side * 12 + k];
        EXPECT_EQ(along, 1.0f) << corner;
    }
}

TEST(SceneSampling, TheFourFilterCombinations) {
    struct Case {
        bool mipmapping, bilinear;
        int minification, magnification;
    };
    // Mipmapping affects only minification, as OpenGL has no mipmap filters for magnification;
    // bilinear decides both.
    const Case cases[] = {
        {true, true, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
        {true, false, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
        {false, true, GL_LINEAR, GL_LINEAR},
        {false, false, GL_NEAREST, GL_NEAREST},
    };
    for (const Case& c : cases) {
        const TextureFilters filters = textureFiltersFor(c.mipmapping, c.bilinear);
        EXPECT_EQ(filters.minification, c.minification);
        EXPECT_EQ(filters.magnification, c.magnification);
    }
}
