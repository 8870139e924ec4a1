#include "app/start_up.h"

#include <chrono>

#include "app/level_world.h"
#include "audio/game_sound.h"
#include "gfx/clock.h"
#include "gfx/window.h"
#include "hud/console.h"
#include "render/depth_of_field.h"
#include "render/particles.h"
#include "render/picture.h"

namespace {

// The game update's first interval starts when the graphics are ready.
int startGraphics(Quendorax& q) {
    const int exitCode = initGraphics(q.window, q.renderer.sceneProgram);
    q.tickClock.last = q.window.readyTime;
    return exitCode;
}

int startConsole(Quendorax& q) { return prepareConsole(q.renderer.console); }

int startLevelWorld(Quendorax& q) { return loadLevelWorld(q) ? 0 : 1; }

int startDepthOfField(Quendorax& q) {
    q.renderer.depthOfField = makeDepthOfField();
    return 0;
}

int startParticles(Quendorax& q) { return initParticles(q.renderer.particles); }

int startTitle(Quendorax& q) { return showPicture(PictureKind::title, q.renderer.console); }

// After the last step that can fail, so no failed start leaves a device open.
int startSound(Quendorax& q) {
    startGameSound(q.sound, q.world);
    return 0;
}

const StartStep startSteps[] = {
    {"initGraphics", startGraphics, false},         {"prepareConsole", startConsole, false},
    {"loadLevelWorld", startLevelWorld, false},     {"initDepthOfField", startDepthOfField, false},
    {"initParticles", startParticles, false},       {"showPicture", startTitle, true},
    {"startGameSound", startSound, true},
};

}  // namespace

int runStartSteps(Quendorax& q, StartScope scope, const std::function<void(const char*, double)>& timed) {
    for (const StartStep& step : startSteps) {
        if (step.gameOnly && scope == StartScope::windowTests) break;
        const auto begin = std::chrono::steady_clock::now();
        const int exitCode = step.run(q);
        if (timed) timed(step.name, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        if (exitCode != 0) return exitCode;
    }
    return 0;
}
