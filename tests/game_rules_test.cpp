// The rules of the game update, update by update on a set clock: enemy
// contact, bombs, death and restart, the win, and the animation ticks.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/camera.h"
#include "support/game_fixture.h"

namespace {

// 1/64 s: update times and fuses add up exactly in binary.
constexpr double step = 1.0 / 64.0;

// The empty subclasses add nothing to GameFixture; they give the groups below separate suite names
// while sharing its set-up and members.
class Contact : public GameFixture {};
class Bombs : public GameFixture {};
class DeathAndRestart : public GameFixture {};
class Win : public GameFixture {};
class AnimationTicks : public GameFixture {};

// A bomb lying in slot 0 at (x, y, z), its fuse at 0.
void layBomb(World& world, int x, int y, int z) {
    // Resetting the whole slot first drops a timer or exploded flag left from earlier use. A test
    // that wants a blast therefore sets exploded after this call, not before.
    world.bombs[0] = Bomb{};
    world.bombs[0].active = true;
    world.bombs[0].x = x;
    world.bombs[0].y = y;
    world.bombs[0].z = z;
}

}  // namespace

// Enemy 2 is the one enemy brought near, offset along x alone, so the row's number is the exact
// distance. The reach includes its limit: 100 touches, 101 does not. Freeze outranks Rambo: with
// both active neither side dies.
TEST_F(Contact, EnemyWithinReachByEffect) {
    struct Case { const char* what; float distance; bool freeze; bool rambo; bool playerDies; bool enemyDies; };
    const Case cases[] = {
        {"at exactly 100", 100.0f, false, false, true, false},
        {"at 101", 101.0f, false, false, false, false},
        {"frozen", 50.0f, true, false, false, false},
        {"Rambo", 50.0f, false, true, false, true},
        {"Rambo while frozen", 50.0f, true, true, false, false},
    };
    for (const Case& c : cases) {
        // GoogleTest calls SetUp once per test, not per row, so the loop calls it again; otherwise
        // a death or kill from one row would carry into the next.
        SetUp();
        options.enemyMovement = false;
        parkEnemies();
        enemies[2].x = player.x + c.distance;
        enemies[2].y = player.y;
        enemies[2].z = player.z;
        game.freezeActive = c.freeze;
        // Both effects start at 0 and the update runs at 1.0, early enough that neither has run
        // out when contact is tested.
        game.freezeStart = 0.0;
        game.ramboActive = c.rambo;
        game.ramboStart = 0.0;
        const std::string out = captureOutput([&] { updateAt(1.0); });
        EXPECT_EQ(player.dead, c.playerDies) << c.what;
        // A killed enemy keeps its array slot and is moved to z = -100000, so that coordinate is
        // the sign of its death here and in the bomb tests.
        EXPECT_EQ(enemies[2].z == -100000.0f, c.enemyDies) << c.what;
        EXPECT_EQ(game.kills, c.enemyDies ? 1 : 0) << c.what;
        if (c.playerDies) {
            EXPECT_EQ(out, "\n\nYou were hit by an enemy and died. Better luck next time ;-)\n") << c.what;
            EXPECT_EQ(messageSlots[3].text, "You were hit by an enemy.");
            EXPECT_EQ(messageSlots[3].positions[0], -0.055f);
            EXPECT_EQ(player.deathTime, 1.0);
        }
        if (c.enemyDies) {
            EXPECT_EQ(messageSlots[6].text, "You killed an enemy.") << c.what;
        }
    }
}

TEST_F(Contact, TwoEnemiesGiveTwoHitsAndADeadPlayerIsNotTouched) {
    options.enemyMovement = false;
    parkEnemies();
    // The offsets are 10 for enemy 1 and 30 for enemy 3, both well within reach. The contact loop
    // must not stop at the first hit, since the message is expected twice.
    for (int e : {1, 3}) {
        enemies[e].x = player.x + 10.0f * static_cast<float>(e);
        enemies[e].y = player.y;
        enemies[e].z = player.z;
    }
    std::string out = captureOutput([&] { updateAt(1.0); });
    EXPECT_EQ(countOf(out, "You were hit by an enemy and died."), 2);
    EXPECT_TRUE(player.dead);
    // While dead, contact is not even tested.
    out = captureOutput([&] { updateAt(1.5); });
    EXPECT_EQ(out, "");
    // The unchanged time shows that the enemies still touching the body do not prolong the wait.
    // The update at 1.5 is also too early for a restart, which would clear the death.
    EXPECT_EQ(player.deathTime, 1.0);
}

