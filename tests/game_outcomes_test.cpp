// Game rules a player relies on that a one-line slip would break silently:
// killed enemies stay dead, the order of the update's steps, which bomb slots
// the update runs, the collision boxes' offset, float reach, items while
// dead, and the start tables as the game defines them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/collision.h"
#include "support/game_fixture.h"
#include "support/level_records.h"

namespace {

class KilledEnemy : public GameFixture {};
class UpdateOrder : public GameFixture {};
class BombSlots : public GameFixture {};
class CollisionBoxes : public GameFixture {};
class StartTables : public GameFixture {};

// A wall across x = wallX (game frame) from z = -100 to 100 and y = 0 to top, facing -x.
Level wallAt(float wallX, float top, float zFrom = -100.0f, float zTo = 100.0f) {
    return levelOf({fileVertex(wallX, 0.0f, zFrom), fileVertex(wallX, top, zFrom), fileVertex(wallX, 0.0f, zTo),
                    fileVertex(wallX, top, zTo)},
                   {0, 1, 2, 2, 1, 3}, {makeFace(1, 0, 0, 4, 0, 6)});
}

// Places enemy e at (x, 48, z) with the given heading.
void placeEnemy(World& world, int e, float x, float z, float heading = 0.0f) {
    world.enemies[e].x = x;
    world.enemies[e].y = 48.0f;
    world.enemies[e].z = z;
    world.enemies[e].heading = heading;
}

}  // namespace

// Enemy 3 starts heading along +z. Killed at its start it walks on from far
// below the level and, after about 330 s of updates, comes back through the
// place where it died; the player stands there with a wall behind, so the
// enemy passes the player twice, walking in and after turning at the wall.
TEST_F(KilledEnemy, StaysOutOfContactAndTheKillCountUntilTheRestart) {
    for (bool rambo : {false, true}) {
        SetUp();
        // Every enemy gets a box, so it turns at the wall instead of slipping through its plane.
        enemyBox.half[0] = enemyBox.half[1] = enemyBox.half[2] = 10.0f;
        // The wall stands across the enemy's line, 200 units behind the player.
        level = levelOf({fileVertex(900.0f, 0.0f, -300.0f), fileVertex(900.0f, 200.0f, -300.0f),
                         fileVertex(1300.0f, 0.0f, -300.0f), fileVertex(1300.0f, 200.0f, -300.0f)},
                        {0, 1, 2, 2, 1, 3}, {makeFace(1, 0, 0, 4, 0, 6)});
        useLevel(world, level);
        parkEnemies();
        placeEnemy(world, 3, 1097.0f, -811.0f, 180.0f);
        player.x = 1097.0f;
        player.y = 48.0f;
        player.z = -500.0f;
        captureOutput([&] { killEnemy(world, 3); });
        ASSERT_EQ(game.kills, 1);

        double t = 0.0;
        bool passedThePlayer = false;
        const std::string out = captureOutput([&] {
            for (int i = 0; i < 40000; ++i) {
                t += 0.01;
                if (rambo) {
                    game.ramboActive = true;
                    game.ramboStart = t;
                }
                updateAt(t);
                if (withinRange(glm::vec3(player.x, player.y, player.z),
                                glm::vec3(enemies[3].x, enemies[3].y, enemies[3].z)))
                    passedThePlayer = true;
            }
        });
        EXPECT_TRUE(passedThePlayer) << "the enemy never came back: the case shows nothing (rambo " << rambo << ")";
        EXPECT_FALSE(player.dead) << out;
        EXPECT_EQ(game.kills, 1) << "rambo " << rambo;
        EXPECT_FALSE(gameWon);
    }
}

TEST_F(KilledEnemy, TheRestartBringsItBackIntoPlay) {
    parkEnemies();
    captureOutput([&] { killEnemy(world, 1); });
    EXPECT_TRUE(enemies[1].killed);
    captureOutput([&] { hitPlayer(world, HitCause::Bomb); });
    updateAt(2.5);
    EXPECT_FALSE(enemies[1].killed);
    EXPECT_EQ(enemies[1].z, -1500.0f);
    // Alive again, it counts once more.
    captureOutput([&] { killEnemy(world, 1); });
    EXPECT_EQ(game.kills, 1);
}

