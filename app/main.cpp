#include <GLFW/glfw3.h>

#include <cstdlib>
#include <iostream>

#include "app/frame_pacing.h"
#include "app/frame_present.h"
#include "app/input.h"
#include "app/quendorax.h"
#include "app/start_up.h"
#include "app/win_screen.h"
#include "audio/game_sound.h"
#include "culling/frustum.h"
#include "game/camera.h"
#include "game/update.h"
#include "gfx/options.h"
#include "gfx/clock.h"
#include "gfx/window.h"
#include "hud/hud_texts.h"
#include "hud/messages.h"
#include "render/texture_sampling.h"

// The libraries report failures with the exit code start-up must end with;
// only this file ends the process.

namespace {

// Ends the process when a start-up step reported a failure.
void exitOnFailure(int exitCode) {
    if (exitCode != 0) std::exit(exitCode);
}

// Every start-up step of the table, then the title's wait.
void startUp(Quendorax& q) {
    std::cout << "QUENDORAX" << std::endl;
    exitOnFailure(runStartSteps(q, StartScope::wholeGame));
    sleepSeconds(2.0);
}

// Escape ends the game; so does any request to close the window.
bool keepRunning(GLFWwindow* window) {
    if (glfwGetKey(window, GLFW_KEY_ESCAPE) == GLFW_PRESS) return false;
    return !glfwWindowShouldClose(window);
}

// One iteration per displayed frame; at most one game update per frame.
[[noreturn]] void frameLoop(Quendorax& q) {
    World& world = q.world;
    double lastUpdateTime = clockNow();
    for (;;) {
        bool updateRan = false;
        double updateInterval = 0.0;
        double now = clockNow();
        if (gameUpdateDue(now, lastUpdateTime)) {
            GameEvents events;
            const GameTick tick = nextTick(q.tickClock, clockNow(), options.enemyMovement);
            updateInterval = tick.interval;
            updateGame(world, tick, events);
            reportGameEvents(events, q.reports);
            if (world.gameWon) {
                // The fanfare plays on through the win picture's wait.
                updateGameSound(q.sound, world, FrameSoundFacts{});
                const int exitCode =
                    showWinScreen([&q](PictureKind kind) { return showPicture(kind, q.renderer.console); });
                stopGameSound(q.sound);
                std::exit(exitCode);
            }
            lastUpdateTime = now;
            updateRan = true;
        }
        expireMessages();
        renderFrame(q);
        presentFrame(q.window);
        FrameSoundFacts sounds;
        if (takeLevelIntro(q.reports)) {
            showLevelIntro();
            showStatus("Quendorax Engine, V1.00");
            sounds.introShown = true;
        }
        bool running = keepRunning(q.window.handle);
        // A fall or a teleporter moved the eye: culling follows it.
        if (q.reports.eyeMoved) updateFrustum(q.renderer.frustum, playerViewOf(world).view, projectionOf(q.level.look));
        q.reports.eyeMoved = false;
        const InputEffects effects = processInput(q.window.handle, world, q.input, updateRan, clockNow(), q.sound.enabled, updateInterval);
        if (effects.frustumDue) updateFrustum(q.renderer.frustum, effects.frustumView, projectionOf(q.level.look));
        if (effects.resampleTextures) applyTextureSampling(q.level.level, q.levelGpu.textures);
        sounds.bombRefused = effects.bombRefused;
        updateGameSound(q.sound, world, sounds);
        if (!running) {
            runShutdownSteps(q);
            std::exit(0);
        }
    }
}

}  // namespace

// No arguments are read; the process leaves only through its exit codes.
int main() {
    Quendorax q;
    startUp(q);
    frameLoop(q);
}