// Follows one bomb from laying to removal on the binary-exact clock, so both limits can be hit
// exactly. The fuse and the blast each end on the first update that takes the timer past the
// limit, not on the one that reaches it.
TEST_F(Bombs, FuseBlastAndEnd) {
    parkEnemies();
    options.enemyMovement = false;
    layBomb(world, 0, 48, 0);
    lastFrameTime = 10.0 - step;  // the first interval began before the bomb was laid
    double t = 10.0;
    // 320 intervals sum to exactly 5 s: not yet more than the fuse.
    for (int i = 0; i < 320; ++i, t += step) updateAt(t);
    EXPECT_FALSE(bombs[0].exploded);
    EXPECT_EQ(bombs[0].timer, 5.0);
    updateAt(t);
    t += step;
    EXPECT_TRUE(bombs[0].exploded);
    EXPECT_EQ(bombs[0].timer, step);  // the blast counts from the update that set it
    // The player stands at the bomb during the blast but is hit only at its end.
    player.x = 50.0f;
    // At 50 units from the bomb the player is well inside its reach, so surviving the updates
    // below depends on the timing of the hit and not on distance.
    player.y = 48.0f;
    player.z = 0.0f;
    // The timer stands at 1/64 s here, and 95 more updates bring it to 96/64 = 1.5 s, exactly the
    // blast's length and so not past it. The update after the loop ends the blast.
    for (int i = 0; i < 95; ++i, t += step) {
        // An enemy walking into the blast in any of its updates dies.
        if (i == 40) {
            // At x = -60 the enemy is 60 from the bomb but 110 from the player at x = 50, so the
            // blast reaches it while contact cannot kill the player and spoil the check.
            enemies[4].x = -60.0f;
            enemies[4].y = 48.0f;
            enemies[4].z = 0.0f;
        }
        updateAt(t);
        ASSERT_FALSE(player.dead) << i;
        if (i == 40) {
            EXPECT_EQ(enemies[4].z, -100000.0f);
        }
    }
    EXPECT_EQ(game.kills, 1);
    EXPECT_TRUE(bombs[0].active);
    const std::string out = captureOutput([&] { updateAt(t); });
    // The ending update does everything at once: it hits the player, clears both flags and zeroes
    // the timer, which leaves the slot ready for another bomb.
    EXPECT_FALSE(bombs[0].active);
    EXPECT_FALSE(bombs[0].exploded);
    EXPECT_EQ(bombs[0].timer, 0.0);
    EXPECT_TRUE(player.dead);
    EXPECT_EQ(out,
              "\n\nYou were hit by a bomb you put down yourself! Don't worry, this can happen to anyone. "
              "Better luck next time.\n");
    EXPECT_EQ(messageSlots[3].text, "You were hit by a bomb.");
}

TEST_F(Bombs, BlastKillsEveryEnemyInReachFrozenOrNot) {
    options.enemyMovement = false;
    parkEnemies();
    game.freezeActive = true;
    game.freezeStart = 0.0;
    // The three distances from the bomb at the origin are 100, 99 and 101. The first two die and
    // the third stays at z = 0, so the blast's reach includes 100 just as contact does.
    enemies[0].x = 100.0f;
    enemies[0].y = 48.0f;
    enemies[0].z = 0.0f;
    enemies[1].x = 0.0f;
    enemies[1].y = 48.0f;
    enemies[1].z = -99.0f;
    enemies[2].x = 101.0f;
    enemies[2].y = 48.0f;
    enemies[2].z = 0.0f;
    layBomb(world, 0, 48, 0);
    // Setting the flag by hand skips the fuse, so a single short update is enough to test the
    // blast.
    bombs[0].exploded = true;
    updateAt(0.01);
    EXPECT_EQ(enemies[0].z, -100000.0f);
    EXPECT_EQ(enemies[1].z, -100000.0f);
    EXPECT_EQ(enemies[2].z, 0.0f);
    EXPECT_EQ(game.kills, 2);
}

