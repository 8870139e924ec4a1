// A whole game won in a real window: a scripted player walks a level built
// for it, lays a bomb beside each of the five enemies and sees the win.
//
// The level: the player's eye stands 150 high, so no enemy (48 high) can
// ever touch it; a bomb 20 below the eye still reaches an enemy 57 units
// away. The enemies are held still with the enemy-movement key. Tall walls
// stop each walk at a known place (the look-ahead box 114 units ahead meets
// them) and catch each step backward (the player's own box meets them), and
// every turn is an exact mouse move of 240 pixels (30 degrees). The places
// were worked out with the game's own walking, turning and bomb rules.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "support/walking_window_fixture.h"
#include "support/log_text.h"
#include "support/play_levels.h"
#include "support/screen_regions.h"
#include "support/window_harness.h"

namespace {

const std::string winLine = "\n\nWell done, you nuked all enemies out. Good job! See you again soon.\n";

// Eye 150 high; walls from below the floor to 300, well above the eye.
PlayLevel winningLevel() {
    PlayLevel level;
    level.eyeX = 159;
    level.eyeY = 150;
    level.eyeZ = -677;
    const float bottom = -1.0f;
    const float top = 300.0f;
    const float walls[][4] = {
        // first enemy: the step back
        {160, -554, 240, -554},
        // toward the second: the walk down, the walk across, the step back
        {170, -855.2f, 230, -855.2f},
        {1169.3f, -807, 1169.3f, -747},
        {1045, -654, 1125, -654},
        // toward the third
        {1055, -1545.2f, 1115, -1545.2f},
        {594, -1497, 594, -1437},
        {640, -1344, 720, -1344},
        // toward the fourth
        {650, -2245.2f, 710, -2245.2f},
        {1032.3f, -2197, 1032.3f, -2137},
        {910, -2044, 990, -2044},
        // toward the fifth
        {920, -2245.2f, 980, -2245.2f},
        {296, -2197, 296, -2137},
    };
    for (const auto& wall : walls) level.walls.push_back({wall[0], wall[1], wall[2], wall[3], bottom, top});
    return level;
}

class WinWindowTest : public WalkingWindowTest {
protected:
    // Walks down to a wall, turns by `across` and walks across to the next,
    // then turns back toward the enemy.
    void approach(int across) {
        walkUntilStopped("w");
        turn(across);
        walkUntilStopped("w");
        turn(-across);
    }

    // Lays a bomb, and unless it is the last, backs off to the wall behind,
    // sees "You killed an enemy." and waits for the end of the blast.
    void bombAndBackOff(bool last) {
        const Clock::time_point laid = layBomb();
        if (last) return;
        sawKill = false;
        walkUntilStopped("s");
        EXPECT_TRUE(waitForKill(laid, 12.0)) << "no kill was shown";
        // The blast ends 6.5 s after laying; a slow frame may end it a little later.
        if (secondsSince(laid) < 8.0) pause(8.0 - secondsSince(laid));
        ASSERT_EQ(gameOutput(run).find("You were hit"), std::string::npos);
    }
};

}  // namespace

TEST_F(WinWindowTest, FiveBombsWinTheGameAndTheWinPictureEndsIt) {
    ASSERT_TRUE(writePlayLevel(winningLevel(), workDir + "/maps/q3dm1.bsp"));
    startWithEnemiesHeld();

    // The first enemy stands 57 ahead and 23 to the left.
    turn(-90);
    bombAndBackOff(false);
    // The second: down, across, and a turn toward it.
    approach(90);
    bombAndBackOff(false);
    // The third.
    approach(-90);
    bombAndBackOff(false);
    // The fourth.
    approach(90);
    bombAndBackOff(false);
    // The fifth: its blast wins the game.
    approach(-90);
    const Picture lastScene = capture();
    bombAndBackOff(true);

    ASSERT_TRUE(waitForOutput(run, winLine, 30.0));
    const Clock::time_point won = Clock::now();
    EXPECT_EQ(gameOutput(run).find("You were hit"), std::string::npos);
    // The win picture replaces the scene while the game waits.
    pause(1.0);
    const Picture winPicture = capture();
    if (const char* path = std::getenv("QX_WIN_PICTURE")) takeScreenshot(path);
    EXPECT_GT(changedFraction(lastScene, winPicture, sceneRegion), 0.5);
    EXPECT_EQ(waitForExit(run, 15.0), 0);
    const double exitAfter = secondsSince(won);
    EXPECT_GT(exitAfter, 2.5);
    EXPECT_LT(exitAfter, 5.0);
}
