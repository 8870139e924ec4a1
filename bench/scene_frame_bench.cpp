// Frame times of the scene pass in a real window (Mesa llvmpipe on Xvfb,
// 1024 x 768, vsync off): the median milliseconds of the window floor (clear
// of colour and depth and the swap of the same 4-sample window, measured in
// the same run), of the swap alone, of the level faces alone and of the full
// frame, with the full frame's ratio to the floor, at the start of
// the default level and of the largest real map (by world faces, installed
// with tools/install_map into a scratch copy of data/), each also as a ratio
// to the floor; and the start-up time from process start to the first
// frame, without the title picture's 2 s wait (the sound's start-up, opening
// the device and reading the sound files, is one of its steps); and the
// per-frame sound update (events, voices placed around the eye) with three
// fuses burning and the enemies walking. Without DISPLAY it runs itself
// again under xvfb-run; without ALSOFT_CONF the sound is mixed by OpenAL
// Soft's wave backend into /dev/null, so a machine without a sound card
// measures the same work.
//
//   build/bench/scene_frame_bench [MODE] ARGUMENTS
//   (the modes and their arguments: benchModes, at the end; after each
//   level's medians, the walk: see measureWalk)
//
// "default" measures the default level only; "shots" saves the default
// level's pictures the frame-time work must not change (the start view, the
// start turned three times, looking down the long rooms, and wireframe) as
// PNG files in DIR, to compare before and after a change; "stages" prints
// only the default level's full frame stage by stage (measureStages), the
// quick look after a change to one stage; "eyes" installs each map of the
// frame-time work's eye points in turn and measures every eye point
// (measureEyePoints), or with "shots" saves each eye point's picture in DIR
// and prints the mean grey of its middle (saveEyePoints); QX_EYES_PREPARE,
// when set, is a shell command run in each installed map's data folder
// before it loads (a trial such as halving the pictures); "startup" ends after
// the start-up figures (run it under perf to profile the start-up alone);
// "shots" also saves for each view focus-NAME.png, white where the
// depth-of-field pass leaves the picture exactly sharp. "compare" reads the
// shots of two such folders and prints for each picture the largest
// per-pixel difference (of 255, any channel) over the pixels in focus, in the centre (the
// middle fifth of the width and height, where the autofocus looks) and
// everywhere, then over the whole picture, and the share of pixels that
// differ by more than 1; with DIFFS it writes each difference, eight times
// amplified, as a PNG file there to look at.

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <IL/il.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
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
#include "audio/game_sound.h"
#include "culling/frustum.h"
#include "game/camera.h"
#include "game/collision.h"
#include "game/player_fit.h"
#include "game/start_places.h"
#include "gfx/clock.h"
#include "game/game_state.h"
#include "game/update.h"
#include "game/world.h"
#include "gfx/options.h"
#include "gfx/window.h"
#include "hud/console.h"
#include "render/buffers.h"
#include "render/depth_of_field.h"
#include "render/frame_stages.h"
#include "render/particles.h"
#include "render/picture.h"
#include "render/scene.h"
#include "app/frame_present.h"
#include "app/level_world.h"
#include "app/start_up.h"
#include "assets/picture_pixels.h"
#include "tools/lib/image_file.h"
#include "tests/support/log_text.h"
#include "tests/support/real_maps.h"

namespace fs = std::filesystem;

namespace {

// The bench's owner, as the game's main holds its own.
Quendorax owner;
// The owner's world, which the bench walks and draws.
World& world = owner.world;

// One frame of the level loaded now.
void drawFrame() {
    renderFrame(owner);
    presentFrame(owner.window);
}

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

// A fresh copy of data/ (or of QX_BENCH_DATA, to try shader changes) in a scratch folder.
std::string copyOfData() {
    std::string pattern = "/tmp/quendorax-bench-XXXXXX";
    if (!mkdtemp(&pattern[0])) return std::string();
    const char* source = std::getenv("QX_BENCH_DATA");
    fs::copy(source ? fs::path(source) : fs::path(QX_SOURCE_DIR) / "data", pattern, fs::copy_options::recursive);
    return pattern;
}

// The real map with the most world faces, by name; empty without the package.
std::string largestRealMapName() {
    const LargestRealMap largest = largestRealMap();
    std::cout << "largest real map: " << largest.name << " (" << largest.worldFaces << " world faces)" << std::endl;
    return largest.name;
}

// The installer's archives for a real map, quoted: the maps archive, then
// Debian's texture packs where installed.
std::string realMapPacks() {
    std::string packs = " '" + std::string(realMapsArchive) + "'";
    for (const char* pack : {"/usr/share/games/openarena/baseoa/pak4-textures.pk3",
                             "/usr/share/games/openarena/baseoa/pak0.pk3"})
        if (fs::exists(pack)) packs += std::string(" '") + pack + "'";
    return packs;
}

// The archives the eye points were measured with, in the order they were
// installed there: the maps and texture packs above, then the 0.8.5 and
// 0.8.8 patches (openarena-085-data, openarena-088-data, whose newer
// versions of some maps win) and the oacmp volume (openarena-oacmp1),
// each where it is installed.
std::string eyePointPacks() {
    std::string packs = realMapPacks();
    for (const char* pack : {"/usr/share/games/openarena/baseoa/pak6-patch085.pk3",
                             "/usr/share/games/openarena/baseoa/pak6-patch088.pk3",
                             "/usr/share/games/openarena/baseoa/z_oacmp-volume1-v3.pk3"})
        if (fs::exists(pack)) packs += std::string(" '") + pack + "'";
    return packs;
}

// Leaves the scratch copies of data/, removes them and shuts the game down as it does.
void removeCopiesAndClose(const std::string& defaultData, const std::string& realData) {
    fs::current_path("/");
    std::error_code error;
    fs::remove_all(defaultData, error);
    fs::remove_all(realData, error);
    runShutdownSteps(owner);
}

// The window floor: clear of colour and depth and the swap of the same
// 4-sample window the game draws into, what any frame costs at least.
void emptyFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glfwSwapInterval(0);
    glfwPollEvents();
    glfwSwapBuffers(owner.window.handle);
}

// The swap alone, no clear: the part of the floor the window's samples cost.
void swapOnlyFrame() {
    glfwSwapInterval(0);
    glfwPollEvents();
    glfwSwapBuffers(owner.window.handle);
}

// The depth-of-field composition of the last scene onto the window, and the swap.
void compositionFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawDepthOfField(owner.renderer.depthOfField, owner.renderer.console);
    glfwSwapInterval(0);
    glfwPollEvents();
    glfwSwapBuffers(owner.window.handle);
}

