#pragma once
// Runs the real game in a real window on a private Xvfb: a fresh copy of
// data/ as its working directory, its stdout captured, keys and mouse sent
// with xdotool, screenshots taken with ImageMagick's import.

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

constexpr const char* gameWindowTitle = "OpenGL 3.x Demo";

// Which level the working directory gets as maps/q3dm1.bsp.
enum class LevelChoice {
    fixture,  // a tiny floor with a start point, written by the test
    shipped,  // whatever data/maps holds
};

// One game process and everything captured from it.
struct GameRun {
    std::string workDir;
    pid_t pid = -1;
    int outputFd = -1;
    std::thread reader;
    std::mutex outputMutex;
    std::string output;
    bool exited = false;
    int exitCode = -1;  // 128 + signal when killed by a signal

    // A run that goes out of scope is stopped (see stopGame), so a test that
    // forgets to stop its game neither leaves it running nor aborts.
    ~GameRun();
};

// A fresh temporary directory holding a copy of data/ (and the fixture level
// when asked). Empty on failure.
std::string makeGameDirectory(LevelChoice level = LevelChoice::fixture);

// Writes the fixture level (a floor quad and one info_player_deathmatch) to
// `path`; `moreTextures` are named by the level after its floor's texture.
bool writeFixtureLevel(const std::string& path, const std::vector<std::string>& moreTextures = {});

// Starts the game in `workDir` on the shared Xvfb. False when it could not start.
bool startGame(GameRun& run, const std::string& workDir);

// Everything the game has printed so far.
std::string gameOutput(GameRun& run);

// Waits until the output contains `text`; false on timeout or when the game
// ended without printing it.
bool waitForOutput(GameRun& run, const std::string& text, double timeoutSeconds = 30.0);

// Waits for the game to end and returns its exit code; on timeout kills it and
// returns -1.
int waitForExit(GameRun& run, double timeoutSeconds = 30.0);

// Focuses the window and presses Escape until the game ends (presses during
// the start-up wait are lost, as the game reads no events then). Returns the
// exit code, or -1 after killing a game that did not end in time.
int endWithEscape(GameRun& run, double timeoutSeconds = 30.0);

// Kills the game if it still runs, reaps it, stops the reader and removes the
// working directory. Safe to call twice.
void stopGame(GameRun& run);

// Waits until a window with the game's title exists and gives it the input
// focus (there is no window manager to do that).
bool focusGameWindow(double timeoutSeconds = 30.0);

// Holds a key (xdotool key name, e.g. "Escape", "w", "F3") for `holdSeconds`.
void pressKey(const std::string& key, double holdSeconds = 0.1);

// Holds a mouse button (1 = left) for `holdSeconds`.
void clickMouse(int button = 1, double holdSeconds = 0.1);

// Moves the pointer by (dx, dy) pixels.
void moveMouseBy(int dx, int dy);

// Asks the game's window to close the way a window manager does
// (WM_DELETE_WINDOW). False when the window was not found.
bool closeGameWindow();

// A screen capture as 8-bit RGB rows, top row first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// Saves the whole screen as a PNG file.
bool takeScreenshot(const std::string& pngPath);

// Writes `picture` as a PNG (through ImageMagick) for a person to look at.
bool savePicture(const Picture& picture, const std::string& pngPath);

// Captures the whole screen into `picture`.
bool grabScreen(Picture& picture);

// The pixel at (x, y) as 0xRRGGBB; 0 outside the picture.
uint32_t pixelAt(const Picture& picture, int x, int y);

// Runs a shell command with DISPLAY pointing at the shared Xvfb; its exit status.
int runOnDisplay(const std::string& command);
