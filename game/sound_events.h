#pragma once
// The sounds one frame asks for, found by comparing the game records before
// and after the frame's update and input step. No audio library here: the
// audio layer plays what this yields.

#include <cstdint>

#include <glm/glm.hpp>

#include "game/game_state.h"
#include "game/movers.h"
#include "game/sound_effects.h"

// How many of a frame's mover events are heard; the rest are dropped. Each
// gives at most two sound events, and with the level intro and every bomb
// slot's before them they still fit in SoundEvents.
constexpr int heardMoverEventTotal = 16;

// What of the records the sounds depend on, taken once per frame.
struct SoundSnapshot {
    struct BombView {
        bool active = false;
        bool exploded = false;
        float laidAt = 0.0f;
        double timer = 0.0;
        glm::vec3 position = glm::vec3(0.0f);
    };
    struct EnemyView {
        bool killed = false;
        glm::vec3 position = glm::vec3(0.0f);
    };
    bool playerDead = false;
    double deathTime = 0.0;
    int32_t playerFrame = 0;
    BombView bombs[bombSlotTotal];
    EnemyView enemies[enemyTotal];
    int32_t enemyFrame = 0;
    bool enemiesWalk = true;  // movement on and no freeze
    int32_t itemIndex = 0;
    ItemKind itemKind = FreezeItem;  // the kind of the current table entry
    glm::vec3 itemPos = glm::vec3(0.0f);
    bool freezeActive = false;
    bool ramboActive = false;
    bool won = false;
    int32_t teleports = 0;  // teleporters the player has taken
    // The movers' last step: its latest events (at most heardMoverEventTotal)
    // with the kind of mover each came from, and the count of all events so far.
    struct MoverEventView {
        MoverEventKind kind = MoverEventKind::started;
        MoverKind moverKind = MoverKind::door;
        int32_t mover = -1;
        glm::vec3 position = glm::vec3(0.0f);
    };
    MoverEventView moverEvents[heardMoverEventTotal];
    int32_t moverEventCount = 0;
    uint64_t moverEventTotal = 0;
};

// What the frame loop and the input step know that the records do not show.
struct FrameSoundFacts {
    bool bombRefused = false;  // a press of the button laid no bomb
    bool introShown = false;   // the level intro appeared (start and restart)
};

// Where a sound sits: at the listener (the player's own sounds, music) or at a world point.
enum class SoundPlace { Listener, World };

// Play once, or start or stop the loop of a bomb slot or a mover.
enum class SoundAction { Play, StartLoop, StopLoop };

struct SoundEvent {
    SoundEffect effect = SoundEffect::BombLaid;
    SoundAction action = SoundAction::Play;
    SoundPlace place = SoundPlace::Listener;
    glm::vec3 position = glm::vec3(0.0f);
    int bombSlot = -1;  // for the fuse loop
    int mover = -1;     // for a mover's run loop
};

// A frame's events; there are never more than the records can cause at once.
struct SoundEvents {
    static constexpr int capacity = 48;
    SoundEvent items[capacity];
    int count = 0;
};

struct World;

// The world's records as they are now; `enemiesMove` is the movement switch.
SoundSnapshot takeSoundSnapshot(const World& world, bool enemiesMove);

// The events between two snapshots, in a fixed order.
SoundEvents soundEvents(const SoundSnapshot& before, const SoundSnapshot& after, const FrameSoundFacts& facts);

// The fuse loops that should be playing: one StartLoop per burning bomb (after the sound is switched on again).
SoundEvents burningFuses(const SoundSnapshot& now);
