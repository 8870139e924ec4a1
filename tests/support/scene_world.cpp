/*
 * Starts the game once inside the test process, lends its parts to scene tests and measures the
 * pictures they draw. startSceneWorld fills the state shared here (owner, log, data folder), and
 * the accessors return references into it, so it must succeed before anything is drawn. Between
 * tests resetSceneWorld restores the start values; renderAndGrab then draws and reads the screen,
 * and the share functions reduce pictures to fractions from 0 to 1.
 */
#include "support/scene_world.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/frame_present.h"
#include "app/start_up.h"
#include "app/world_assembly.h"
#include "culling/frustum.h"
#include "game/camera.h"
#include "game/game_state.h"
#include "game/update.h"
#include "gfx/options.h"
#include "hud/messages.h"
#include "tools/lib/bsp_writer.h"
#include "render/buffers.h"
#include "render/scene.h"
#include "support/files.h"
#include "support/log_text.h"
#include "support/xvfb.h"

namespace fs = std::filesystem;

namespace {

std::string startLog;
// Kept at file scope because the exit handler takes no arguments. The handlers are registered
// after these objects are built, so they run before the objects are destroyed.
std::string dataDir;
int startState = 0;  // 0 not tried, 1 ready, 2 failed
// The test process's owner, as the game's main holds its own.
Quendorax owner;

// Removes the data copy when the test binary ends.
void removeDataCopy() {
    std::error_code error;
    if (!dataDir.empty()) fs::remove_all(dataDir, error);
}

// The game's start-up table up to the title, reporting instead of exiting.
bool runStartUp() { return runStartSteps(owner, StartScope::windowTests) == 0; }

// The game's shutdown walk when the test binary ends, before the shared
// X server goes.
void shutDownOwner() { runShutdownSteps(owner); }

}  // namespace

// `prepare` may change the data copy before start-up reads it. Only the first call uses it; later
// calls just return the first result.
bool startSceneWorld(const std::function<bool(const std::string&)>& prepare) {
    if (startState != 0) return startState == 1;
    // Marked failed before any work, so every early return below leaves that answer and no later
    // call tries again.
    startState = 2;
    if (!sharedXvfb()) {
        std::cerr << "no Xvfb" << std::endl;
        return false;
    }
    dataDir = makeGameDirectory(LevelChoice::shipped);
    if (dataDir.empty()) return false;
    // Registered before `prepare` runs, so the copy is removed even when a later step fails.
    std::atexit(removeDataCopy);
    if (prepare && !prepare(dataDir)) {
        std::cerr << "preparing the data folder failed" << std::endl;
        return false;
    }
    fs::current_path(dataDir);
    bool ok = false;
    // Exit handlers run in reverse order, so the game shuts down before its data folder is
    // removed. Registering ahead of start-up also covers a start that fails halfway.
    std::atexit(shutDownOwner);
    startLog = captureOutput([&] { ok = runStartUp(); });
    if (!ok) {
        std::cerr << "start-up failed:\n" << startLog << std::endl;
        return false;
    }
    startState = 1;
    return true;
}

World& sceneWorld() { return owner.world; }

InputMemory& sceneInput() { return owner.input; }

CharacterModels& sceneModels() { return owner.characterModels; }

const std::string& sceneWorldLog() { return startLog; }

const std::string& sceneWorldDirectory() { return dataDir; }

Quendorax& sceneOwner() { return owner; }

// Parses the map only to learn its present entity text, which withEntityLump takes along with the
// new one. It has to run before start-up loads the level, for example as the `prepare` step.
bool withDefaultLevelEntities(const std::string& dataDir, const std::string& entities) {
    const std::string path = dataDir + "/maps/q3dm1.bsp";
    const std::string bytes = readFileText(path);
    Level level;
    std::ostringstream quiet;
    std::streambuf* saved = std::cout.rdbuf(quiet.rdbuf());
    parseLevel(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path, level);
    std::cout.rdbuf(saved);
    if (level.failed) return false;
    // Opening empties the file, so this waits until the old bytes are in memory and have parsed; a
    // map that fails to load is left as it was.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << withEntityLump(bytes, level.entities, entities);
    return bool(out);
}

// Brings the buffers in line with owner.level after a test has changed it. The old ones are
// released first because the new ones go into the same owner.levelGpu.
void remakeSceneLevelGpu() {
    releaseLevelBuffers(owner.levelGpu);
    makeLevelBuffers(owner.levelGpu, owner.level);
}

