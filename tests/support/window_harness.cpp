#include "support/window_harness.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

#include "support/spawn.h"
#include "support/xvfb.h"
#include "tools/lib/bsp_writer.h"

namespace fs = std::filesystem;

namespace {

// Every game directory is /tmp/<prefix>XXXXXX with the owner's pid in it.
const char* const gameDirectoryPrefix = "quendorax-game-";
const char* const ownerFileName = ".test-owner";

// Games still running, killed at exit so a failed or aborted test leaves none.
std::vector<pid_t> liveGames;
bool cleanupRegistered = false;

// Kills every game this process started and has not reaped yet.
void killLiveGames() {
    for (pid_t pid : liveGames) {
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    liveGames.clear();
}

// Forgets a game that has been reaped.
void forgetGame(pid_t pid) {
    liveGames.erase(std::remove(liveGames.begin(), liveGames.end(), pid), liveGames.end());
}

// Sleeps the test (not the game) for the given seconds.
void pause(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Quotes a string for the shell.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text) {
        if (c == '\'') result += "'\\''";
        else result += c;
    }
    return result + "'";
}

// Reads a command's whole stdout.
std::string commandOutput(const std::string& command) {
    std::string result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.append(buffer, got);
    pclose(pipe);
    return result;
}

// The X id of the game's window, 0 when there is none.
unsigned long findGameWindow() {
    if (!sharedXvfb()) return 0;
    std::string ids = commandOutput("xdotool search --name " +
                                    quoted(std::string("^") + "OpenGL 3\\.x Demo" + "$") +
                                    " 2>/dev/null");
    return std::strtoul(ids.c_str(), nullptr, 10);
}

// Collects the game's stdout until the pipe closes.
void readOutput(GameRun* run) {
    char buffer[4096];
    for (;;) {
        ssize_t got = read(run->outputFd, buffer, sizeof buffer);
        if (got <= 0) break;
        std::lock_guard<std::mutex> lock(run->outputMutex);
        run->output.append(buffer, static_cast<size_t>(got));
    }
}

// Turns a wait status into an exit code; 128 + signal for a killed game.
int exitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Reaps the game if it has ended; true once it has.
bool reapIfEnded(GameRun& run) {
    if (run.exited) return true;
    if (run.pid <= 0) return false;
    int status = 0;
    if (waitpid(run.pid, &status, WNOHANG) != run.pid) return false;
    run.exited = true;
    run.exitCode = exitCodeOf(status);
    forgetGame(run.pid);
    return true;
}

}  // namespace

// Floor of 2000 x 2000 units at height 0 with the start 40 units above it.
bool writeFixtureLevel(const std::string& path, const std::vector<std::string>& moreTextures) {
    BspFileRecords file;
    file.entities =
        "{\n\"classname\" \"worldspawn\"\n}\n"
        "{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"0 0 40\"\n\"angle\" \"90\"\n}\n";
    BspTexture floor;
    floor.name = "textures/fixture/floor";
    file.textures.push_back(floor);
    for (const std::string& name : moreTextures) {
        BspTexture more;
        more.name = name;
        file.textures.push_back(more);
    }
    const float corners[4][2] = {{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, 1000}};
    for (const auto& corner : corners) {
        BspVertex vertex{};
        vertex.position[0] = corner[0];
        vertex.position[1] = corner[1];
        vertex.position[2] = 0.0f;
        vertex.texCoord[0] = corner[0] / 128.0f;
        vertex.texCoord[1] = corner[1] / 128.0f;
        vertex.normal[2] = 1.0f;
        for (int32_t& channel : vertex.color) channel = 255;
        file.vertices.push_back(vertex);
    }
    file.meshVerts = {0, 1, 2, 0, 2, 3};
    BspFace face{};
    face.texture = 0;
    face.effect = -1;
    face.type = 1;
    face.firstVertex = 0;
    face.numVertices = 4;
    face.firstMeshVert = 0;
    face.numMeshVerts = 6;
    face.lightmap = -1;
    face.normal[2] = 1.0f;
    file.faces.push_back(face);
    BspModel world{};
    world.mins[0] = -1000;
    world.mins[1] = -1000;
    world.mins[2] = -16;
    world.maxs[0] = 1000;
    world.maxs[1] = 1000;
    world.maxs[2] = 16;
    world.firstFace = 0;
    world.numFaces = 1;
    file.models.push_back(world);
    return saveBytes(path, writeBsp(file));
}