TEST_F(Bombs, PlayerWhoLeavesBeforeTheEndSurvives) {
    parkEnemies();
    layBomb(world, 0, 48, 0);
    bombs[0].exploded = true;
    // From 1.0 the first update brings the timer to 1.25 with the player on the bomb. The second
    // adds 0.25 + 1/64, passing 1.5, when the player is already 101 away, just out of reach.
    bombs[0].timer = 1.0;
    player.x = 0.0f;
    player.y = 48.0f;
    player.z = 0.0f;
    lastFrameTime = 0.0;
    updateAt(0.25);
    player.x = 101.0f;
    updateAt(0.5 + step);
    EXPECT_FALSE(bombs[0].active);
    EXPECT_FALSE(player.dead);
}

TEST_F(Bombs, ADeadPlayerIsHitAgainAndTheWaitRestarts) {
    parkEnemies();
    player.x = 0.0f;
    player.y = 48.0f;
    player.z = 0.0f;
    captureOutput([&] { hitPlayer(world, HitCause::Enemy); });
    // Backdating the death to 1.0 puts its restart just after 3.0. The update at 3.5 can then tell
    // whether the second hit really replaced that time.
    player.deathTime = 1.0;
    layBomb(world, 0, 48, 0);
    bombs[0].exploded = true;
    // One more step takes this timer past the blast's 1.5 s, so the end-of-blast hit falls in the
    // very next update, while the player is still waiting for the restart.
    bombs[0].timer = 1.5;
    lastFrameTime = 2.5;
    const std::string out = captureOutput([&] { updateAt(2.5 + step); });
    EXPECT_EQ(countOf(out, "You were hit by a bomb you put down yourself!"), 1);
    EXPECT_EQ(messageSlots[3].text, "You were hit by a bomb.");
    EXPECT_EQ(player.deathTime, 2.5 + step);
    // 2 s after the first hit nothing restarts; 2 s after the second it does.
    updateAt(3.5);
    EXPECT_TRUE(player.dead);
    updateAt(4.5 + step);
    EXPECT_TRUE(player.dead);
    // The wait now counts from 2.5 + step. At 4.5 + step exactly 2 s have passed, which is not
    // enough; one step later the restart comes.
    updateAt(4.5 + 2 * step);
    EXPECT_FALSE(player.dead);
}