// Milliseconds of the process's CPU time (all of its threads, so llvmpipe's too).
double cpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

// Median wall-clock and CPU milliseconds of a frame.
struct FrameTime {
    double wall = 0.0;
    double cpu = 0.0;
};

// Wall-clock and CPU milliseconds of one frame drawn by `frame`, added to the lists.
template <typename Frame>
void timeFrame(Frame frame, std::vector<double>& times, std::vector<double>& cpuTimes) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuMilliseconds();
    frame();
    glFinish();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    cpuTimes.push_back(cpuMilliseconds() - cpuStart);
}

FrameTime medians(std::vector<double>& times, std::vector<double>& cpuTimes) {
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    return FrameTime{times[times.size() / 2], cpuTimes[cpuTimes.size() / 2]};
}

// Median times of `frames` frames drawn by `frame`, after a warm-up. The CPU
// time leaves out the X server's share but hardly moves when other processes
// load the machine, so it shows changes the wall clock buries in noise.
template <typename Frame>
FrameTime medianMilliseconds(int frames, Frame frame) {
    for (int i = 0; i < 10; ++i) frame();
    glFinish();
    std::vector<double> times, cpuTimes;
    for (int i = 0; i < frames; ++i) timeFrame(frame, times, cpuTimes);
    return medians(times, cpuTimes);
}

// The medians of two kinds of frame measured in turns of five frames each, so
// that a change of the machine's load between them moves both alike: the
// ratio of the two is what the floor comparison needs.
template <typename FrameA, typename FrameB>
std::pair<FrameTime, FrameTime> medianPair(int frames, FrameA a, FrameB b) {
    for (int i = 0; i < 10; ++i) a(), b();
    glFinish();
    std::vector<double> timesA, cpuA, timesB, cpuB;
    for (int i = 0; i < frames; i += 5) {
        for (int k = 0; k < 5; ++k) timeFrame(a, timesA, cpuA);
        for (int k = 0; k < 5; ++k) timeFrame(b, timesB, cpuB);
    }
    return {medians(timesA, cpuA), medians(timesB, cpuB)};
}

// One line: wall median, its ratio to the window floor, and the CPU median.
void printLine(const char* what, const FrameTime& t, const FrameTime& empty) {
    std::printf("  %-25s%8.2f ms  x %5.2f  (cpu %6.2f ms  x %5.2f)\n", what, t.wall, t.wall / empty.wall, t.cpu,
                t.cpu / empty.cpu);
}

// The full frame stage by stage: the GL work is finished after each stage,
// so a stage's time is its own (the stages no longer overlap, so their sum
// is somewhat more than the full frame). Prints each stage's median.
struct StageTimes {
    std::vector<std::pair<std::string, std::vector<double>>> stages;  // in the frame's order
    size_t next = 0;
    std::chrono::steady_clock::time_point last;
};
StageTimes stageTimes;

void noteStage(const char* stage) {
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    StageTimes& t = stageTimes;
    if (t.next == t.stages.size()) t.stages.push_back({stage, {}});
    t.stages[t.next++].second.push_back(std::chrono::duration<double, std::milli>(now - t.last).count());
    t.last = now;
}

void measureStages(int frames) {
    stageTimes = StageTimes{};
    std::vector<std::pair<std::string, std::vector<double>>>& stages = stageTimes.stages;
    setFrameStageListener(noteStage);
    for (int i = 0; i < frames + 10; ++i) {
        glFinish();
        stageTimes.next = 0;
        stageTimes.last = std::chrono::steady_clock::now();
        drawFrame();
        // The warm-up frames are not counted.
        if (i < 10)
            for (auto& stage : stages) stage.second.clear();
    }
    setFrameStageListener(nullptr);
    // The fastest frame shows a stage's own cost when other work on the
    // machine slows the median.
    std::printf("  stage by stage, each finished before the next (median, fastest):\n");
    double sum = 0.0, fastestSum = 0.0;
    for (auto& [name, times] : stages) {
        std::sort(times.begin(), times.end());
        const double median = times.empty() ? 0.0 : times[times.size() / 2];
        const double fastest = times.empty() ? 0.0 : times.front();
        sum += median;
        fastestSum += fastest;
        std::printf("    %-27s%7.2f ms %7.2f ms\n", name.c_str(), median, fastest);
    }
    std::printf("    %-27s%7.2f ms %7.2f ms\n", "sum", sum, fastestSum);
}

// The medians for the level loaded now, printed as one block; returns the floor's.
double measureLevel(const std::string& name, int frames) {
    options = Options{};
    options.vsync = false;
    owner.renderer.content = SceneContent::full;
    // The floor and the full frame in turns: their ratio is the goal's measure.
    const auto [empty, full] = medianPair(frames, emptyFrame, drawFrame);
    const FrameTime swapOnly = medianMilliseconds(frames, swapOnlyFrame);
    owner.renderer.content = SceneContent::levelOnly;
    const FrameTime level = medianMilliseconds(frames, drawFrame);
    owner.renderer.content = SceneContent::full;
    owner.levelGpu.drawFromBuffer = false;
    const FrameTime fullClient = medianMilliseconds(frames, drawFrame);
    owner.levelGpu.drawFromBuffer = true;
    const FrameTime composition = medianMilliseconds(frames, compositionFrame);
    std::printf("%s (%zu drawn runs of faces)\n", name.c_str(), owner.levelGpu.runs.size());
    printLine("window floor (clear+swap)", empty, empty);
    printLine("swap only", swapOnly, empty);
    printLine("level faces alone", level, empty);
    printLine("full frame", full, empty);
    std::printf("  full frame rate          %8.1f fps\n", 1000.0 / full.wall);
    std::printf("  full frame / floor       %8.2f      (goal at most 2.60)\n", full.wall / empty.wall);
    printLine("full, level client arrays", fullClient, empty);
    printLine("composition alone", composition, empty);
    measureStages(frames);
    std::fflush(stdout);
    return empty.wall;
}

// The installed maps' fixed eye points: our camera's eye in the file's
// frame and the view's yaw in the file's plane (0 along +x, 90 along +y),
// with the frame rates our build of the time and the other engine that
// reads the same maps showed there (measured for the frame-time work, on a
// loaded machine of this kind). A map whose archive is not installed is
// left out.
struct EyePoint {
    const char* map;
    float x, y, z, yaw;
    double oursThen, peer;  // frames per second
};

