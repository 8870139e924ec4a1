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

#include "support/game_window_fixture.h"
#include "support/log_text.h"
#include "support/play_levels.h"
#include "support/screen_regions.h"
#include "support/window_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string winLine = "\n\nWell done, you nuked all enemies out. Good job! See you again soon.\n";

// The bomb counter, bottom left; it reads "lying / limit".
constexpr ScreenRegion bombCounterRegion{0, 635, 200, 690};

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

class WinWindowTest : public GameWindowTest {
protected:
    // Waits until more than `fraction` of `region` differs from `reference`.
    bool waitForChange(const Picture& reference, ScreenRegion region, double fraction, double timeoutSeconds) {
        const Clock::time_point start = Clock::now();
        while (secondsSince(start) < timeoutSeconds) {
            if (changedFraction(reference, capture(), region) > fraction) return true;
            pause(0.1);
        }
        return false;
    }

    // One 30-degree step of the mouse, sent only once the view shows the last
    // one, so no two steps fall into one frame.
    void turnStep(int pixels) {
        const Picture before = capture();
        moveMouseBy(pixels, 0);
        ASSERT_TRUE(waitForChange(before, sceneRegion, 0.2, 30.0)) << "a turn did not show";
    }

    // Turns by a multiple of 30 degrees: positive to the right.
    void turn(int degrees) {
        const int steps = degrees / 30;
        for (int i = 0; i < (steps > 0 ? steps : -steps); ++i) turnStep(steps > 0 ? 240 : -240);
    }

    // Remembers whether a capture shows "You killed an enemy." (green, where the intro stands).
    Picture look() {
        const Picture screen = capture();
        if (countPixels(screen, introRegion, isIntroGreen) > 60) sawKill = true;
        return screen;
    }

    // Holds a key until the view has stood still for two looks: a wall stopped the walk.
    void walkUntilStopped(const char* key) {
        runOnDisplay(std::string("xdotool keydown ") + key);
        Picture last = look();
        int stillLooks = 0;
        const Clock::time_point start = Clock::now();
        while (stillLooks < 2 && secondsSince(start) < 240.0) {
            pause(0.5);
            const Picture now = look();
            stillLooks = changedFraction(last, now, sceneRegion) < 0.005 ? stillLooks + 1 : 0;
            last = now;
        }
        runOnDisplay(std::string("xdotool keyup ") + key);
        ASSERT_EQ(stillLooks, 2) << "walking with " << key << " never stopped";
    }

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
        const Picture before = capture();
        clickMouse(1, holdSeconds);
        // Standing still, only the bomb counter changes there: the bomb lies.
        ASSERT_TRUE(waitForChange(before, bombCounterRegion, 0.002, 20.0)) << "no bomb was laid";
        const Clock::time_point laid = Clock::now();
        if (last) return;
        sawKill = false;
        walkUntilStopped("s");
        while (!sawKill && secondsSince(laid) < 12.0) {
            look();
            pause(0.1);
        }
        EXPECT_TRUE(sawKill) << "no kill was shown";
        // The blast ends 6.5 s after laying; a slow frame may end it a little later.
        if (secondsSince(laid) < 8.0) pause(8.0 - secondsSince(laid));
        ASSERT_EQ(gameOutput(run).find("You were hit"), std::string::npos);
    }

    bool sawKill = false;
};

}  // namespace

TEST_F(WinWindowTest, FiveBombsWinTheGameAndTheWinPictureEndsIt) {
    ASSERT_TRUE(writePlayLevel(winningLevel(), workDir + "/maps/q3dm1.bsp"));
    ASSERT_TRUE(startGame(run, workDir));
    ASSERT_TRUE(focusGameWindow());
    // Held through the title, so the first frames stop the enemies.
    runOnDisplay("xdotool keydown 3");
    const Clock::time_point start = Clock::now();
    bool playing = false;
    while (!playing && secondsSince(start) < 60.0) {
        playing = countPixels(capture(), introRegion, isIntroGreen) > 500;
        pause(0.1);
    }
    runOnDisplay("xdotool keyup 3");
    ASSERT_TRUE(playing) << "the level intro never showed";
    pause(2.5);  // the intro gone, so the turns below see only the scene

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
