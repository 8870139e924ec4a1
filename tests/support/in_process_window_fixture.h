#pragma once
// The game's graphics run inside the test process on the shared Xvfb: each
// test works in a fresh copy of the data folder (with the fixture level) as
// the working directory, since start-up reads its files from there. After the
// test the window is shut, the clock is the real one again, the old working
// directory is back and the copy is gone.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gfx/clock.h"
#include "gfx/shader.h"
#include "gfx/window.h"
#include "support/window_harness.h"
#include "support/xvfb.h"

class InProcessWindowTest : public ::testing::Test {
protected:
    // A test's own SetUp calls this first and stops on a fatal failure.
    void SetUp() override {
        ASSERT_NE(sharedXvfb(), nullptr);
        workDir = makeGameDirectory();
        ASSERT_FALSE(workDir.empty());
        previousDir = std::filesystem::current_path();
        std::filesystem::current_path(workDir);
    }
    // Whatever the test left open is closed, even after a failure.
    void TearDown() override {
        if (window.handle) shutdownGraphics(window);
        setClockSource(nullptr);
        if (!previousDir.empty()) std::filesystem::current_path(previousDir);
        std::error_code error;
        if (!workDir.empty()) std::filesystem::remove_all(workDir, error);
    }

    std::string workDir;
    std::filesystem::path previousDir;
    // The window a test opens with initGraphics, and the scene program it builds.
    GameWindow window;
    ShaderProgram sceneProgram;
};
