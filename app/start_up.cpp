#include "app/start_up.h"

#include <chrono>

#include "app/level_world.h"
#include "audio/game_sound.h"
#include "gfx/window.h"
#include "render/picture.h"
#include "render/renderer.h"

namespace {

// The game update's first interval starts when the graphics are ready.
int startGraphics(Quendorax& q) {
    const int exitCode = initGraphics(q.window);
    q.tickClock.last = q.window.readyTime;
    return exitCode;
}

// The window goes last, with the context the releases before it needed.
void closeGraphics(Quendorax& q) { shutdownGraphics(q.window); }

// The level is loaded inside the renderer's making, where its log has
// always stood, and released inside its destroying.
int startRenderer(Quendorax& q) {
    RendererDesc desc;
    desc.afterConsole = [&q] { return loadLevelWorld(q) ? 0 : 1; };
    desc.undoAfterConsole = [&q] { releaseLevelWorld(q); };
    return makeRenderer(q.renderer, desc);
}

void stopRenderer(Quendorax& q) { destroyRenderer(q.renderer); }

int startTitle(Quendorax& q) { return showPicture(PictureKind::title, q.renderer.console); }

// The title leaves nothing behind.
void leaveTitle(Quendorax&) {}

// After the last step that can fail, so no failed start leaves a device open.
int startSound(Quendorax& q) {
    startGameSound(q.sound, q.world);
    return 0;
}

void stopSound(Quendorax& q) { stopGameSound(q.sound); }

const StartStep startSteps[] = {
    {"initGraphics", startGraphics, closeGraphics, false},
    {"makeRenderer", startRenderer, stopRenderer, false},
    {"showPicture", startTitle, leaveTitle, true},
    {"startGameSound", startSound, stopSound, true},
};

}  // namespace

int runStartSteps(Quendorax& q, StartScope scope, const std::function<void(const char*, double)>& timed) {
    for (const StartStep& step : startSteps) {
        if (step.gameOnly && scope == StartScope::windowTests) break;
        const auto begin = std::chrono::steady_clock::now();
        ++q.startedSteps;
        const int exitCode = step.run(q);
        if (timed) timed(step.name, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        if (exitCode != 0) return exitCode;
    }
    return 0;
}

void runShutdownSteps(Quendorax& q) {
    while (q.startedSteps > 0) {
        --q.startedSteps;
        startSteps[q.startedSteps].undo(q);
    }
}
