#include <GLFW/glfw3.h>

#include <cstdlib>
#include <iostream>

#include "app/app_state.h"
#include "app/frame_pacing.h"
#include "app/input.h"
#include "app/world_assembly.h"
#include "assets/level.h"
#include "culling/frustum.h"
#include "game/update.h"
#include "gfx/clock.h"
#include "gfx/window.h"
#include "hud/console.h"
#include "hud/hud_texts.h"
#include "hud/messages.h"
#include "render/buffers.h"
#include "render/depth_of_field.h"
#include "render/particles.h"
#include "render/picture.h"
#include "render/scene.h"

namespace {

// Every start-up step in its fixed order; later steps rely on earlier ones.
void startUp() {
    std::cout << "QUENDORAX" << std::endl;
    initGraphics();
    prepareConsole();
    currentLevel = new Level(loadLevel("q3dm1"));
    if (currentLevel->failed) std::exit(1);
    assembleWorld();
    rememberCursorPosition();
    updateFrustum();
    buildLevelArrays();
    buildModelBuffers();
    initDepthOfField();
    initParticles();
    showPicture(1);
    sleepSeconds(2.0);
}

// Escape ends the game; so does any request to close the window.
bool keepRunning() {
    if (glfwGetKey(gameWindow, GLFW_KEY_ESCAPE) == GLFW_PRESS) return false;
    return !glfwWindowShouldClose(gameWindow);
}

// One iteration per displayed frame; at most one game update per frame.
[[noreturn]] void frameLoop() {
    double lastUpdateTime = clockNow();
    for (;;) {
        bool updateRan = false;
        double now = clockNow();
        if (gameUpdateDue(now, lastUpdateTime)) {
            updateGame();
            lastUpdateTime = now;
            updateRan = true;
        }
        expireMessages();
        renderScene();
        if (levelIntroPending) {
            levelIntroPending = false;
            showLevelIntro();
            showStatus("Quendorax Engine, V1.00");
        }
        bool running = keepRunning();
        processInput(updateRan);
        if (!running) {
            shutdownGraphics(currentLevel);
            std::exit(0);
        }
    }
}

}  // namespace

// No arguments are read; the process leaves only through its exit codes.
int main() {
    startUp();
    frameLoop();
}
