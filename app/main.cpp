#include <GLFW/glfw3.h>

#include <cstdlib>
#include <iostream>

#include "app/frame_pacing.h"
#include "app/input.h"
#include "app/level_world.h"
#include "app/win_screen.h"
#include "assets/level.h"
#include "audio/game_sound.h"
#include "game/update.h"
#include "gfx/clock.h"
#include "gfx/window.h"
#include "hud/console.h"
#include "hud/hud_texts.h"
#include "hud/messages.h"
#include "render/depth_of_field.h"
#include "render/particles.h"
#include "render/picture.h"
#include "render/scene.h"
#include "render/scene_programs.h"

// The libraries report failures with the exit code start-up must end with;
// only this file ends the process.

namespace {

// Ends the process when a start-up step reported a failure.
void exitOnFailure(int exitCode) {
    if (exitCode != 0) std::exit(exitCode);
}

// Every start-up step in its fixed order; later steps rely on earlier ones.
void startUp() {
    std::cout << "QUENDORAX" << std::endl;
    exitOnFailure(initGraphics());
    startUpdateClock(graphicsReadyTime);
    exitOnFailure(prepareConsole());
    if (!loadLevelWorld()) std::exit(1);
    initDepthOfField();
    exitOnFailure(initParticles());
    exitOnFailure(showPicture(1));
    // After the last step that can fail, so no failed start leaves a device open.
    startGameSound();
    sleepSeconds(2.0);
}

// Escape ends the game; so does any request to close the window.
bool keepRunning() {
    if (glfwGetKey(gameWindow, GLFW_KEY_ESCAPE) == GLFW_PRESS) return false;
    return !glfwWindowShouldClose(gameWindow);
}

// Only the scene programs and the level's pictures are released; the rest ends with the process.
void shutDown() {
    releaseScenePartPrograms();
    releaseSceneProgram();
    if (currentLevel) releaseLevelTextures(*currentLevel);
    stopGameSound();
    shutdownGraphics();
}

// One iteration per displayed frame; at most one game update per frame.
[[noreturn]] void frameLoop() {
    double lastUpdateTime = clockNow();
    for (;;) {
        bool updateRan = false;
        double now = clockNow();
        if (gameUpdateDue(now, lastUpdateTime)) {
            updateGame();
            if (gameWon) {
                // The fanfare plays on through the win picture's wait.
                updateGameSound(FrameSoundFacts{});
                const int exitCode = showWinScreen();
                stopGameSound();
                std::exit(exitCode);
            }
            lastUpdateTime = now;
            updateRan = true;
        }
        expireMessages();
        renderScene();
        FrameSoundFacts sounds;
        if (takeLevelIntro()) {
            showLevelIntro();
            showStatus("Quendorax Engine, V1.00");
            sounds.introShown = true;
        }
        bool running = keepRunning();
        sounds.bombRefused = processInput(updateRan).bombRefused;
        updateGameSound(sounds);
        if (!running) {
            shutDown();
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
