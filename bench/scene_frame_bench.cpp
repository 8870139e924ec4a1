// Frame times of the scene pass in a real window (Mesa llvmpipe on Xvfb,
// 1024 x 768, vsync off): the median milliseconds of an empty frame (clear
// and swap), of the level faces alone and of the full frame, at the start of
// the default level and of the largest real map (by world faces, installed
// with tools/install_map into a scratch copy of data/), each also as a ratio
// to the empty frame; and the start-up time from process start to the first
// frame, without the title picture's 2 s wait. Without DISPLAY it runs itself
// again under xvfb-run.
//
//   build/bench/scene_frame_bench [frames per measurement, default 120]

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/input.h"
#include "app/world_assembly.h"
#include "assets/level.h"
#include "culling/frustum.h"
#include "game/camera.h"
#include "game/game_state.h"
#include "game/update.h"
#include "gfx/options.h"
#include "gfx/window.h"
#include "hud/console.h"
#include "render/buffers.h"
#include "render/depth_of_field.h"
#include "render/particles.h"
#include "render/picture.h"
#include "render/scene.h"
#include "tests/support/real_maps.h"

namespace fs = std::filesystem;

namespace {

// Seconds since the process was started, from the kernel's start time.
double secondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Field 22 (starttime, clock ticks since boot) follows the ")" of the name.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 22; ++i) fields >> field;
    unsigned long long startTicks = 0;
    fields >> startTicks;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - double(startTicks) / double(sysconf(_SC_CLK_TCK));
}

// A fresh copy of data/ in a scratch folder.
std::string copyOfData() {
    std::string pattern = "/tmp/quendorax-bench-XXXXXX";
    if (!mkdtemp(&pattern[0])) return std::string();
    fs::copy(fs::path(QX_SOURCE_DIR) / "data", pattern, fs::copy_options::recursive);
    return pattern;
}

// The real map with the most world faces, by name; empty without the package.
std::string largestRealMap() {
    std::string best;
    int32_t mostFaces = -1;
    for (const std::string& path : realMapPaths()) {
        const std::vector<uint8_t> bytes = readFileBytes(path);
        Level level;
        std::ostringstream sink;
        std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
        parseLevel(bytes.data(), bytes.size(), path, level);
        std::cout.rdbuf(saved);
        if (level.failed || level.lastFace - level.firstFace + 1 <= mostFaces) continue;
        mostFaces = level.lastFace - level.firstFace + 1;
        best = fs::path(path).stem().string();
    }
    std::cout << "largest real map: " << best << " (" << mostFaces << " world faces)" << std::endl;
    return best;
}

// The level of the working directory loaded and made ready to draw, as start-up does.
bool loadWorld() {
    currentLevel = new Level(loadLevel("q3dm1"));
    if (currentLevel->failed) return false;
    assembleWorld();
    rememberCursorPosition();
    updateFrustum();
    buildLevelArrays();
    buildModelBuffers();
    return true;
}

// Clear and swap only: what any frame costs at least.
void emptyFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glfwSwapInterval(0);
    glfwPollEvents();
    glfwSwapBuffers(gameWindow);
}

// Median milliseconds of `frames` frames drawn by `frame`, after a warm-up.
template <typename Frame>
double medianMilliseconds(int frames, Frame frame) {
    for (int i = 0; i < 10; ++i) frame();
    glFinish();
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        glFinish();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The three medians for the level loaded now, printed as one block.
void measureLevel(const std::string& name, int frames) {
    options = Options{};
    options.vsync = false;
    const double empty = medianMilliseconds(frames, emptyFrame);
    sceneContent = SceneContent::levelOnly;
    const double level = medianMilliseconds(frames, renderScene);
    sceneContent = SceneContent::full;
    const double full = medianMilliseconds(frames, renderScene);
    drawLevelFromBuffer = false;
    const double fullClient = medianMilliseconds(frames, renderScene);
    drawLevelFromBuffer = true;
    std::printf("%s (%zu drawn runs of faces)\n", name.c_str(), levelBatch.runs.size());
    std::printf("  empty frame              %8.2f ms\n", empty);
    std::printf("  level faces alone        %8.2f ms  x %.2f\n", level, level / empty);
    std::printf("  full frame               %8.2f ms  x %.2f  (%.1f fps)\n", full, full / empty, 1000.0 / full);
    std::printf("  full, level client arrays%8.2f ms  x %.2f\n", fullClient, fullClient / empty);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1024x768x24", argv[0], argc > 1 ? argv[1] : nullptr,
               nullptr);
        std::perror("xvfb-run");
        return 1;
    }
    const int frames = argc > 1 ? std::max(5, std::atoi(argv[1])) : 120;
    const std::string defaultData = copyOfData();
    const std::string realData = copyOfData();
    if (defaultData.empty() || realData.empty()) return 1;

    // Start-up as the game runs it, up to its first frame, with the 2 s wait left out.
    fs::current_path(defaultData);
    std::ostringstream log;
    std::streambuf* saved = std::cout.rdbuf(log.rdbuf());
    bool ok = initGraphics() == 0;
    startUpdateClock(graphicsReadyTime);
    ok = ok && prepareConsole() == 0 && loadWorld();
    initDepthOfField();
    ok = ok && initParticles() == 0 && showPicture(1) == 0;
    if (ok) renderScene();
    if (ok) glFinish();
    const double startUp = secondsSinceProcessStart();
    std::cout.rdbuf(saved);
    if (!ok) {
        std::cerr << "start-up failed:\n" << log.str() << std::endl;
        return 1;
    }
    std::printf("start-up to the first frame (without the 2 s title wait): %.3f s\n", startUp);
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    measureLevel("default level", frames);

    const std::string realMap = largestRealMap();
    if (!realMap.empty()) {
        const std::string install = std::string(QX_BINARY_DIR) + "/tools/install_map --data '" + realData +
                                    "' --map " + realMap + " '" + realMapsArchive + "' >/dev/null";
        if (std::system(install.c_str()) == 0) {
            fs::current_path(realData);
            std::cout.rdbuf(log.rdbuf());
            const bool loaded = loadWorld();
            std::cout.rdbuf(saved);
            if (loaded) measureLevel(realMap, frames);
            else std::cerr << "the real map did not load" << std::endl;
        } else {
            std::cerr << "installing " << realMap << " failed (build the install_map target)" << std::endl;
        }
    }
    fs::current_path("/");
    std::error_code error;
    fs::remove_all(defaultData, error);
    fs::remove_all(realData, error);
    shutdownGraphics();
    return 0;
}
