// The game played in a real window with keys and the mouse: a bomb laid at
// the feet, walking into a wall, the option keys on screen, and an enemy that
// walks into the player. Each test builds its own small level.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/game_window_fixture.h"
#include "support/log_text.h"
#include "support/play_levels.h"
#include "support/screen_regions.h"
#include "support/window_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string bombDeathLine =
    "\n\nYou were hit by a bomb you put down yourself! Don't worry, this can happen to anyone. "
    "Better luck next time.\n";
const std::string enemyDeathLine = "\n\nYou were hit by an enemy and died. Better luck next time ;-)\n";

class PlayWindowTest : public GameWindowTest {
protected:
    // Starts the game on `level`, gives it the keyboard and waits for the first intro.
    void play(const PlayLevel& level) {
        ASSERT_TRUE(writePlayLevel(level, workDir + "/maps/q3dm1.bsp"));
        ASSERT_TRUE(startGame(run, workDir));
        ASSERT_TRUE(focusGameWindow());
        ASSERT_TRUE(waitForIntro(60.0)) << "the level intro never showed";
    }

    // Presses `key` and captures the screen once the frames had time to show it.
    Picture pressAndCapture(const char* key, double settleSeconds = 0.5) {
        pressKey(key, holdSeconds);
        pause(settleSeconds);
        return capture();
    }

    // True once "LEVEL 1" is on screen (more than `greenAlready` + 500 green
    // pixels where it stands); false after the timeout.
    bool waitForIntro(double timeoutSeconds, int greenAlready = 0) {
        const Clock::time_point start = Clock::now();
        while (secondsSince(start) < timeoutSeconds) {
            Picture screen;
            if (grabScreen(screen) && countPixels(screen, introRegion, isIntroGreen) > greenAlready + 500) return true;
            pause(0.1);
        }
        return false;
    }

    // Waits until the intro and the first status line are gone, so only the scene changes.
    void waitForQuietScreen() {
        const Clock::time_point start = Clock::now();
        while (secondsSince(start) < 30.0) {
            Picture screen;
            if (grabScreen(screen) && countPixels(screen, introRegion, isIntroGreen) == 0 &&
                countPixels(screen, statusRegion, isStatusYellow) == 0)
                break;
            pause(0.2);
        }
    }

};

// A floor with no walls and the player far from every enemy's path.
PlayLevel openFloor() {
    PlayLevel level;
    level.eyeX = -1000;
    level.eyeY = 48;
    level.eyeZ = 0;
    return level;
}

// A brick wall across the view 300 units ahead of the start; it hides the
// enemies, the item and their paths.
PlayLevel wallAhead() {
    PlayLevel level = openFloor();
    level.walls.push_back({-700.0f, -700.0f, -700.0f, 700.0f, -1.0f, 300.0f});
    return level;
}

}  // namespace

TEST_F(PlayWindowTest, ABombAtTheFeetKillsThePlayerAndTheLevelStartsAgain) {
    play(openFloor());
    waitForQuietScreen();
    const Clock::time_point laid = Clock::now();
    clickMouse(1, holdSeconds);
    ASSERT_TRUE(waitForOutput(run, bombDeathLine, 20.0));
    const double deathAfter = secondsSince(laid);
    // The blast ends 6.5 s after laying; a slow frame may read the click late.
    EXPECT_GT(deathAfter, 5.8);
    EXPECT_LT(deathAfter, 9.5);
    EXPECT_EQ(countOf(gameOutput(run), "You were hit by"), 1);

    // The first intro is long gone; the restart shows it again 2 s after the hit.
    Picture dead = capture();
    EXPECT_EQ(countPixels(dead, introRegion, isIntroGreen), 0);
    const Clock::time_point died = Clock::now();
    ASSERT_TRUE(waitForIntro(10.0));
    const double introAfter = secondsSince(died);
    EXPECT_GT(introAfter, 1.2);
    EXPECT_LT(introAfter, 5.0);
    EXPECT_EQ(endWithEscape(run), 0);
}

TEST_F(PlayWindowTest, HoldingWChangesTheViewAndTheWallStopsTheWalk) {
    play(wallAhead());
    waitForQuietScreen();
    const Picture before = capture();
    runOnDisplay("xdotool keydown w");
    pause(1.5);
    const Picture walking = capture();
    EXPECT_GT(changedFraction(before, walking, sceneRegion), 0.05);

    // Walk on until two captures a second apart are alike: the wall has stopped the walk.
    Picture last = walking;
    bool stopped = false;
    const Clock::time_point start = Clock::now();
    while (!stopped && secondsSince(start) < 120.0) {
        pause(1.0);
        const Picture now = capture();
        stopped = changedFraction(last, now, sceneRegion) < 0.002;
        last = now;
    }
    runOnDisplay("xdotool keyup w");
    ASSERT_TRUE(stopped) << "the view kept changing while W was held";
    // The wall now fills the view: a big change since the start, and the walk
    // ended short of the wall (no face was crossed, so the bricks still show).
    EXPECT_GT(changedFraction(before, last, sceneRegion), 0.3);

    // Backward still works from the wall.
    EXPECT_GT(changedFraction(last, pressAndCapture("s"), sceneRegion), 0.05);
    EXPECT_EQ(endWithEscape(run), 0);
}

