#pragma once
// The records of one game: the player, the five enemies, the bomb slots, the
// item table with the one item shown at a time, the timed effects and the
// update's counters. Plain records, held together by a World (game/world.h);
// the game update, the player's moves and world assembly change them, the
// renderer and the HUD read them.
// Positions are in the game's frame: y up, the ground is the x-z plane.

#include <cstdint>

#include <glm/glm.hpp>

#include "assets/model.h"

constexpr int enemyTotal = 5;
constexpr int bombSlotTotal = 5;
constexpr int itemTotal = 5;

// The slots of the character's frames (CharacterModels::characterFrames): the standing
// pose, the walk's five poses, then the same five again for the turn cycle.
// The enemies step through the standing pose and the walk's.
enum CharacterFrame : int32_t {
    standingFrame = 0,
    firstWalkFrame = 1,
    // The walk's poses that put a foot down (the stride's widest points).
    firstFootDownFrame = 2,
    secondFootDownFrame = 4,
    lastWalkFrame = 5,
    firstTurnFrame = 6,
    lastTurnFrame = 10,
};
constexpr int walkPoseCount = lastWalkFrame - firstWalkFrame + 1;
constexpr int characterFrameTotal = lastTurnFrame + 1;

// What the player did in the last input step; the update picks the figure's frames from it.
enum MovementState : int32_t {
    Standing = 0,
    Forward = 1,
    Backward = 2,
    Turning = 5,       // keys A and D, or the mouse moved to the left
    TurningRight = 6,  // the mouse moved to the right
};

// The values the figure's walk cycle follows: forward and backward alike.
constexpr bool isWalking(int32_t movement) { return movement == Forward || movement == Backward; }

// The values the figure's turn cycle follows: every one from 3 to TurningRight
// alike, so a value between the walks and the turns counts as a turn too.
constexpr int32_t firstTurningValue = Backward + 1;
constexpr bool isTurning(int32_t movement) { return movement >= firstTurningValue && movement <= TurningRight; }

struct Player {
    float x = 0.0f;
    float y = 0.0f;  // eye height: its height above the floor stays as at the start
    float z = 0.0f;
    float heading = 90.0f;  // degrees; heading h looks along (sin h, 0, -cos h)
    float pitch = 0.0f;     // degrees
    MovementState movement = Standing;
    int32_t animFrame = standingFrame;  // the CharacterFrame slot drawn for the figure
    bool dead = false;
    double deathTime = 0.0;
    // Off the floor: falling, or flying from a jump pad. Walking waits for the landing.
    bool airborne = false;
    float fallSpeed = 0.0f;  // units per second, up positive
    float flightX = 0.0f;    // a jump pad's speed across, units per second
    float flightZ = 0.0f;
    int32_t teleports = 0;  // teleporters taken, counted for their sound
    // On an installed map: the jump key was held at the last move, so
    // holding it jumps once, not again at every landing.
    bool jumpHeld = false;
};

struct Enemy {
    // The enemy's own model, by index into the character models and the level
    // rules' enemy boxes (its collision box); -1 for none: no box, nothing drawn.
    int32_t model = -1;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float heading = 0.0f;
    bool skipChecks = false;  // walking without looking ahead after a turn
    int32_t skipCount = 0;
    // Killed since the last (re)start. A killed enemy is moved far below the
    // level but keeps walking, and walking back it would reach the level again
    // after a few minutes; this mark keeps it out of contact, blasts and the
    // kill count until the level restarts.
    bool killed = false;
};

struct Bomb {
    bool active = false;
    int32_t x = 0;  // whole units, truncated toward zero when laid
    int32_t y = 0;
    int32_t z = 0;
    double timer = 0.0;  // the fuse, or the blast once exploded
    bool exploded = false;
    float laidAt = 0.0f;
};

enum ItemKind : int32_t {
    FreezeItem = 1,
    BombItem = 2,
    RamboItem = 3,
};

struct Item {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    ItemKind kind = FreezeItem;
};

// Where an enemy starts, at the first placement and after every restart.
struct EnemyStart {
    float x, y, z, heading;
};

constexpr EnemyStart enemyStarts[enemyTotal] = {
    {216.0f, 48.0f, -700.0f, 0.0f},
    {667.0f, 48.0f, -1500.0f, 0.0f},
    {369.0f, 48.0f, -2200.0f, 60.0f},
    {1097.0f, 48.0f, -811.0f, 180.0f},
    {960.0f, 48.0f, -2200.0f, 180.0f},
};

constexpr Item startItems[itemTotal] = {
    {600.0f, 64.0f, -1600.0f, FreezeItem},
    {1000.0f, 64.0f, -1600.0f, BombItem},
    {600.0f, 64.0f, -1600.0f, RamboItem},
    {1000.0f, 64.0f, -1600.0f, BombItem},
    {600.0f, 64.0f, -1600.0f, FreezeItem},
};

constexpr float startItemScale = 10.0f;
inline const glm::vec3 startItemPos(600.0f, 64.0f, -1600.0f);

// Where and how the item is drawn: renewed at each item tick, so a change
// between two ticks shows at the next one.
struct ItemPose {
    glm::vec3 position = startItemPos;
    float scale = startItemScale;
    float spin = 0.0f;  // degrees about the vertical
};

struct GameState {
    Item items[itemTotal] = {startItems[0], startItems[1], startItems[2], startItems[3], startItems[4]};
    int32_t itemIndex = 0;
    glm::vec3 itemPos = startItemPos;  // (0, 0, 0) while an effect it gave runs
    // While an effect it gave runs the item is away: neither drawn nor
    // touched. Its position alone cannot say so, since the origin may lie in
    // open space on another level.
    bool itemHidden = false;
    float itemScale = startItemScale;
    bool itemGrowing = true;
    float itemSpin = 0.0f;   // degrees
    float itemPhase = 0.0f;  // colour phase, 0 up to 2
    glm::vec4 itemColour = glm::vec4(0.0f);
    ItemPose itemShown;
    bool freezeActive = false;
    double freezeStart = 0.0;
    bool ramboActive = false;
    double ramboStart = 0.0;
    int32_t enemyCount = enemyTotal;
    int32_t kills = 0;
    int32_t bombSlots = bombSlotTotal;
    int32_t bombLimit = 1;
    double lastTick = 0.0;
    int32_t enemyFrame = 0;  // animation frame shared by all enemies, 0..5
};

// The player's eye point for a level start given in the level file's frame.
glm::vec3 playerStartPosition(const int32_t levelStart[3]);

struct Level;
struct World;

// The world's level: its collision triangles and its start point, taken
// from `level`, which the world does not keep.
void useLevel(World& world, const Level& level);

// The player's position at the world's level start; nothing else changes.
void placePlayerAtStart(World& world);

// Enemies back to their start places and headings, alive again; skipChecks stays as it is.
void placeEnemiesAtStart(World& world);

// Every record back to its start value (models and model pointers stay); for tests and tools.
void resetGameRecords(World& world);