// Dies by contact at 10.0, then fills the state with values that differ from the start values, so
// a field the restart forgets, or one it wrongly touches, shows up. A new field in the game state
// belongs in one of the two groups.
TEST_F(DeathAndRestart, RestartAfterMoreThanTwoSecondsWithExactlyItsResets) {
    options.enemyMovement = false;
    parkEnemies();
    enemies[0].x = player.x;
    enemies[0].y = player.y;
    enemies[0].z = player.z;
    captureOutput([&] { updateAt(10.0); });
    ASSERT_TRUE(player.dead);

    // State the restart must reset.
    player.heading = 33.0f;
    player.pitch = -12.0f;
    enemies[3].skipCount = 4;
    enemies[3].skipChecks = true;
    enemies[1].heading = 240.0f;
    game.itemIndex = 3;
    game.kills = 2;
    game.bombLimit = 3;
    game.bombSlots = 4;
    game.items[1].kind = FreezeItem;
    game.itemPos = glm::vec3(0.0f);
    game.itemScale = 13.0f;
    game.itemGrowing = false;
    game.itemSpin = 99.0f;
    game.itemPhase = 1.25f;
    game.enemyCount = 3;
    // State it must leave alone.
    layBomb(world, 300, 48, 300);
    bombs[0].timer = 2.0;
    game.freezeActive = true;
    game.freezeStart = 9.0;
    game.ramboActive = true;
    game.ramboStart = 9.5;
    player.animFrame = 7;
    game.enemyFrame = 4;
    // With the last tick at 12.0 the next two updates see 0 and 1/64 s elapsed, too little for an
    // animation tick. Changes to frames or item values can then come from the restart alone.
    game.lastTick = 12.0;
    game.itemColour = glm::vec4(0.25f, 0.75f, 0.0f, 1.0f);
    const ItemPose itemShown{glm::vec3(1.0f, 2.0f, 3.0f), 2.0f, 45.0f};
    game.itemShown = itemShown;
    messageSlots[7].text = "RADAR";

    updateAt(12.0);  // exactly 2 s: not yet
    EXPECT_TRUE(player.dead);
    EXPECT_FALSE(levelIntroPending);
    game.freezeStart = 9.0;  // the effects ran their digits; keep them going
    game.ramboStart = 9.5;
    // Read after the update at 12.0, because that one still runs the bombs and advances the fuse.
    // Comparing with the 2.0 set above would fail.
    const double beforeTimer = bombs[0].timer;
    updateAt(12.0 + step);

    EXPECT_FALSE(player.dead);
    EXPECT_EQ(player.x, -54.0f);
    EXPECT_EQ(player.y, 24.0f);
    EXPECT_EQ(player.z, -158.0f);
    EXPECT_EQ(player.heading, 90.0f);
    EXPECT_EQ(player.pitch, 0.0f);
    EXPECT_EQ(viewOf(player), cameraMatrix(glm::vec3(-54.0f, 24.0f, -158.0f), 90.0f, 0.0f));
    EXPECT_EQ(figureViewOf(player), figureCameraMatrix(0.0f));
    for (int i = 0; i < enemyTotal; ++i) {
        // The update ends with the restart: nobody walks in it.
        EXPECT_EQ(enemies[i].x, enemyStarts[i].x) << i;
        EXPECT_EQ(enemies[i].y, enemyStarts[i].y) << i;
        EXPECT_EQ(enemies[i].z, enemyStarts[i].z) << i;
        EXPECT_EQ(enemies[i].heading, enemyStarts[i].heading) << i;
        EXPECT_EQ(enemies[i].skipCount, 0) << i;
    }
    // The restart zeroes the count but leaves this flag set; the enemy's next walk clears it, as
    // PausedEnemyWalksOneMoreUpdateUnchecked shows.
    EXPECT_TRUE(enemies[3].skipChecks);
    EXPECT_EQ(game.enemyCount, 5);
    EXPECT_EQ(game.bombSlots, 5);
    EXPECT_EQ(game.itemIndex, 0);
    EXPECT_EQ(game.kills, 0);
    EXPECT_EQ(game.bombLimit, 1);
    for (int i = 0; i < itemTotal; ++i) EXPECT_EQ(game.items[i].kind, startItems[i].kind) << i;
    EXPECT_EQ(game.itemPos, glm::vec3(600.0f, 64.0f, -1600.0f));
    EXPECT_TRUE(levelIntroPending);
    EXPECT_TRUE(game.itemGrowing);
    EXPECT_EQ(game.itemScale, 10.0f);
    EXPECT_EQ(game.itemSpin, 0.0f);
    EXPECT_EQ(game.itemPhase, 0.0f);

    EXPECT_TRUE(bombs[0].active);
    EXPECT_EQ(bombs[0].timer, beforeTimer);  // the bombs did not run in the restart's update
    EXPECT_TRUE(game.freezeActive);
    EXPECT_EQ(game.freezeStart, 9.0);
    EXPECT_TRUE(game.ramboActive);
    EXPECT_EQ(game.ramboStart, 9.5);
    EXPECT_EQ(player.animFrame, 7);
    EXPECT_EQ(game.enemyFrame, 4);
    EXPECT_EQ(game.lastTick, 12.0);
    EXPECT_EQ(game.itemColour, glm::vec4(0.25f, 0.75f, 0.0f, 1.0f));
    EXPECT_EQ(itemMatrixOf(game.itemShown), itemMatrixOf(itemShown));
    EXPECT_EQ(messageSlots[7].text, "RADAR");

    // The next item tick shows the counters from the start values; the old bomb still lies in slot 0.
    updateAt(12.03);
    // The first figure is the bombs lying, here the old one, and the second is the limit, back at
    // 1. Without a bomb the text is "%0/1", as in the tick test below.
    EXPECT_EQ(messageSlots[4].text, "%1/1");
    EXPECT_EQ(messageSlots[5].text, "&x5");
}