const EyePoint eyePoints[] = {
    {"oa_dm1", -422, 1626, 24, 0, 11.8, 26.9},        {"oa_dm1", -407, 1652, 24, 270, 11.2, 25.4},
    {"oa_dm1", -336, 1611, 24, 180, 14.2, 34.1},      {"oa_dm1", -377, 1540, 24, 90, 13.8, 41.4},
    {"am_lavaarena", -1270, -1618, 64, 0, 15.3, 28.5}, {"am_lavaarena", -1229, -1547, 64, 270, 15.8, 41.1},
    {"am_lavaarena", -1158, -1588, 64, 180, 15.4, 28.9}, {"am_lavaarena", -1199, -1659, 64, 90, 15.6, 18.5},
    {"oasago2", -578, 1162, 132, 0, 12.5, 10.3},      {"oasago2", -537, 1233, 132, 270, 14.2, 12.9},
    {"oasago2", -466, 1192, 132, 180, 13.7, 18.1},    {"oasago2", -507, 1121, 132, 90, 12.1, 15.5},
    {"oa_ctf4ish", 10, 30, 1136, 0, 20.0, 35.1},      {"oa_ctf4ish", 51, 101, 1136, 270, 16.4, 29.2},
    {"oa_ctf4ish", 122, 60, 1136, 180, 17.2, 26.0},   {"oa_ctf4ish", 81, -11, 1136, 90, 17.6, 32.5},
    {"am_thornish", 106, -226, -600, 0, 9.0, 14.8},   {"am_thornish", 147, -155, -600, 270, 11.4, 15.2},
    {"am_thornish", 218, -196, -600, 180, 11.0, 23.7}, {"am_thornish", 177, -267, -600, 90, 10.3, 11.0},
    {"czest2ctf", 122, 78, 256, 0, 17.2, 27.1},       {"czest2ctf", 163, 149, 256, 270, 9.9, 10.5},
    {"czest2ctf", 234, 108, 256, 180, 10.1, 19.4},    {"czest2ctf", 193, 37, 256, 90, 7.8, 9.2},
    {"oa_minia", -710, -642, 120, 0, 22.6, 31.2},     {"oa_minia", -669, -571, 120, 270, 22.8, 42.7},
    {"oa_minia", -628, -612, 120, 180, 24.1, 47.8},   {"oa_minia", -669, -683, 120, 90, 18.2, 21.2},
    {"oa_spirit3", -86, 1294, -80, 0, 11.7, 12.1},    {"oa_spirit3", -45, 1365, -80, 270, 13.5, 30.2},
    {"oa_spirit3", 26, 1324, -80, 180, 16.2, 30.8},   {"oa_spirit3", -15, 1253, -80, 90, 14.3, 14.1},
    {"oacmpdm10", 442, 2270, 26, 0, 14.0, 17.0},      {"oacmpdm10", 483, 2341, 26, 270, 12.3, 15.4},
    {"oacmpdm10", 554, 2300, 26, 180, 15.7, 15.4},    {"oacmpdm10", 513, 2229, 26, 90, 13.8, 21.9},
};

// Puts the camera at an eye point: the eye is the player's place, and the
// heading h looks along the file's (sin h, cos h), so the yaw is 90 - h.
// The points were measured for a camera at the eye, so the camera stands
// there, not behind the figure as an installed map's player sees it.
void lookFrom(const EyePoint& eye) {
    world.rules.movement = PlayerMovement::eyeWalk;
    const glm::vec3 at = gamePointOf(glm::vec3(eye.x, eye.y, eye.z));
    world.player.x = at.x;
    world.player.y = at.y;
    world.player.z = at.z;
    world.player.heading = 90.0f - eye.yaw;
    world.player.pitch = 0.0f;
    updateFrustum(owner.renderer.frustum, viewOf(world.player), projectionOf(owner.level.look));
}

// At every eye point of the installed map loaded now: the window floor and
// the full frame in turns, and the full frame with the level drawn from the
// static buffer and from client arrays in turns. Each line ends with the
// speed-up the frame-time goal asks of today's build there: 0.9 x the
// other engine's frame rate over ours then.
// "eyes stages": each eye point's frame also stage by stage.
bool eyeStages = false;

void measureEyePoints(const std::string& map, int frames) {
    options = Options{};
    options.vsync = false;
    owner.renderer.content = SceneContent::full;
    for (const EyePoint& eye : eyePoints) {
        if (map != eye.map) continue;
        lookFrom(eye);
        const auto [empty, full] = medianPair(frames, emptyFrame, drawFrame);
        auto fromBuffer = [] {
            owner.levelGpu.drawFromBuffer = true;
            drawFrame();
        };
        auto fromArrays = [] {
            owner.levelGpu.drawFromBuffer = false;
            drawFrame();
        };
        const auto [buffer, arrays] = medianPair(frames, fromBuffer, fromArrays);
        owner.levelGpu.drawFromBuffer = true;
        std::printf("  %-13s %6.0f %6.0f %6.0f %4.0f  floor %6.2f  full %6.2f ms x %4.2f %5.1f fps  "
                    "buffer %6.2f arrays %6.2f ms  peer %4.1f fps, goal x %4.2f\n",
                    eye.map, eye.x, eye.y, eye.z, eye.yaw, empty.wall, full.wall, full.wall / empty.wall,
                    1000.0 / full.wall, buffer.wall, arrays.wall, eye.peer, 0.9 * eye.peer / eye.oursThen);
        if (eyeStages) {
            // What the frame drew: its batches and their triangles.
            int64_t triangles = 0;
            const LevelGpu& gpu = owner.levelGpu;
            const LevelCulling& culling = owner.renderer.sceneState.levelCulling;
            for (int32_t k = 0; k < culling.plannedRuns; ++k)
                triangles += gpu.runs[size_t(culling.runOrder[size_t(k)])].indexCount / 3;
            // The level's fragments that passed the depth test (and so were
            // shaded), in screens: the level alone, into the scene's target.
            owner.renderer.content = SceneContent::levelOnly;
            GLuint query = 0;
            glGenQueries(1, &query);
            glBeginQuery(GL_SAMPLES_PASSED, query);
            drawFrame();
            glEndQuery(GL_SAMPLES_PASSED);
            GLuint passed = 0;
            glGetQueryObjectuiv(query, GL_QUERY_RESULT, &passed);
            glDeleteQueries(1, &query);
            owner.renderer.content = SceneContent::full;
            std::printf("  %d of %zu batches drawn, %lld triangles, %.2f screens of level fragments shaded\n",
                        culling.plannedRuns, gpu.runs.size(), static_cast<long long>(triangles),
                        double(passed) / (double(windowWidth) * double(windowHeight)));
            measureStages(frames);
        }
        std::fflush(stdout);
    }
}

