#pragma once
// What the rules are given and what they give back. The caller reads the
// clock and the switches once and hands them in as a GameTick; the rules
// report what happened as GameEvents, in the order it happened, and leave it
// to the layer above to show, print or play. So the same inputs give the same
// world and the same events, in a test as in the game.

#include <cstdint>

#include "game/game_state.h"

// One game update's inputs.
struct GameTick {
    double now = 0.0;       // the clock reading of this update
    double interval = 0.0;  // seconds since the previous update: the bomb fuses' step
    bool enemiesMove = true;
};

// The clock reading of the previous update, from which the next interval is
// measured; its owner starts it when the graphics are ready.
struct TickClock {
    double last = 0.0;
};

// The tick for an update at `now`; the next interval starts there.
GameTick nextTick(TickClock& clock, double now, bool enemiesMove);

enum class GameEventKind : int32_t {
    CountersDue,      // the item tick: bombs lying `a` of the limit `b`, enemies left `c`
    EyeMoved,         // a fall, a flight or a teleporter moved the eye
    BackToStart,      // a hazard (`a` 1) or a fall out of the level (`a` 0) put the player back at the start
    ItemPickedUp,     // the item gave `item`; after a bomb item the limit is `a`
    EffectCountdown,  // a running effect's countdown shows the digit `a`
    EffectEnded,      // the effect of kind `item` ran out
    LevelRestarted,   // player, enemies and item are back at the start
    EnemyKilled,      // enemy `a` died; `b` is 1 when it was the winning kill
    PlayerHit,        // the player died of `cause`
    GameWon,          // the fifth kill
};

// Why the player died; each cause has its own lines.
enum class HitCause : int32_t { Enemy, Bomb };

struct GameEvent {
    GameEventKind kind = GameEventKind::CountersDue;
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    ItemKind item = FreezeItem;
    HitCause cause = HitCause::Enemy;
};

// An update's events; more than the records can cause in one update never come.
struct GameEvents {
    static constexpr int capacity = 64;
    GameEvent items[capacity];
    int count = 0;
};

// Appends, dropping what does not fit.
void addEvent(GameEvents& events, const GameEvent& event);