TEST_F(DeathAndRestart, PausedEnemyWalksOneMoreUpdateUnchecked) {
    parkEnemies();
    captureOutput([&] { hitPlayer(world, HitCause::Bomb); });
    enemies[0].skipChecks = true;
    enemies[0].skipCount = 3;
    // The restart ends this update before the walk, so the flag is still set afterwards. The
    // update at 2.6 is the first in which the enemy moves, and it drops the flag.
    updateAt(2.5);
    EXPECT_TRUE(enemies[0].skipChecks);
    EXPECT_EQ(enemies[0].skipCount, 0);
    updateAt(2.6);
    EXPECT_FALSE(enemies[0].skipChecks);
}

// Sets up the fifth kill by a blast or by Rambo contact and runs the update
// that makes it; returns what the update printed.
std::string winBy(GameFixture& fixture, World& world, bool blast) {
    // Four kills are preset so that the single death caused below is the fifth and wins. Enemy 2
    // stands 10 units from the bomb in one case and on the player's own spot in the other.
    world.game.kills = 4;
    if (blast) {
        layBomb(world, 0, 48, 0);
        world.bombs[0].exploded = true;
        world.enemies[2].x = 10.0f;
        world.enemies[2].y = 48.0f;
        world.enemies[2].z = 0.0f;
    } else {
        world.game.ramboActive = true;
        world.game.ramboStart = 0.0;
        world.enemies[2].x = world.player.x;
        world.enemies[2].y = world.player.y;
        world.enemies[2].z = world.player.z;
    }
    return captureOutput([&] { fixture.updateAt(0.5); });
}

TEST_F(Win, FifthKillByBlastOrRamboEndsTheGame) {
    for (bool blast : {true, false}) {
        SetUp();
        parkEnemies();
        options.enemyMovement = false;
        EXPECT_EQ(winBy(*this, world, blast), "\n\nWell done, you nuked all enemies out. Good job! See you again soon.\n")
            << blast;
        EXPECT_TRUE(gameWon) << blast;
        EXPECT_FALSE(player.dead) << blast;
        // The winning kill posts no kill message, unlike the four before it; the slot stays as
        // SetUp left it.
        EXPECT_EQ(messageSlots[6].text, "") << blast;
        // The frame loop then holds the win picture for 3 s and ends with code 0.
        EXPECT_EQ(showWinScreen(gamefixture::recordPicture), 0) << blast;
        // One picture and one sleep are expected in both rounds, so SetUp has to empty these
        // recordings; leftovers from the blast round would fail the Rambo round.
        EXPECT_EQ(gamefixture::picturesShown, std::vector<int>{4}) << blast;
        EXPECT_EQ(gamefixture::sleeps, std::vector<double>{3.0}) << blast;
    }
}

// The three ticks measure from one shared time that only the player's tick moves forward. Until
// then the item and enemy ticks fire again at every update: the spin goes 3, 6, 9, 12 over updates
// 4 to 7. Update 7 moves the shared time, so the next item tick is at 11 = 7 + 4.
TEST_F(AnimationTicks, ItemEnemyAndPlayerTicksShareTheLastTick) {
    // Updates every 1/128 s: ticks at 4, 5, 6, 7 updates after the last player tick.
    const double dt = 1.0 / 128.0;
    parkEnemies();
    player.movement = Forward;
    struct Expect { int update; float spin; int enemyFrame; int animFrame; };
    const Expect table[] = {
        {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0},
        {4, 3, 0, 0}, {5, 6, 0, 0}, {6, 9, 1, 0}, {7, 12, 2, 1},
        {8, 12, 2, 1}, {10, 12, 2, 1}, {11, 15, 2, 1}, {13, 21, 3, 1}, {14, 24, 4, 2},
    };
    // Counts the updates already run, so that a row adds just those missing since the row before
    // and the clock never goes back.
    int done = 0;
    for (const Expect& e : table) {
        while (done < e.update) updateAt(++done * dt);
        EXPECT_EQ(game.itemSpin, e.spin) << e.update;
        EXPECT_EQ(game.enemyFrame, e.enemyFrame) << e.update;
        EXPECT_EQ(player.animFrame, e.animFrame) << e.update;
    }
    EXPECT_EQ(game.lastTick, 14 * dt);
    EXPECT_EQ(messageSlots[4].text, "%0/1");  // the counters come with the item tick
    EXPECT_EQ(messageSlots[5].text, "&x5");
}