// Mean grey (0..255) of the middle of a saved shot, the HUD's rows and
// corners left out: what the light comparisons with the other engine use.
double middleGrey(const std::string& file);
void saveWindow(const std::string& file);

// At every eye point of the installed map loaded now: a few frames, the
// picture saved as DIR/MAP-YAW.png and its middle's mean grey printed.
void saveEyePoints(const std::string& map, const std::string& dir) {
    options = Options{};
    options.vsync = false;
    owner.renderer.content = SceneContent::full;
    std::error_code error;
    fs::create_directories(dir, error);
    // One instant for every shot, so moving pictures stand where they stood
    // in the shots of another build.
    setClockSource([] { return 12.5; });
    for (const EyePoint& eye : eyePoints) {
        if (map != eye.map) continue;
        lookFrom(eye);
        for (int i = 0; i < 3; ++i) drawFrame();
        const std::string file = dir + "/" + map + "-" + std::to_string(int(eye.yaw)) + ".png";
        saveWindow(file);
        std::printf("  %-13s %4.0f  mean grey %6.2f\n", eye.map, eye.yaw, middleGrey(file));
        std::fflush(stdout);
    }
    setClockSource(nullptr);
}

// The walk: a timedemo through every room. Its stops are the level's own
// places (the enemies' starts and the item places, nearest first from the
// player's start, then back to the start); the way between two stops is the
// shortest one on a grid of 16-unit steps where the player's own collision
// box fits at the start's eye height, so the walk goes through the doorways
// as a player would, on any level. Each frame moves 8 units along the way
// and turns at most 6 degrees towards a point 96 units further on. The game
// clock runs 1/30 s a frame; the enemies stand at their starts; a bomb is
// laid a quarter of the way on a spot of the way 210 frames ahead, so its
// fuse burns and it blasts (6.5 s, 195 frames) while the walk comes up to it.
double walkClockSeconds = 0.0;
double walkClock() { return walkClockSeconds; }

struct WalkGrid {
    float originX = 0.0f, originZ = 0.0f, eyeY = 0.0f;
    int width = 0, depth = 0;
    std::vector<int8_t> state;  // -1 unknown, 0 open, 1 blocked
    static constexpr float step = playerFitCell;

    int cellOf(float x, float z) const {
        const int i = int(std::floor((x - originX) / step)), k = int(std::floor((z - originZ) / step));
        return i < 0 || k < 0 || i >= width || k >= depth ? -1 : k * width + i;
    }
    glm::vec2 centreOf(int cell) const {
        return {originX + (float(cell % width) + 0.5f) * step, originZ + (float(cell / width) + 0.5f) * step};
    }
    bool open(int cell) {
        if (state[size_t(cell)] < 0) {
            const glm::vec2 c = centreOf(cell);
            state[size_t(cell)] = playerFitsAt(world.rules.collisionWorld, world.rules.playerBox, c.x, eyeY, c.y) ? 0 : 1;
        }
        return state[size_t(cell)] == 0;
    }
    // The cells from `from` to the open cell nearest `to` that is reachable
    // (within 64 units of it), breadth first; empty when there is none.
    std::vector<int> way(int from, glm::vec2 to) {
        std::vector<int> cameFrom(state.size(), -2);
        int reached = -1;
        floodPlayerFit(
            width, depth, from, [&](int64_t i, int64_t k) { return open(int(k) * width + int(i)); },
            [&](int64_t cell, int64_t before) {
                cameFrom[size_t(cell)] = int(before);
                if (glm::length(centreOf(int(cell)) - to) >= 64.0f) return false;
                reached = int(cell);
                return true;
            });
        std::vector<int> cells;
        for (int c = reached; c >= 0; c = cameFrom[size_t(c)]) cells.push_back(c);
        std::reverse(cells.begin(), cells.end());
        return cells;
    }
};

// One pose of the walk.
struct WalkPose {
    float x, z, heading;
};

