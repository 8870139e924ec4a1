#pragma once
// A real game run in a fresh copy of the data folder with the small fixture
// level: the folder is made before each test, and the game (if started) is
// ended after it, its output shown when the test failed.

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "support/window_harness.h"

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
    // A path inside the game's working directory.
    std::string file(const std::string& relative) const { return workDir + "/" + relative; }

    std::string workDir;
    GameRun run;
};