TEST_F(AnimationTicks, EnemyFrameRingAndMovementOff) {
    parkEnemies();
    double t = 0.0;
    // A step of 1/16 s exceeds the enemy interval, so an update advances one frame. The ring has
    // six frames: 5 is followed by 0.
    const int expected[] = {1, 2, 3, 4, 5, 0, 1};
    for (int frame : expected) {
        t += 0.0625;
        updateAt(t);
        EXPECT_EQ(game.enemyFrame, frame);
    }
    options.enemyMovement = false;
    t += 0.0625;
    updateAt(t);
    // Switching movement off sends the frame from 1 to 0 rather than freezing it, and later ticks
    // leave it there.
    EXPECT_EQ(game.enemyFrame, 0);
    t += 0.0625;
    updateAt(t);
    EXPECT_EQ(game.enemyFrame, 0);
}

TEST_F(AnimationTicks, PlayerFramesByMovement) {
    parkEnemies();
    struct Case { int32_t movement; int32_t from; int32_t to; };
    // Walking cycles through 1 to 5 and turning through 6 to 10. Turning jumps to 6 from 0 or 10,
    // but from a walking frame it counts on: 3 gives 4 and 5 gives 6. Walking from a turning frame
    // such as 9 starts again at 1. Movements 7 and -1 leave the frame alone.
    const Case cases[] = {
        {Standing, 7, 0},
        {Forward, 0, 1}, {Forward, 4, 5}, {Forward, 5, 1}, {Forward, 9, 1},
        {Backward, 2, 3},
        {Turning, 0, 6}, {Turning, 6, 7}, {Turning, 10, 6}, {Turning, 3, 4}, {Turning, 5, 6},
        {TurningRight, 9, 10}, {3, 0, 6}, {4, 8, 9},
        {7, 4, 4}, {-1, 4, 4},
    };
    double t = 0.0;
    for (const Case& c : cases) {
        player.movement = static_cast<MovementState>(c.movement);
        // The starting frame is set anew for each row, since the previous row's result would
        // otherwise be the input.
        player.animFrame = c.from;
        t += 0.0625;
        updateAt(t);
        EXPECT_EQ(player.animFrame, c.to) << "movement " << c.movement << " from " << c.from;
    }
}

TEST_F(Contact, MessagesOfKillsAndHits) {
    // The rule is stored as a function so that it runs after its row's SetUp, on the fresh world,
    // and not while the table is being built.
    struct Case { const char* what; std::function<void()> rule; SlotExpectation slot; };
    const Case cases[] = {
        {"kill", [&] { killEnemy(world, 0); }, {6, "You killed an enemy.", -0.05f, 0.01f, 0.005f, {0, 0.5f, 0}, 2.0}},
        {"enemy hit", [&] { hitPlayer(world, HitCause::Enemy); },
         {3, "You were hit by an enemy.", -0.055f, 0.01f, 0.005f, {0.5f, 0, 0}, 2.0}},
        {"bomb hit", [&] { hitPlayer(world, HitCause::Bomb); },
         {3, "You were hit by a bomb.", -0.055f, 0.01f, 0.005f, {0.5f, 0, 0}, 2.0}},
    };
    for (const Case& c : cases) {
        SetUp();
        captureOutput(c.rule);
        expectSlot(c.slot, c.what);
    }
}

