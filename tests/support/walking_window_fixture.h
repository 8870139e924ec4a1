#pragma once
// A real game played by a scripted player the way the window tests walk a
// level: every turn an exact mouse move of 240 pixels (30 degrees), sent only
// once the view shows the last one; every walk held until a wall stops it
// (the view stands still); the enemies held still with the enemy-movement
// key from the first frame; "You killed an enemy." noticed on every look.

#include <chrono>
#include <string>

#include "support/game_window_fixture.h"
#include "support/screen_regions.h"
#include "support/window_harness.h"

// The bomb counter, bottom left; it reads "lying / limit".
constexpr ScreenRegion bombCounterRegion{0, 635, 200, 690};

class WalkingWindowTest : public GameWindowTest {
protected:
    using Clock = std::chrono::steady_clock;

    // Waits until more than `fraction` of `region` differs from `reference`.
    bool waitForChange(const Picture& reference, ScreenRegion region, double fraction, double timeoutSeconds) {
        const Clock::time_point start = Clock::now();
        while (secondsSince(start) < timeoutSeconds) {
            if (changedFraction(reference, look(), region) > fraction) return true;
            pause(0.1);
        }
        return false;
    }

    // Starts the game in `workDir` with the enemies held still (key 3 held
    // through the title, so the first frames stop them), and waits until the
    // level intro has come and gone.
    void startWithEnemiesHeld(double introTimeoutSeconds = 60.0) {
        ASSERT_TRUE(startGame(run, workDir));
        ASSERT_TRUE(focusGameWindow());
        runOnDisplay("xdotool keydown 3");
        const Clock::time_point start = Clock::now();
        bool playing = false;
        while (!playing && secondsSince(start) < introTimeoutSeconds) {
            playing = countPixels(capture(), introRegion, isIntroGreen) > 500;
            pause(0.1);
        }
        runOnDisplay("xdotool keyup 3");
        ASSERT_TRUE(playing) << "the level intro never showed";
        pause(2.5);  // the intro gone, so the turns below see only the scene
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

    // Clicks and waits until the bomb counter shows the bomb lying; the time it was laid.
    Clock::time_point layBomb() {
        const Picture before = capture();
        clickMouse(1, holdSeconds);
        // Standing still, only the bomb counter changes there: the bomb lies.
        EXPECT_TRUE(waitForChange(before, bombCounterRegion, 0.002, 20.0)) << "no bomb was laid";
        return Clock::now();
    }

    // Looks until "You killed an enemy." shows or `seconds` have passed since `since`.
    bool waitForKill(Clock::time_point since, double seconds) {
        while (!sawKill && secondsSince(since) < seconds) {
            look();
            pause(0.1);
        }
        return sawKill;
    }

    bool sawKill = false;
};