namespace {

// Removes the game directories of test processes that died without cleaning
// up (a crash or a timeout kill); directories of living tests stay.
void sweepStaleGameDirectories() {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/tmp", error)) {
        if (entry.path().filename().string().rfind(gameDirectoryPrefix, 0) != 0) continue;
        std::ifstream ownerFile(entry.path() / ownerFileName);
        long owner = 0;
        if (!(ownerFile >> owner) || owner <= 0) continue;
        if (kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
    }
}

}  // namespace

// mkdtemp, then a recursive copy of data/, then the level the test asked for.
// The directory names its owning test process, so a later run can sweep it.
std::string makeGameDirectory(LevelChoice level) {
    sweepStaleGameDirectories();
    std::string pattern = std::string("/tmp/") + gameDirectoryPrefix + "XXXXXX";
    if (!mkdtemp(&pattern[0])) return std::string();
    std::string dir = pattern;
    std::ofstream(dir + "/" + ownerFileName) << getpid() << "\n";
    std::error_code error;
    fs::copy(fs::path(QX_SOURCE_DIR) / "data", dir,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error) {
        std::cerr << "copying data/ failed: " << error.message() << std::endl;
        fs::remove_all(dir, error);
        return std::string();
    }
    fs::create_directories(fs::path(dir) / "maps", error);
    if (level == LevelChoice::fixture && !writeFixtureLevel(dir + "/maps/q3dm1.bsp")) {
        fs::remove_all(dir, error);
        return std::string();
    }
    return dir;
}

// fork + exec in its own process group, stdout into a pipe, stderr into a file.
bool startGame(GameRun& run, const std::string& workDir) {
    if (!sharedXvfb()) return false;
    if (!cleanupRegistered) {
        cleanupRegistered = true;
        std::atexit(killLiveGames);
    }
    std::string binary = QX_BINARY_DIR "/quendorax";
    std::string errorFile = workDir + "/stderr.txt";
    int outputFd = -1;
    pid_t pid = spawnTiedChild(SIGKILL, outputFd, [&](int writeFd) {
        dup2(writeFd, STDOUT_FILENO);
        close(writeFd);
        int errorFd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errorFd >= 0) dup2(errorFd, STDERR_FILENO);
        int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0) dup2(devNull, STDIN_FILENO);
        if (chdir(workDir.c_str()) != 0) _exit(126);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    });
    if (pid < 0) return false;
    run.workDir = workDir;
    run.pid = pid;
    run.outputFd = outputFd;
    run.exited = false;
    run.exitCode = -1;
    liveGames.push_back(pid);
    run.reader = std::thread(readOutput, &run);
    return true;
}

// A copy, so the caller can search it while the reader goes on appending.
std::string gameOutput(GameRun& run) {
    std::lock_guard<std::mutex> lock(run.outputMutex);
    return run.output;
}

// Polls the captured output; a game that has ended gets one last look.
bool waitForOutput(GameRun& run, const std::string& text, double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        if (gameOutput(run).find(text) != std::string::npos) return true;
        if (reapIfEnded(run)) {
            if (run.reader.joinable()) run.reader.join();
            return gameOutput(run).find(text) != std::string::npos;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        pause(0.02);
    }
}

namespace {

// A point in time as the timeouts here compute it, in fractional seconds.
using Deadline = std::chrono::time_point<std::chrono::steady_clock, std::chrono::duration<double>>;

// Looks until the game has ended, calling `nudge` between looks; past the
// deadline says `failure` and kills it. The reader is joined once the game is
// gone, so the output is complete.
int awaitExit(GameRun& run, Deadline deadline, double timeoutSeconds, const char* failure,
              const std::function<void()>& nudge) {
    while (!reapIfEnded(run)) {
        if (run.pid <= 0) return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            std::cerr << failure << " within " << timeoutSeconds << " s" << std::endl;
            stopGame(run);
            return -1;
        }
        nudge();
    }
    if (run.reader.joinable()) run.reader.join();
    return run.exitCode;
}

}  // namespace

// Only waits; the game ends on its own.
int waitForExit(GameRun& run, double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    return awaitExit(run, deadline, timeoutSeconds, "the game did not end", [] { pause(0.02); });
}