namespace {
// A clock that moves on by 1 ms at every reading.
double creepingClock() {
    // The value from before the advance is returned, so with the time set to 22.0 the first
    // reading is exactly 22.0 and the next is 22.001. Code that reads the clock a second time
    // gives itself away.
    const double reading = gamefixture::now;
    gamefixture::now += 0.001;
    return reading;
}
}  // namespace

// The rules read no clock: an effect's start and a death are the update's own time.
TEST_F(DeathAndRestart, HitsAndPickUpsTakeTheUpdatesTime) {
    options.enemyMovement = false;
    parkEnemies();
    setClockSource(creepingClock);
    // The item's next entry is Rambo's.
    game.itemIndex = 1;
    player.x = game.itemPos.x;
    player.y = game.itemPos.y;
    player.z = game.itemPos.z;
    updateAt(10.0);
    EXPECT_EQ(lastFrameTime, 10.0);
    ASSERT_TRUE(game.ramboActive);
    EXPECT_EQ(game.ramboStart, 10.0);
    // The next entry is a freeze, shown again under the player (as a restart would).
    game.itemIndex = 3;
    game.itemPos = glm::vec3(player.x, player.y, player.z);
    game.itemHidden = false;
    updateAt(11.0);
    ASSERT_TRUE(game.freezeActive);
    EXPECT_EQ(game.freezeStart, 11.0);
    // Both effects must be off before the last part: a freeze would prevent the contact, and Rambo
    // would turn it into a kill instead of a death.
    game.freezeActive = false;
    game.ramboActive = false;
    player.x = 5000.0f;
    enemies[0].x = player.x;
    enemies[0].y = player.y;
    enemies[0].z = player.z;
    captureOutput([&] { updateAt(12.0); });
    ASSERT_TRUE(player.dead);
    EXPECT_EQ(player.deathTime, 12.0);
}

TEST_F(DeathAndRestart, RestartEffectsAndFusesCompareWithTheUpdatesOwnTime) {
    options.enemyMovement = false;
    parkEnemies();
    setClockSource(creepingClock);
    player.dead = true;
    // The values sit on their limits at 22.0: 2 s since the death and 5 s since both effects
    // began. Since ending takes more than the limit, a reading even 1 ms late would restart the
    // game or stop the effects.
    player.deathTime = 20.0;
    game.ramboActive = true;
    game.ramboStart = 17.0;
    game.freezeActive = true;
    game.freezeStart = 17.0;
    layBomb(world, 0, 48, 0);
    lastFrameTime = 21.0;
    // Later readings in the update are past 22; its own time is exactly 22.
    updateAt(22.0);
    EXPECT_TRUE(player.dead);
    EXPECT_TRUE(game.ramboActive);
    EXPECT_TRUE(game.freezeActive);
    EXPECT_EQ(messageSlots[3].text, "0");
    // The fuse gains exactly 22.0 - 21.0; an interval taken from a later reading would give
    // slightly more than 1.
    EXPECT_EQ(bombs[0].timer, 1.0);
    EXPECT_EQ(lastFrameTime, 22.0);
}

TEST_F(AnimationTicks, EachTickNeedsMoreThanItsInterval) {
    parkEnemies();
    player.movement = Forward;
    struct Expect { double t; float spin; int enemyFrame; int animFrame; double lastTick; };
    // No player tick happens before the last row, so the times are also the elapsed times. The
    // rows at 0.025, 0.04 and 0.05 lie exactly on the item, enemy and player intervals, and the
    // tick concerned does not fire. At 0.0500001 all three fire and the shared time moves.
    const Expect table[] = {
        {0.025, 0, 0, 0, 0.0},
        {0.04, 3, 0, 0, 0.0},
        {0.05, 6, 1, 0, 0.0},
        {0.0500001, 9, 2, 1, 0.0500001},
    };
    for (const Expect& e : table) {
        updateAt(e.t);
        EXPECT_EQ(game.itemSpin, e.spin) << e.t;
        EXPECT_EQ(game.enemyFrame, e.enemyFrame) << e.t;
        EXPECT_EQ(player.animFrame, e.animFrame) << e.t;
        EXPECT_EQ(game.lastTick, e.lastTick) << e.t;
    }
}