// The walk's poses on the level loaded now, from the player's start.
std::vector<WalkPose> planWalk(int& stopsReached) {
    WalkGrid grid;
    // The level's extent from its vertices, in the game's frame.
    float all[2][3] = {{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    for (const BspVertex& v : owner.level.level.vertices) {
        const glm::vec3 p = gamePointOf(glm::vec3(v.position[0], v.position[1], v.position[2]));
        for (int k = 0; k < 3; ++k) all[0][k] = std::min(all[0][k], p[k]), all[1][k] = std::max(all[1][k], p[k]);
    }
    grid.originX = all[0][0];
    grid.originZ = all[0][2];
    grid.eyeY = world.player.y;
    grid.width = std::clamp(int((all[1][0] - all[0][0]) / WalkGrid::step) + 1, 1, 2048);
    grid.depth = std::clamp(int((all[1][2] - all[0][2]) / WalkGrid::step) + 1, 1, 2048);
    grid.state.assign(size_t(grid.width) * size_t(grid.depth), -1);
    std::vector<glm::vec2> stops;
    for (const EnemyStart& e : world.rules.activeStartPlaces.enemies) stops.emplace_back(e.x, e.z);
    for (const glm::vec3& p : world.rules.activeStartPlaces.itemPlaces) stops.emplace_back(p.x, p.z);
    std::vector<glm::vec2> points;
    int at = grid.cellOf(world.player.x, world.player.z);
    stopsReached = 0;
    if (at < 0) return {};
    points.push_back(grid.centreOf(at));
    const glm::vec2 home = points.back();
    while (!stops.empty()) {
        // The nearest stop (straight) that the grid reaches; unreachable ones are dropped.
        std::sort(stops.begin(), stops.end(), [&](glm::vec2 a, glm::vec2 b) {
            return glm::length(a - grid.centreOf(at)) < glm::length(b - grid.centreOf(at));
        });
        const std::vector<int> cells = grid.way(at, stops.front());
        stops.erase(stops.begin());
        if (cells.empty()) continue;
        ++stopsReached;
        for (size_t c = 1; c < cells.size(); ++c) points.push_back(grid.centreOf(cells[c]));
        at = cells.back();
    }
    const std::vector<int> back = grid.way(at, home);
    for (size_t c = 1; c < back.size(); ++c) points.push_back(grid.centreOf(back[c]));
    // 8 units a frame along the polyline; the heading turns towards a point 6 cells on.
    std::vector<WalkPose> poses;
    float heading = world.player.heading;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const glm::vec2 a = points[i], b = points[i + 1];
        const glm::vec2 ahead = points[std::min(points.size() - 1, i + 6)];
        const glm::vec2 d = ahead - a;
        if (glm::length(d) > 1.0f) {
            // Heading h looks along (sin h, -cos h) in x, z.
            const float want = std::atan2(d.x, -d.y) * 57.29578f;
            float turn = std::remainder(want - heading, 360.0f);
            heading += std::clamp(turn, -6.0f, 6.0f);
        }
        for (float t = 0.0f; t < 1.0f; t += 0.5f) {
            const glm::vec2 p = a + (b - a) * t;
            poses.push_back({p.x, p.y, heading});
        }
    }
    return poses;
}

// Walks the planned way, one frame a pose, and prints the average frame and
// the slowest 1 % (their mean, and the 99th percentile), against the floor.
void measureWalk(const std::string& name, double floorMs) {
    options = Options{};
    options.vsync = false;
    int stopsReached = 0;
    const auto planStart = std::chrono::steady_clock::now();
    const std::vector<WalkPose> poses = planWalk(stopsReached);
    const double planSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - planStart).count();
    if (poses.size() < 100) {
        std::printf("%s walk: no way found (%zu poses)\n", name.c_str(), poses.size());
        return;
    }
    const Player start = world.player;
    setClockSource(walkClock);
    walkClockSeconds = 1000.0;
    const size_t bombFrame = poses.size() / 4;
    const size_t bombSpot = std::min(poses.size() - 1, bombFrame + 210);
    std::vector<double> times;
    times.reserve(poses.size());
    for (size_t f = 0; f < poses.size(); ++f) {
        world.player.x = poses[f].x;
        world.player.z = poses[f].z;
        world.player.heading = poses[f].heading;
        world.player.pitch = 0.0f;
        world.player.animFrame = firstWalkFrame + int32_t(f / 3 % walkPoseCount);
        if (f == bombFrame) {
            world.bombs[0] = Bomb{};
            world.bombs[0].active = true;
            world.bombs[0].x = int32_t(poses[bombSpot].x);
            world.bombs[0].y = int32_t(world.player.y - 64.0f);
            world.bombs[0].z = int32_t(poses[bombSpot].z);
            world.bombs[0].laidAt = float(walkClockSeconds);
        }
        if (world.bombs[0].active && walkClockSeconds - double(world.bombs[0].laidAt) > 6.5) world.bombs[0] = Bomb{};
        updateFrustum(owner.renderer.frustum, viewOf(world.player));
        const auto begin = std::chrono::steady_clock::now();
        drawFrame();
        glFinish();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
        walkClockSeconds += 1.0 / 30.0;
    }
    setClockSource(nullptr);
    world.bombs[0] = Bomb{};
    world.player = start;
    updateFrustum(owner.renderer.frustum, viewOf(world.player));
    double sum = 0.0;
    for (double t : times) sum += t;
    const double average = sum / double(times.size());
    std::sort(times.begin(), times.end());
    const size_t slowCount = std::max<size_t>(1, times.size() / 100);
    double slowSum = 0.0;
    for (size_t i = times.size() - slowCount; i < times.size(); ++i) slowSum += times[i];
    std::printf("%s walk: %zu frames, %d of 7 stops (way planned in %.1f s)\n", name.c_str(), times.size(),
                stopsReached, planSeconds);
    std::printf("  average frame            %8.2f ms  x %5.2f of the floor  (%.1f fps)\n", average, average / floorMs,
                1000.0 / average);
    std::printf("  slowest 1 %% (mean)       %8.2f ms  x %5.2f   99th percentile %.2f ms, slowest %.2f ms\n",
                slowSum / double(slowCount), slowSum / double(slowCount) / floorMs, times[times.size() * 99 / 100],
                times.back());
    std::fflush(stdout);
}

// The window's current picture as a PNG file, through ImageMagick.
void saveWindow(const std::string& file) {
    glFinish();
    const std::string command = "import -window root -depth 8 '" + file + "'";
    if (std::system(command.c_str()) != 0) std::cerr << "no screenshot " << file << std::endl;
}

