#pragma once
// A real game run in a fresh copy of the data folder with the small fixture
// level: the folder is made before each test, and the game (if started) is
// ended after it, its output shown when the test failed.

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "support/window_harness.h"

// Seconds since `start`.
inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sleeps the test.
inline void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Long enough that even a slow software-rendered frame sees a key or button held.
constexpr double holdSeconds = 0.8;

class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        workDir = makeGameDirectory(LevelChoice::fixture);
        ASSERT_FALSE(workDir.empty());
    }
    void TearDown() override {
        if (HasFailure()) std::cerr << "game output:\n" << gameOutput(run) << std::endl;
        stopGame(run);
    }
    // A capture that must succeed.
    Picture capture() {
        Picture screen;
        EXPECT_TRUE(grabScreen(screen));
        return screen;
    }

    // A path inside the game's working directory.
    std::string file(const std::string& relative) const { return workDir + "/" + relative; }

    std::string workDir;
    GameRun run;
};