// Keeps pressing, since only the frame loop looks at the key.
int endWithEscape(GameRun& run, double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    focusGameWindow(timeoutSeconds);
    return awaitExit(run, deadline, timeoutSeconds, "Escape did not end the game", [&run] {
        pressKey("Escape", 0.15);
        for (int i = 0; i < 10 && !reapIfEnded(run); ++i) pause(0.03);
    });
}

// The same cleanup as an explicit stopGame; a second call does nothing.
GameRun::~GameRun() { stopGame(*this); }

// SIGKILL to the whole group, reap, join, close, and remove the copy of data/.
void stopGame(GameRun& run) {
    if (run.pid > 0 && !run.exited) {
        kill(-run.pid, SIGKILL);
        kill(run.pid, SIGKILL);
        int status = 0;
        waitpid(run.pid, &status, 0);
        forgetGame(run.pid);
        run.exited = true;
    }
    if (run.reader.joinable()) run.reader.join();
    if (run.outputFd >= 0) {
        close(run.outputFd);
        run.outputFd = -1;
    }
    if (!run.workDir.empty() && !std::getenv("QX_KEEP_GAME_DIR")) {
        std::error_code error;
        fs::remove_all(run.workDir, error);
    }
    run.workDir.clear();
}

// Without a window manager nobody gives the new window the keyboard.
bool focusGameWindow(double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    unsigned long window = 0;
    while ((window = findGameWindow()) == 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pause(0.1);
    }
    return runOnDisplay("timeout 10 xdotool windowfocus --sync " + std::to_string(window)) == 0;
}

// Key down, held longer than a frame, key up.
void pressKey(const std::string& key, double holdSeconds) {
    runOnDisplay("xdotool keydown " + quoted(key));
    pause(holdSeconds);
    runOnDisplay("xdotool keyup " + quoted(key));
}

// Button down, held longer than a frame, button up.
void clickMouse(int button, double holdSeconds) {
    runOnDisplay("xdotool mousedown " + std::to_string(button));
    pause(holdSeconds);
    runOnDisplay("xdotool mouseup " + std::to_string(button));
}

// Relative pointer motion, as a mouse would make it.
void moveMouseBy(int dx, int dy) {
    runOnDisplay("xdotool mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy));
}

// The WM_DELETE_WINDOW client message a window manager sends for the close button.
bool closeGameWindow() {
    unsigned long window = findGameWindow();
    if (window == 0) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return sent != 0;
}

// ImageMagick's import grabs the root window of the shared Xvfb.
bool takeScreenshot(const std::string& pngPath) {
    return runOnDisplay("import -window root " + quoted(pngPath) + " 2>/dev/null") == 0;
}

// The capture comes as binary PPM (P6) on import's stdout.
bool grabScreen(Picture& picture) {
    picture = Picture{};
    if (!sharedXvfb()) return false;
    std::string data = commandOutput("import -window root -depth 8 ppm:- 2>/dev/null");
    size_t at = 0;
    // Reads the next header number, skipping blanks and comments.
    auto number = [&](int& value) {
        while (at < data.size()) {
            if (data[at] == '#') {
                while (at < data.size() && data[at] != '\n') ++at;
            } else if (std::isspace(static_cast<unsigned char>(data[at]))) {
                ++at;
            } else {
                break;
            }
        }
        size_t start = at;
        while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at]))) ++at;
        if (start == at) return false;
        value = std::atoi(data.substr(start, at - start).c_str());
        return true;
    };
    if (data.compare(0, 2, "P6") != 0) return false;
    at = 2;
    int width = 0, height = 0, maxValue = 0;
    if (!number(width) || !number(height) || !number(maxValue) || maxValue != 255) return false;
    ++at;  // the single blank after the header
    size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    if (width <= 0 || height <= 0 || data.size() < at + bytes) return false;
    picture.width = width;
    picture.height = height;
    picture.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(at + bytes));
    return true;
}

// 0xRRGGBB of one pixel, rows counted from the top.
uint32_t pixelAt(const Picture& picture, int x, int y) {
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return 0;
    size_t at = (static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)) * 3;
    return (uint32_t(picture.rgb[at]) << 16) | (uint32_t(picture.rgb[at + 1]) << 8) |
           uint32_t(picture.rgb[at + 2]);
}

// sharedXvfb has put DISPLAY into this process's environment.
int runOnDisplay(const std::string& command) {
    if (!sharedXvfb()) return -1;
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