// Where the depth-of-field pass leaves the picture exactly sharp: the same
// focus and blur-amount maths as shader/depthOfField.vert and .frag, on the
// stored distances of the last scene; white where the amount is 0.
RgbImage focusMask() {
    std::vector<uint8_t> stored(size_t(windowWidth) * windowHeight * 4);
    glBindTexture(GL_TEXTURE_2D, owner.renderer.depthOfField.depthTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, stored.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const auto depthAt = [&](int x, int y) {
        const uint8_t* t = &stored[(size_t(y) * windowWidth + size_t(x)) * 4];
        return t[2] > 127 ? float(t[0]) / 255.0f + float(t[1]) / 255.0f / 255.0f : 1.0f;
    };
    const float figureDepth = 0.03f;
    const float spots[5][2] = {{0.5f, 0.5f}, {0.46f, 0.45f}, {0.54f, 0.45f}, {0.46f, 0.55f}, {0.54f, 0.55f}};
    float inverseSum = 0.0f, count = 0.0f;
    for (const auto& spot : spots) {
        const float d = depthAt(int(spot[0] * windowWidth), int(spot[1] * windowHeight));
        if (d >= figureDepth) inverseSum += 1.0f / d, count += 1.0f;
    }
    const float focus = count == 0.0f ? figureDepth : std::clamp(count / inverseSum, figureDepth, 0.6f);
    RgbImage mask = makeImage(windowWidth, windowHeight);
    for (int y = 0; y < windowHeight; ++y)
        for (int x = 0; x < windowWidth; ++x) {
            const float d = depthAt(x, y);
            const float off = 1.0f - std::min(d, focus) / std::max(d, focus);
            const bool sharp = d < figureDepth || off <= 0.12f;
            // The texture's row 0 is the window's bottom row.
            std::fill_n(imagePixel(mask, x, windowHeight - 1 - y), 3, sharp ? 255 : 0);
        }
    return mask;
}

// A few frames at each of a fixed set of views (game updates stopped, so the
// enemies and the item stand still), each saved.
void saveViews(const std::string& dir) {
    std::error_code error;
    fs::create_directories(dir, error);
    options = Options{};
    options.vsync = false;
    options.enemyMovement = false;
    const Player start = world.player;
    struct View {
        const char* name;
        float heading;
        float pitch;
        bool wireframe;
    };
    const View views[] = {{"start", 0.0f, 0.0f, false},  {"turned90", 90.0f, 0.0f, false},
                          {"turned180", 180.0f, 0.0f, false}, {"turned270", 270.0f, 0.0f, false},
                          {"down", 0.0f, -20.0f, false},   {"wireframe", 0.0f, 0.0f, true}};
    for (const View& view : views) {
        world.player = start;
        world.player.heading = start.heading + view.heading;
        world.player.pitch = view.pitch;
        updateFrustum(owner.renderer.frustum, viewOf(world.player));
        options.wireframe = view.wireframe;
        for (int i = 0; i < 3; ++i) drawFrame();
        saveWindow(dir + "/" + view.name + ".png");
        writeFileBytes(dir + "/focus-" + view.name + ".png", encodePng(focusMask()));
    }
    world.player = start;
    options.wireframe = false;
}

// Median and slowest microseconds of the per-frame sound update, the game
// running between the calls, with three bombs burning near the player.
void measureSound(int frames) {
    if (!gameSoundRunning(owner.sound)) {
        std::printf("sound update: no sound device, not measured\n");
        return;
    }
    options = Options{};
    world.game.bombLimit = 3;
    for (int b = 0; b < 3; ++b) {
        world.bombs[b] = Bomb{};
        world.bombs[b].active = true;
        world.bombs[b].x = static_cast<int32_t>(world.player.x) + 60 * b;
        world.bombs[b].y = static_cast<int32_t>(world.player.y) - 20;
        world.bombs[b].z = static_cast<int32_t>(world.player.z) + 80;
    }
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        world.player.heading += 1.0f;
        for (Bomb& bomb : world.bombs) bomb.timer = 0.0;  // burning, never blasting
        world.game.enemyFrame = (world.game.enemyFrame + 1) % (lastWalkFrame + 1);
        FrameSoundFacts facts;
        facts.introShown = i == 0;
        const auto start = std::chrono::steady_clock::now();
        updateGameSound(owner.sound, world, facts);
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("sound update per frame: median %.1f us, 99th percentile %.1f us, slowest %.1f us (%d frames)\n",
                times[times.size() / 2], times[times.size() * 99 / 100], times.back(), frames);
    for (Bomb& bomb : world.bombs) bomb = Bomb{};
    std::fflush(stdout);
}

// The heap's bytes in use in MB: what the process holds, without the freed
// memory the game keeps for reuse (see keepFreedMemoryForReuse).
double heapInUseMegabytes() {
#ifdef __GLIBC__
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
#else
    return 0.0;
#endif
}

// Resident memory of the process in MB (from /proc/self/statm).
double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The GL textures and buffers alive now: every name up to well past the
// largest handed out so far, asked one by one (a name counts once bound).
struct LiveObjects {
    int textures = 0;
    int buffers = 0;
};
LiveObjects countLiveObjects() {
    GLuint probe[2] = {0, 0};
    glGenTextures(1, &probe[0]);
    glGenBuffers(1, &probe[1]);
    glDeleteTextures(1, &probe[0]);
    glDeleteBuffers(1, &probe[1]);
    const GLuint limit = std::max<GLuint>(65536, 2 * std::max(probe[0], probe[1]));
    LiveObjects live;
    for (GLuint name = 1; name <= limit; ++name) {
        live.textures += glIsTexture(name) == GL_TRUE;
        live.buffers += glIsBuffer(name) == GL_TRUE;
    }
    return live;
}

// Load, release and load again: each data folder's level (the default one
// and the installed real maps) loaded as the game loads it, drawn once and
// released, `rounds` times in turn. After every release the resident memory
// and the live GL textures and buffers must come back to where they were.
void measureReloads(Quendorax& q, const std::vector<std::pair<std::string, std::string>>& levels, int rounds) {
    std::printf("load, release, load again: %zu levels in turn, %d rounds\n", levels.size(), rounds);
    std::printf("  %5s  %-10s %9s %9s %8s   %9s %8s %9s %8s\n", "round", "level", "loaded MB", "textures",
                "buffers", "after MB", "heap MB", "textures", "buffers");
    releaseLevelWorld(q);
    glFinish();
    const LiveObjects before = countLiveObjects();
    std::printf("  %5s  %-10s %9s %9s %8s   %9.1f %8.1f %9d %8d\n", "-", "(none)", "", "", "", residentMegabytes(),
                heapInUseMegabytes(), before.textures, before.buffers);
    bool flat = true;
    LiveObjects firstAfter{-1, -1};
    for (int round = 1; round <= rounds; ++round) {
        for (const auto& [name, dir] : levels) {
            fs::current_path(dir);
            bool loaded = false;
            captureOutput([&] { loaded = loadLevelWorld(q); });
            if (loaded) drawFrame();
            glFinish();
            const LiveObjects during = countLiveObjects();
            const double duringMb = residentMegabytes();
            releaseLevelWorld(q);
            glFinish();
            const LiveObjects after = countLiveObjects();
            flat = flat && loaded && after.textures == before.textures && after.buffers == before.buffers;
            if (firstAfter.textures < 0) firstAfter = after;
            std::printf("  %5d  %-10s %9.1f %9d %8d   %9.1f %8.1f %9d %8d%s\n", round, name.c_str(), duringMb,
                        during.textures, during.buffers, residentMegabytes(), heapInUseMegabytes(), after.textures,
                        after.buffers, loaded ? "" : "  (did not load)");
        }
        std::fflush(stdout);
    }
    std::printf("  live textures and buffers after every release as before the first load: %s\n",
                flat ? "yes" : "NO");
}

// A saved shot as 3-byte pixels, through the image library; false when unreadable.
bool readShot(const std::string& file, RgbPixels& picture) {
    const ILuint image = ilGenImage();
    ilBindImage(image);
    bool ok = ilLoadImage(file.c_str()) == IL_TRUE;
    uint8_t* data = ok ? convertBoundImage(IL_RGB, picture.width, picture.height) : nullptr;
    if (data) picture.bytes.assign(data, data + size_t(picture.width) * size_t(picture.height) * 3);
    ilDeleteImage(image);
    return data != nullptr;
}

double middleGrey(const std::string& file) {
    ilInit();
    RgbPixels shot;
    if (!readShot(file, shot)) return 0.0;
    const int x0 = shot.width / 5, x1 = shot.width * 4 / 5, y0 = shot.height / 5, y1 = shot.height * 7 / 10;
    double sum = 0.0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &shot.bytes[(size_t(y) * size_t(shot.width) + size_t(x)) * 3];
            sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        }
    return sum / double((x1 - x0) * (y1 - y0));
}