void resetSceneWorld() {
    resetGameRecords(world);
    options = Options{};
    for (int i = 0; i < enemyTotal; ++i) world.enemies[i].model = i;
    placePlayerAtStart(world);
    figureViewOverride.reset();
    // Must follow the player's placement, since the frustum is worked out from the player's view.
    updateFrustum(sceneOwner().renderer.frustum, viewOf(world.player));
    for (MessageSlot& slot : messageSlots) slot = MessageSlot{};
    owner.renderer.content = SceneContent::full;
    owner.levelGpu.drawFromBuffer = true;
}

// No game update runs between frames, so all of them show the same moment. With `frames` 0 it
// grabs what is already on the screen.
bool renderAndGrab(Picture& picture, int frames) {
    for (int i = 0; i < frames; ++i) {
        SceneCamera camera = cameraOf(world.player);
        if (figureViewOverride) camera.figureView = *figureViewOverride;
        renderScene(owner.renderer, camera, world, owner.characterModels, owner.level, owner.levelGpu,
                    owner.characters);
        presentFrame(owner.window);
    }
    // Waits until the drawing commands have completed, so the grab does not come too early.
    glFinish();
    return grabScreen(picture);
}

double pictureShare(const Picture& picture, const std::function<bool(uint32_t)>& test) {
    if (picture.width == 0) return 0.0;
    long hits = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (test(pixelAt(picture, x, y))) ++hits;
    return double(hits) / (double(picture.width) * picture.height);
}

// Only whole blocks count: a 100 by 70 picture has 3 by 2, and the last 4 columns and 6 rows are
// ignored. A block whose first pixel fails `test` still counts in the total.
double flatBlockShare(const Picture& picture, const std::function<bool(uint32_t)>& test) {
    const int block = 32;
    long flat = 0, total = 0;
    for (int by = 0; by + block <= picture.height; by += block) {
        for (int bx = 0; bx + block <= picture.width; bx += block) {
            ++total;
            const uint32_t first = pixelAt(picture, bx, by);
            if (!test(first)) continue;
            bool same = true;
            for (int y = by; y < by + block && same; ++y)
                for (int x = bx; x < bx + block && same; ++x) {
                    const uint32_t p = pixelAt(picture, x, y);
                    // Each pixel is compared with the block's first, not its neighbour, so a slow
                    // gradient cannot pass as flat.
                    same = std::abs(redOf(p) - redOf(first)) <= 6 && std::abs(greenOf(p) - greenOf(first)) <= 6 &&
                           std::abs(blueOf(p) - blueOf(first)) <= 6;
                }
            if (same) ++flat;
        }
    }
    return total ? double(flat) / double(total) : 0.0;
}

// Compares x0 up to but not including x1, and likewise for y; a negative x1 or y1 means the edge
// of `a`, so `b` must cover that area too. A pixel differs when one channel is off by more than
// `tolerance`: with 6, a gap of 6 is equal and 7 is not.
double differingShare(const Picture& a, const Picture& b, int tolerance, int x0, int y0, int x1, int y1) {
    if (x1 < 0) x1 = a.width;
    if (y1 < 0) y1 = a.height;
    long differ = 0, total = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            ++total;
            const uint32_t p = pixelAt(a, x, y), q = pixelAt(b, x, y);
            if (std::abs(redOf(p) - redOf(q)) > tolerance || std::abs(greenOf(p) - greenOf(q)) > tolerance ||
                std::abs(blueOf(p) - blueOf(q)) > tolerance)
                ++differ;
        }
    return total ? double(differ) / double(total) : 0.0;
}

bool savePicture(const Picture& picture, const std::string& pngPath) {
    const std::string ppm = pngPath + ".ppm";
    FILE* out = std::fopen(ppm.c_str(), "wb");
    if (!out) return false;
    std::fprintf(out, "P6\n%d %d\n255\n", picture.width, picture.height);
    std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), out);
    std::fclose(out);
    // The PNG is made by the `convert` command from a temporary PPM, so the result is false when
    // that command is not installed. The PPM is removed either way.
    const int status = std::system(("convert '" + ppm + "' '" + pngPath + "' 2>/dev/null").c_str());
    std::remove(ppm.c_str());
    return status == 0;
}

std::string sceneScreenshotDirectory() {
    const char* chosen = std::getenv("QX_SCREENSHOT_DIR");
    const std::string dir = chosen ? chosen : std::string(QX_BINARY_DIR) + "/screenshots";
    std::error_code error;
    // An error here is dropped; it shows later, when savePicture cannot open its file.
    fs::create_directories(dir, error);
    return dir;
}
