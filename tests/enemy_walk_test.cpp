// The enemies' walk: straight steps, the turn at a wall, the five unchecked
// updates, and the freeze and movement switch that stop walking but not turning.

#include <gtest/gtest.h>

#include <vector>

#include "game/enemies.h"
#include "support/game_fixture.h"
#include "support/level_records.h"

namespace {

// Walls across x = 30 and x = -30, from the floor to 200 and z from -1000 to 1000.
Level corridorLevel() {
    std::vector<BspVertex> vertices;
    for (float x : {30.0f, -30.0f}) {
        vertices.push_back(fileVertex(x, 0, -1000));
        vertices.push_back(fileVertex(x, 0, 1000));
        vertices.push_back(fileVertex(x, 200, -1000));
        vertices.push_back(fileVertex(x, 200, 1000));
    }
    return levelOf(vertices, {0, 1, 2, 2, 1, 3}, {makeFace(1, 0, 0, 0, 0, 6), makeFace(1, 0, 4, 0, 0, 6)});
}

class EnemyWalk : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        enemyBox.half[0] = 10.0f;
        enemyBox.half[1] = 40.0f;
        enemyBox.half[2] = 10.0f;
        parkEnemies();
    }
};

}  // namespace

TEST_F(EnemyWalk, StraightStepsByHeading) {
    struct Case { float heading; float dx; float dz; };
    const Case cases[] = {{0.0f, 0.0f, -3.0f}, {90.0f, 3.0f, 0.0f}, {180.0f, 0.0f, 3.0f}, {270.0f, -3.0f, 0.0f}};
    for (const Case& c : cases) {
        enemies[0].x = 216.0f;
        enemies[0].y = 48.0f;
        enemies[0].z = -700.0f;
        enemies[0].heading = c.heading;
        walkEnemies(world, options.enemyMovement);
        EXPECT_FLOAT_EQ(enemies[0].x, 216.0f + c.dx) << c.heading;
        EXPECT_EQ(enemies[0].y, 48.0f) << c.heading;
        EXPECT_FLOAT_EQ(enemies[0].z, -700.0f + c.dz) << c.heading;
    }
    enemies[0].heading = 0.0f;
    enemies[0].z = -700.0f;
    walkEnemies(world, options.enemyMovement);
    EXPECT_EQ(enemies[0].z, -703.0f);
    enemies[0].heading = 90.0f;
    enemies[0].x = 216.0f;
    walkEnemies(world, options.enemyMovement);
    EXPECT_EQ(enemies[0].x, 219.0f);
    EXPECT_EQ(enemies[0].z, -703.0f);
}

TEST_F(EnemyWalk, TurnAtAWallThenFiveUncheckedUpdates) {
    const Level corridor = corridorLevel();
    buildCollisionWorld(world, corridor);
    Enemy& enemy = enemies[1];
    enemy.x = 0.0f;
    enemy.y = 48.0f;
    enemy.z = 0.0f;
    enemy.heading = 90.0f;
    // Steps of 3 toward x = 30: the box ahead (half width 10) first touches at x = 18 + 3 + 10.
    std::vector<float> xs;
    for (int i = 0; i < 7; ++i) {
        walkEnemies(world, options.enemyMovement);
        xs.push_back(enemy.x);
    }
    EXPECT_EQ(xs[5], 18.0f);
    EXPECT_EQ(xs[6], 18.0f);  // stopped in the update whose box ahead touched
    EXPECT_EQ(enemy.heading, 270.0f);
    EXPECT_TRUE(enemy.skipChecks);
    EXPECT_EQ(enemy.skipCount, 5);
    // Walking back unchecked; the fifth update clears the pause.
    const int counts[] = {4, 3, 2, 1, 0};
    for (int count : counts) {
        walkEnemies(world, options.enemyMovement);
        EXPECT_EQ(enemy.skipCount, count);
        EXPECT_EQ(enemy.heading, 270.0f);
    }
    EXPECT_FALSE(enemy.skipChecks);
    EXPECT_EQ(enemy.x, 3.0f);
}

TEST_F(EnemyWalk, FrozenOrHaltedEnemiesStillTurn) {
    const Level corridor = corridorLevel();
    buildCollisionWorld(world, corridor);
    for (int variant = 0; variant < 2; ++variant) {
        game.freezeActive = variant == 0;
        options.enemyMovement = variant == 0;
        Enemy& enemy = enemies[2];
        enemy = Enemy{enemyBoxModel, 25.0f, 48.0f, 0.0f, 90.0f, false, 0};
        // Pressed to the wall: the box ahead touches it on both sides of the turn,
        // but for five updates nobody looks.
        walkEnemies(world, options.enemyMovement);
        EXPECT_EQ(enemy.heading, 270.0f);
        EXPECT_EQ(enemy.x, 25.0f);
        for (int i = 0; i < 5; ++i) {
            walkEnemies(world, options.enemyMovement);
            EXPECT_EQ(enemy.heading, 270.0f) << i;
        }
        // The sixth update looks on the new side, still touches, and turns on the spot again.
        walkEnemies(world, options.enemyMovement);
        EXPECT_EQ(enemy.heading, 90.0f);
        EXPECT_EQ(enemy.x, 25.0f);
    }
}

TEST_F(EnemyWalk, HeadingsAfterTurns) {
    const Level corridor = corridorLevel();
    buildCollisionWorld(world, corridor);
    game.freezeActive = true;
    struct Case { float from; float to; };
    const Case cases[] = {{0.0f, 180.0f}, {60.0f, 240.0f}, {180.0f, 0.0f}, {270.0f, 90.0f}, {45.7f, 225.0f},
                          // Truncated toward zero, and the remainder keeps the dividend's sign.
                          {-90.5f, 90.0f}, {-300.0f, -120.0f}};
    for (const Case& c : cases) {
        Enemy& enemy = enemies[0];
        // Standing inside the wall: every look ahead touches.
        enemy = Enemy{enemyBoxModel, 30.0f, 48.0f, 0.0f, c.from, false, 0};
        walkEnemies(world, options.enemyMovement);
        EXPECT_EQ(enemy.heading, c.to) << c.from;
    }
}

TEST_F(EnemyWalk, KilledEnemyWalksOnFarAway) {
    const Level corridor = corridorLevel();
    buildCollisionWorld(world, corridor);
    enemies[3] = Enemy{enemyBoxModel, 0.0f, 48.0f, 0.0f, 0.0f, false, 0};
    killEnemy(world, 3);
    EXPECT_EQ(enemies[3].z, -100000.0f);
    for (int i = 0; i < 10; ++i) walkEnemies(world, options.enemyMovement);
    EXPECT_EQ(enemies[3].z, -100030.0f);
    EXPECT_EQ(enemies[3].heading, 0.0f);
    EXPECT_EQ(game.enemyCount, 5);
}