// The shots of two folders compared picture by picture; 1 when one is
// missing. A pixel counts as in focus where "focus-NAME.png" (from AFTER, or
// else BEFORE) is white: the pass leaves it exactly sharp.
int compareShots(const std::string& before, const std::string& after, const std::string& diffs) {
    ilInit();
    int result = 0;
    for (const char* name : {"start", "turned90", "turned180", "turned270", "down", "wireframe"}) {
        RgbPixels a, b, focus;
        if (!readShot(before + "/" + name + ".png", a) || !readShot(after + "/" + name + ".png", b) ||
            a.width != b.width || a.height != b.height) {
            std::printf("%-10s missing or of another size\n", name);
            result = 1;
            continue;
        }
        const bool haveFocus = (readShot(after + "/focus-" + name + ".png", focus) ||
                                readShot(before + "/focus-" + name + ".png", focus)) &&
                               focus.width == a.width && focus.height == a.height;
        int centreMax = 0, focusMax = 0, wholeMax = 0;
        size_t differing = 0, inFocus = 0, centre = 0, centreFocus = 0;
        RgbImage diff = makeImage(a.width, a.height);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const size_t at = (size_t(y) * size_t(a.width) + size_t(x)) * 3;
                int largest = 0;
                for (int c = 0; c < 3; ++c) {
                    const int d = std::abs(int(a.bytes[at + c]) - int(b.bytes[at + c]));
                    largest = std::max(largest, d);
                    imagePixel(diff, x, y)[c] = uint8_t(std::min(255, d * 8));
                }
                wholeMax = std::max(wholeMax, largest);
                differing += largest > 1;
                const bool inCentre = x >= a.width * 2 / 5 && x < a.width * 3 / 5 && y >= a.height * 2 / 5 &&
                                      y < a.height * 3 / 5;
                centre += inCentre;
                if (haveFocus && focus.bytes[at] > 127) {
                    ++inFocus;
                    focusMax = std::max(focusMax, largest);
                    if (inCentre) ++centreFocus, centreMax = std::max(centreMax, largest);
                }
            }
        const double pixels = double(size_t(a.width) * size_t(a.height));
        std::printf("%-10s in focus %5.1f %% of the picture, %5.1f %% of the centre: largest difference there %3d "
                    "(centre), %3d (all); whole picture %3d, off by more than 1: %5.2f %%\n",
                    name, 100.0 * double(inFocus) / pixels, 100.0 * double(centreFocus) / double(centre), centreMax,
                    focusMax, wholeMax, 100.0 * double(differing) / pixels);
        if (!haveFocus) std::printf("           (no focus-%s.png: nothing counted as in focus)\n", name);
        if (!diffs.empty()) writeFileBytes(diffs + "/" + name + "-diff.png", encodePng(diff));
    }
    return result;
}

// What a way of running the bench is given: the command line's words after
// its name, and the two scratch copies of data/ the game started in.
struct BenchRun {
    std::vector<std::string> words;
    std::string defaultData;
    std::string realData;
};

// How much of the game a way of running the bench starts before its work,
// and what of the start-up it prints.
enum class BenchStart {
    none,              // no game at all
    quiet,             // started, nothing printed
    steps,             // the start-up time and its steps
    stepsAndRenderer,  // those, the renderer and the window
};

// One way of running the bench: its first word (empty for the frame times,
// which take the whole command line), what follows the word, the fewest
// words that must follow (with fewer the frame times run instead, the word
// taken as their count), how much of the game it starts, and its work.
struct BenchMode {
    const char* name;
    const char* arguments;
    size_t fewestWords;
    BenchStart start;
    int (*run)(const BenchRun& run);
};

// The frame times of the default level and of two real maps.
int runFrameTimes(const BenchRun& run) {
    const std::vector<std::string>& words = run.words;
    const int frames = !words.empty() ? std::max(5, std::atoi(words[0].c_str())) : 120;
    const double floorMs = measureLevel("default level", frames);
    measureWalk("default level", floorMs);
    measureSound(frames * 5);

    // Real maps with real textures: the largest map of the maps package and
    // oa_dm1, each installed into the scratch copy with Debian's texture
    // packs after the maps archive, as docs/installing-maps.md says.
    const bool defaultOnly = words.size() > 1 && words[1] == "default";
    std::vector<std::string> realMaps;
    if (!defaultOnly) {
        const std::string largest = largestRealMapName();
        if (!largest.empty()) realMaps = {largest, "oa_dm1"};
    }
    const std::string packs = realMapPacks();
    for (const std::string& realMap : realMaps) {
        fs::current_path("/");
        const std::string install = std::string(QX_BINARY_DIR) + "/tools/install_map --data '" + run.realData +
                                    "' --map " + realMap + packs + " >/dev/null";
        if (std::system(install.c_str()) == 0) {
            fs::current_path(run.realData);
            bool loaded = false;
            captureOutput([&] {
                releaseLevelWorld(owner);
                loaded = loadLevelWorld(owner);
            });
            if (loaded) {
                const double realFloor = measureLevel(realMap, frames);
                measureWalk(realMap, realFloor);
            } else {
                std::cerr << "the real map did not load" << std::endl;
            }
        } else {
            std::cerr << "installing " << realMap << " failed (build the install_map target)" << std::endl;
        }
    }
    return 0;
}

int runShots(const BenchRun& run) {
    saveViews(run.words[0]);
    return 0;
}

int runStartUp(const BenchRun&) { return 0; }

// Each real map installed into a copy of its own, beside the default level's.
int runReloads(const BenchRun& run) {
    std::vector<std::pair<std::string, std::string>> levels = {{"default", run.defaultData}};
    std::vector<std::string> mapCopies;
    const std::string largest = largestRealMapName();
    for (const std::string& map : {largest, std::string("oa_dm1")}) {
        if (largest.empty()) break;
        const std::string dir = copyOfData();
        mapCopies.push_back(dir);
        const std::string install = std::string(QX_BINARY_DIR) + "/tools/install_map --data '" + dir +
                                    "' --map " + map + realMapPacks() + " >/dev/null";
        if (std::system(install.c_str()) == 0) levels.emplace_back(map, dir);
        else std::cerr << "installing " << map << " failed (build the install_map target)" << std::endl;
    }
    measureReloads(owner, levels, !run.words.empty() ? std::max(1, std::atoi(run.words[0].c_str())) : 20);
    std::error_code error;
    for (const std::string& dir : mapCopies) fs::remove_all(dir, error);
    return 0;
}

int runStages(const BenchRun&) {
    options = Options{};
    options.vsync = false;
    measureStages(120);
    return 0;
}