TEST_F(PlayWindowTest, OptionKeysChangeTheScreenAndShowTheirStatus) {
    play(wallAhead());
    waitForQuietScreen();
    const Picture plain = capture();
    EXPECT_EQ(countPixels(plain, statusRegion, isFrameRateGreen), 0);

    // F2: the frame-rate line appears within half a second or so, with its status text.
    const Picture frameRate = pressAndCapture("F2", 1.0);
    EXPECT_GT(countPixels(frameRate, statusRegion, isFrameRateGreen), 50);
    EXPECT_GT(countPixels(frameRate, statusRegion, isStatusYellow), 50);

    // F3: only lines are drawn over the dark clear colour.
    const Picture wireframe = pressAndCapture("F3");
    EXPECT_LT(meanBrightness(wireframe, sceneRegion), 0.3 * meanBrightness(frameRate, sceneRegion));
    EXPECT_GT(changedFraction(frameRate, wireframe, statusRegion), 0.002) << "no new status text";
    const Picture filled = pressAndCapture("F3");
    EXPECT_LT(changedFraction(plain, filled, sceneRegion), 0.05);

    // 1: without the lightmap the light no longer falls off toward the edges.
    const Picture unlit = pressAndCapture("1");
    EXPECT_GT(changedFraction(filled, unlit, sceneRegion), 0.2);
    EXPECT_GT(changedFraction(filled, unlit, statusRegion), 0.002) << "no new status text";
    EXPECT_LT(changedFraction(plain, pressAndCapture("1"), sceneRegion), 0.05);
    EXPECT_EQ(endWithEscape(run), 0);
}

TEST_F(PlayWindowTest, AnEnemyWalksIntoThePlayerAndTheLevelStartsAgain) {
    // The first enemy starts at (216, -700) and walks toward -z: the player
    // stands 200 units down its path. The hit's message takes the intro's
    // slot, so "LEVEL" is gone until the restart shows it again.
    PlayLevel level = openFloor();
    level.eyeX = 216;
    level.eyeZ = -900;
    play(level);
    ASSERT_TRUE(waitForOutput(run, enemyDeathLine, 90.0));
    EXPECT_EQ(countOf(gameOutput(run), "You were hit by"), 1);
    // The first intro's number may still show; "LEVEL" itself is gone.
    pause(0.3);
    const int greenAtDeath = countPixels(capture(), introRegion, isIntroGreen);
    const Clock::time_point died = Clock::now();
    ASSERT_TRUE(waitForIntro(10.0, greenAtDeath)) << "no restart after the death";
    EXPECT_GT(secondsSince(died), 1.0);
    // Back at the start, the enemy walks into the player once more.
    ASSERT_TRUE(waitForOutput(run, enemyDeathLine + "\n\nYou were hit by an enemy", 90.0));
    EXPECT_EQ(endWithEscape(run), 0);
}

TEST_F(PlayWindowTest, AFullTurnWithTheMouseGoesFarPastTheScreenEdgeAndBringsTheViewBack) {
    // Twelve steps of 240 pixels: 2880 pixels to the right, almost three
    // screens, so only a captured cursor without bounds turns all of it. Each
    // step slides the eye 30 units sideways; over a whole circle the slides
    // cancel, so the view comes back exactly.
    play(wallAhead());
    waitForQuietScreen();
    const Picture start = capture();
    Picture halfway;
    for (int step = 1; step <= 12; ++step) {
        const Picture before = capture();
        moveMouseBy(240, 0);
        const Clock::time_point moved = Clock::now();
        bool shown = false;
        while (!shown && secondsSince(moved) < 30.0) {
            shown = changedFraction(before, capture(), sceneRegion) > 0.2;
            if (!shown) pause(0.1);
        }
        ASSERT_TRUE(shown) << "step " << step << " did not turn the view";
        if (step == 6) halfway = capture();
    }
    pause(0.5);
    EXPECT_GT(changedFraction(start, halfway, sceneRegion), 0.3);
    EXPECT_LT(changedFraction(start, capture(), sceneRegion), 0.02);
    EXPECT_EQ(endWithEscape(run), 0);
}

// The game's window gets the keyboard only once the level shows, and the
// pointer was moved far from the centre while another window had it: neither
// those moves nor the jump of the cursor when the focus comes turn or tilt
// the view; the first move after that does.
TEST_F(PlayWindowTest, TheMouseMovesTheViewOnlyWhileTheWindowHasTheFocus) {
    ASSERT_TRUE(writePlayLevel(wallAhead(), workDir + "/maps/q3dm1.bsp"));
    ASSERT_TRUE(startGame(run, workDir));
    const Clock::time_point start = Clock::now();
    while (runOnDisplay("xdotool search --name '^OpenGL 3\\.x Demo$' >/dev/null 2>&1") != 0 &&
           secondsSince(start) < 60.0)
        pause(0.1);
    // The root window takes the keyboard away from the game's.
    ASSERT_EQ(runOnDisplay("xdotool windowfocus --sync $(xwininfo -root | awk '/Window id/ {print $4}')"), 0);
    runOnDisplay("xdotool mousemove 900 120");
    ASSERT_TRUE(waitForIntro(60.0)) << "the level intro never showed";
    waitForQuietScreen();
    const Picture quiet = capture();
    moveMouseBy(-300, 200);
    pause(1.0);
    const Picture unfocused = capture();
    EXPECT_LT(changedFraction(quiet, unfocused, sceneRegion), 0.02) << "a move without the focus moved the view";
    ASSERT_TRUE(focusGameWindow());
    pause(1.5);
    EXPECT_LT(changedFraction(unfocused, capture(), sceneRegion), 0.02) << "gaining the focus moved the view";
    const Picture focused = capture();
    moveMouseBy(240, 0);
    bool turned = false;
    const Clock::time_point moved = Clock::now();
    while (!turned && secondsSince(moved) < 30.0) {
        turned = changedFraction(focused, capture(), sceneRegion) > 0.2;
        if (!turned) pause(0.1);
    }
    EXPECT_TRUE(turned) << "a mouse move with the focus did not turn the view";
    EXPECT_EQ(endWithEscape(run), 0);
}
