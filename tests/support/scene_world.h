#pragma once
// The game's start-up run inside a test process on the shared Xvfb: a fresh
// copy of data/ as the working directory, then the graphics, the console, the
// level, the world, the frustum, the buffers, the composition and the
// particles, in the game's own order (without the title picture and its wait).
// The test then sets records and options and calls renderScene itself.

#include <functional>
#include <optional>
#include <string>

#include "app/quendorax.h"
#include "support/window_harness.h"

// Starts everything once per process; `prepare` may change the fresh data
// folder first (for example put another level in place). False on any failure,
// with the reason on stderr; the start-up log is kept in sceneWorldLog().
bool startSceneWorld(const std::function<bool(const std::string& dataDir)>& prepare = nullptr);

// The default level in the data folder `dataDir` with `entities` added to
// its entity text (a stage table, say); false when it cannot be read or written.
bool withDefaultLevelEntities(const std::string& dataDir, const std::string& entities);

// The world the scene tests' start-up assembled, and the input memory it stored the cursor in.
World& sceneWorld();
InputMemory& sceneInput();
// The character models the start-up loaded.
CharacterModels& sceneModels();

// The scene world and its records under the names the rules give them, so
// that a case reads as the game's own code does.
inline World& world = sceneWorld();
inline InputMemory& input = sceneInput();
inline Player& player = sceneWorld().player;
inline Enemy (&enemies)[enemyTotal] = sceneWorld().enemies;
inline Bomb (&bombs)[bombSlotTotal] = sceneWorld().bombs;
inline GameState& game = sceneWorld().game;
// The figure's view the scene tests draw with when set (moved away, say);
// else the player's own.
inline std::optional<glm::mat4> figureViewOverride;
inline ModelBox& playerCollisionModel = sceneWorld().rules.playerBox;
inline Model (&enemyModels)[enemyTotal] = sceneModels().enemyModels;

// What start-up printed.
const std::string& sceneWorldLog();

// The fresh data folder the world was started in.
const std::string& sceneWorldDirectory();

// The owner start-up filled: the loaded level and its GPU records.
Quendorax& sceneOwner();

// The level's batches and buffers made anew from the loaded level (after a
// test changed the level's records), with the record's textures as they
// stand (a test may have put others in).
void remakeSceneLevelGpu();

// Every game record, option and camera back to the start of the level.
void resetSceneWorld();

// Renders `frames` frames and captures the screen.
bool renderAndGrab(Picture& picture, int frames = 2);

// Share (0..1) of the pixels for which `test` holds.
double pictureShare(const Picture& picture, const std::function<bool(uint32_t rgb)>& test);

// Share (0..1) of the picture covered by 32 x 32 blocks that are one flat
// colour for which `test` holds (every pixel within 6 of the block's first).
double flatBlockShare(const Picture& picture, const std::function<bool(uint32_t rgb)>& test);

// Share of pixels that differ by more than `tolerance` in any channel, inside
// the rectangle (x0, y0) .. (x1, y1) exclusive; the whole picture by default.
double differingShare(const Picture& a, const Picture& b, int tolerance, int x0 = 0, int y0 = 0, int x1 = -1,
                      int y1 = -1);

// The folder screenshots of the scene tests go to (created): $QX_SCREENSHOT_DIR
// or <build>/screenshots.
std::string sceneScreenshotDirectory();

// The channels of 0xRRGGBB.
inline int redOf(uint32_t rgb) { return int((rgb >> 16) & 0xFF); }
inline int greenOf(uint32_t rgb) { return int((rgb >> 8) & 0xFF); }
inline int blueOf(uint32_t rgb) { return int(rgb & 0xFF); }