// Pick-up before contact, contact before the bombs, the bombs before the walk.
TEST_F(UpdateOrder, EachStepSeesWhatTheStepBeforeLeft) {
    struct Case {
        const char* what;
        int updates;
        bool playerDies;
        int kills;
    };
    const Case cases[] = {
        {"contact and a blast on the same enemy: the contact comes first", 1, true, 1},
        {"an enemy one step away: harmless now, hits after its walk", 2, true, 0},
        {"the Rambo item picked up as an enemy touches: the enemy dies", 1, false, 1},
    };
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(cases[c].what);
        SetUp();
        parkEnemies();
        if (c == 0) {
            options.enemyMovement = false;
            placeEnemy(world, 2, player.x + 50.0f, player.z);
            bombs[0].active = true;
            bombs[0].exploded = true;
            bombs[0].x = static_cast<int32_t>(player.x + 50.0f);
            bombs[0].y = 48;
            bombs[0].z = static_cast<int32_t>(player.z);
        } else if (c == 1) {
            // Heading 270 walks along -x, 3 units per update, toward the player.
            placeEnemy(world, 2, player.x + 102.0f, player.z, 270.0f);
        } else {
            options.enemyMovement = false;
            game.itemIndex = 1;  // the next entry is the Rambo item
            player.x = 600.0f;
            player.y = 64.0f;
            player.z = -1600.0f;
            placeEnemy(world, 2, player.x + 50.0f, player.z);
            enemies[2].y = player.y;
        }
        for (int u = 1; u <= cases[c].updates; ++u) {
            captureOutput([&] { updateAt(0.5 * u); });
            if (u < cases[c].updates) {
                EXPECT_FALSE(player.dead) << "after update " << u;
            }
        }
        EXPECT_EQ(player.dead, cases[c].playerDies);
        EXPECT_EQ(game.kills, cases[c].kills);
    }
}

// A bomb laid with the limit at 3 lies in slot 2; the restart after a death
// lowers the limit to 1, and the bomb still blasts.
TEST_F(BombSlots, TheUpdateRunsEverySlotNotOnlyThoseUnderTheLimit) {
    parkEnemies();
    game.bombLimit = 3;
    bombs[2].active = true;
    bombs[2].exploded = true;
    bombs[2].x = 216;
    bombs[2].y = 48;
    bombs[2].z = -700;
    captureOutput([&] { hitPlayer(world, HitCause::Enemy); });
    options.enemyMovement = false;
    updateAt(2.5);  // the restart: enemy 0 back at (216, 48, -700), the limit back at 1
    ASSERT_EQ(game.bombLimit, 1);
    ASSERT_EQ(enemies[0].z, -700.0f);
    captureOutput([&] { updateAt(2.6); });
    EXPECT_EQ(enemies[0].z, -100000.0f);
    EXPECT_EQ(game.kills, 1);
}