int runEyePoints(const BenchRun& run) {
    std::vector<std::string> words = run.words;
    // "eyes shots DIR": a picture per eye point instead of the timings;
    // "eyes stages FRAMES": each eye point's frame stage by stage.
    const std::string eyeShots = words.size() > 1 && words[0] == "shots" ? words[1] : "";
    eyeStages = !words.empty() && words[0] == "stages";
    if (eyeStages) words.erase(words.begin());
    const int frames = !words.empty() ? std::max(5, std::atoi(words[0].c_str())) : 120;
    std::vector<std::string> maps;
    // "eyes FRAMES MAP" measures that map's eye points only.
    const std::string only = eyeShots.empty() ? (words.size() > 1 ? words[1] : "") : (words.size() > 2 ? words[2] : "");
    for (const EyePoint& eye : eyePoints)
        if ((maps.empty() || maps.back() != eye.map) && (only.empty() || only == eye.map)) maps.push_back(eye.map);
    std::printf("eye points: map, file x y z, yaw; medians of %d frames each\n", frames);
    for (const std::string& map : maps) {
        fs::current_path("/");
        const std::string install = std::string(QX_BINARY_DIR) + "/tools/install_map --data '" + run.realData +
                                    "' --map " + map + eyePointPacks() + " >/dev/null 2>&1";
        if (std::system(install.c_str()) != 0) {
            std::printf("  %-13s not in the installed archives, left out\n", map.c_str());
            continue;
        }
        fs::current_path(run.realData);
        // A trial's change to the installed data (QX_EYES_PREPARE, a shell
        // command run in the data folder, such as one that halves every
        // picture) before the level loads.
        if (const char* prepare = std::getenv("QX_EYES_PREPARE"))
            if (std::system(prepare) != 0) std::printf("  QX_EYES_PREPARE failed\n");
        bool loaded = false;
        captureOutput([&] {
            releaseLevelWorld(owner);
            loaded = loadLevelWorld(owner);
        });
        if (loaded && !eyeShots.empty()) saveEyePoints(map, eyeShots);
        else if (loaded) measureEyePoints(map, frames);
        else std::printf("  %-13s did not load\n", map.c_str());
    }
    return 0;
}

int runCompare(const BenchRun& run) {
    return compareShots(run.words[0], run.words[1], run.words.size() > 2 ? run.words[2] : "");
}

// Every way of running the bench; the first is the one without a name.
const BenchMode benchModes[] = {
    {"", "[frames per measurement, default 120] [default]", 0, BenchStart::stepsAndRenderer, runFrameTimes},
    {"shots", "DIR", 1, BenchStart::quiet, runShots},
    {"startup", "", 0, BenchStart::steps, runStartUp},
    {"reload", "[rounds, default 20]", 0, BenchStart::stepsAndRenderer, runReloads},
    {"stages", "", 0, BenchStart::stepsAndRenderer, runStages},
    {"eyes", "[frames per measurement [MAP]] | shots DIR [MAP] | stages FRAMES [MAP]", 0,
     BenchStart::stepsAndRenderer, runEyePoints},
    {"compare", "BEFORE AFTER [DIFFS]", 2, BenchStart::none, runCompare},
};

// The mode the command line names, with the words that follow its name.
const BenchMode& chosenMode(int argc, char** argv, std::vector<std::string>& words) {
    const std::vector<std::string> all(argv + 1, argv + argc);
    for (const BenchMode& mode : benchModes)
        if (*mode.name && !all.empty() && all[0] == mode.name && all.size() - 1 >= mode.fewestWords) {
            words.assign(all.begin() + 1, all.end());
            return mode;
        }
    words = all;
    return benchModes[0];
}

}  // namespace

int main(int argc, char** argv) {
    BenchRun run;
    const BenchMode& mode = chosenMode(argc, argv, run.words);
    if (mode.start == BenchStart::none) return mode.run(run);
    if (!std::getenv("DISPLAY")) {
        execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1024x768x24", argv[0], argc > 1 ? argv[1] : nullptr,
               argc > 2 ? argv[2] : nullptr, argc > 3 ? argv[3] : nullptr, argc > 4 ? argv[4] : nullptr, nullptr);
        std::perror("xvfb-run");
        return 1;
    }
    setenv("ALSOFT_CONF", (std::string(QX_SOURCE_DIR) + "/bench/openal-to-null.conf").c_str(), 0);
    // The copies are the bench's own preparation, not the game's start-up.
    const double copyStart = secondsSinceProcessStart();
    run.defaultData = copyOfData();
    run.realData = copyOfData();
    const double copySeconds = secondsSinceProcessStart() - copyStart;
    if (run.defaultData.empty() || run.realData.empty()) return 1;

    // Start-up as the game runs it, up to its first frame, with the 2 s wait left out.
    fs::current_path(run.defaultData);
    std::ostringstream log;
    std::streambuf* saved = std::cout.rdbuf(log.rdbuf());
    // Each step's share is noted for the breakdown printed below.
    std::vector<std::pair<const char*, double>> steps;
    double mark = secondsSinceProcessStart() - copySeconds;
    steps.emplace_back("process start to main", mark);
    // The game's own start-up table, each step timed as it runs.
    bool ok = runStartSteps(owner, StartScope::wholeGame,
                            [&](const char* name, double seconds) { steps.emplace_back(name, seconds); }) == 0;
    mark = secondsSinceProcessStart() - copySeconds;
    if (ok) drawFrame();
    if (ok) glFinish();
    steps.emplace_back("first frame", secondsSinceProcessStart() - copySeconds - mark);
    const double startUp = secondsSinceProcessStart() - copySeconds;
    std::cout.rdbuf(saved);
    if (!ok) {
        std::cerr << "start-up failed:\n" << log.str() << std::endl;
        return 1;
    }
    if (mode.start != BenchStart::quiet) {
        std::printf("start-up to the first frame (without the 2 s title wait): %.3f s\n", startUp);
        for (const auto& [name, seconds] : steps) std::printf("  %-22s %6.3f s\n", name, seconds);
    }
    if (mode.start == BenchStart::stepsAndRenderer) {
        GLint samples = 0;
        glGetIntegerv(GL_SAMPLES, &samples);
        // The game opens full screen, so on a larger screen (an Xvfb started by
        // hand) the window takes the screen's size and no figure compares.
        int width = 0;
        int height = 0;
        glfwGetFramebufferSize(owner.window.handle, &width, &height);
        std::printf("renderer: %s, window samples: %d, window %d x %d\n",
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)), samples, width, height);
        if (width != windowWidth || height != windowHeight)
            std::printf("  the window is not %d x %d: run on a screen of that size (or without a display)\n",
                        windowWidth, windowHeight);
    }
    const int result = mode.run(run);
    removeCopiesAndClose(run.defaultData, run.realData);
    return result;
}