// The character's box centre lies 40 units below its origin; a low wall (up
// to y = 20) is reached only by a box moved down by that offset.
TEST_F(CollisionBoxes, EnemyAndPlayerBoxesAreOffsetByTheModelCentre) {
    Model offsetBox;
    offsetBox.halfSize[0] = offsetBox.halfSize[1] = offsetBox.halfSize[2] = 5.0f;
    offsetBox.center[1] = -40.0f;
    Model plainBox = offsetBox;
    plainBox.center[1] = 0.0f;
    struct Case {
        const char* what;
        const Model* model;
        bool blocked;
    };
    const Case cases[] = {{"centre 40 below", &offsetBox, true}, {"centre at the origin", &plainBox, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        parkEnemies();
        // The enemy one step (3 units) from the wall at x = 10, heading along +x.
        level = wallAt(10.0f, 20.0f);
        useLevel(world, level);
        world.rules.enemyBoxes[2] = boxOf(*c.model);
        enemies[2].model = 2;
        placeEnemy(world, 2, 4.0f, 0.0f, 90.0f);
        updateAt(0.5);
        EXPECT_EQ(enemies[2].heading, c.blocked ? 270.0f : 90.0f);
        EXPECT_EQ(enemies[2].x, c.blocked ? 4.0f : 7.0f);

        // The player's flat box 19 units ahead of an eye at height 48, wall at x = 20.
        level = wallAt(20.0f, 20.0f);
        buildCollisionWorld(world, level);
        playerCollisionModel = boxOf(*c.model);
        player.x = 0.0f;
        player.y = 48.0f;
        player.z = 0.0f;
        EXPECT_EQ(playerBlocked(world, 0.0f, 1.0f), c.blocked);
        playerCollisionModel = ModelBox{};
    }
}

// The exact distance is 100.0000007, beyond the reach; in 32-bit floats the
// squares sum to 10000 and the two points touch.
TEST(Reach, IsMeasuredInThirtyTwoBitFloats) {
    EXPECT_TRUE(withinRange(glm::vec3(0.0f, 0.0f, 0.0f), glm::vec3(90.0f, 12.0f, 41.9046555f)));
    EXPECT_TRUE(withinRange(glm::vec3(90.0f, 12.0f, 41.9046555f), glm::vec3(0.0f, 0.0f, 0.0f)));
}

TEST_F(UpdateOrder, ADeadPlayerStandingOnTheItemStillPicksItUp) {
    parkEnemies();
    player.x = 600.0f;
    player.y = 64.0f;
    player.z = -1600.0f;
    captureOutput([&] { hitPlayer(world, HitCause::Enemy); });
    captureOutput([&] { updateAt(1.0); });
    EXPECT_TRUE(player.dead);
    EXPECT_EQ(game.itemIndex, 1);
    EXPECT_EQ(game.bombLimit, 2);
    EXPECT_EQ(messageSlots[9].text, "Bomb Item eingesammelt.");
}

// The rows as the game's rules give them, written out here rather than read
// from the code's own constants.
TEST_F(StartTables, EnemiesAndItemsStartAsTheRulesSay) {
    struct EnemyRow {
        float x, y, z, heading;
    };
    const EnemyRow enemyRows[] = {
        {216, 48, -700, 0}, {667, 48, -1500, 0}, {369, 48, -2200, 60}, {1097, 48, -811, 180}, {960, 48, -2200, 180},
    };
    struct ItemRow {
        float x, y, z;
        int kind;
    };
    const ItemRow itemRows[] = {
        {600, 64, -1600, 1}, {1000, 64, -1600, 2}, {600, 64, -1600, 3}, {1000, 64, -1600, 2}, {600, 64, -1600, 1},
    };
    // After a restart the game holds the same rows again.
    for (bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after a restart" : "at the start");
        if (restarted) {
            enemies[3].x = 5.0f;
            game.items[1].kind = FreezeItem;
            captureOutput([&] { hitPlayer(world, HitCause::Enemy); });
            updateAt(2.5);
        }
        for (int e = 0; e < 5; ++e) {
            EXPECT_EQ(enemies[e].x, enemyRows[e].x) << e;
            EXPECT_EQ(enemies[e].y, enemyRows[e].y) << e;
            EXPECT_EQ(enemies[e].z, enemyRows[e].z) << e;
            EXPECT_EQ(enemies[e].heading, enemyRows[e].heading) << e;
        }
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(game.items[i].x, itemRows[i].x) << i;
            EXPECT_EQ(game.items[i].y, itemRows[i].y) << i;
            EXPECT_EQ(game.items[i].z, itemRows[i].z) << i;
            EXPECT_EQ(static_cast<int>(game.items[i].kind), itemRows[i].kind) << i;
        }
        EXPECT_EQ(game.itemPos, glm::vec3(600.0f, 64.0f, -1600.0f));
        EXPECT_EQ(game.bombLimit, 1);
        EXPECT_EQ(game.bombSlots, 5);
        EXPECT_EQ(game.enemyCount, 5);
    }
}
