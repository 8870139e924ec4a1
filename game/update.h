#pragma once
// The game update: one step of bombs, enemies, items and effects, run by the
// frame loop at most once per frame and at most 100 times per second; and
// the rules that end or restart a game. All of them act on the world given,
// take the time from the tick and report what happened as events.

#include "game/game_tick.h"

struct World;

// Advances the game by one update; after the winning kill nothing else of it runs.
void updateGame(World& world, const GameTick& tick, GameEvents& events);

// The HUD counters as the records stand now: bombs lying, the limit, enemies left.
GameEvent countersOf(const World& world);

// Moves the enemy far out of the level and counts the kill; the fifth kill wins.
void killEnemy(World& world, GameEvents& events, int enemyIndex);

// Marks the player dead at the tick's time; the restart follows 2 s later.
void hitPlayer(World& world, const GameTick& tick, GameEvents& events, HitCause cause);

// Marks the game won; the frame loop shows the win picture and ends.
void winGame(World& world, GameEvents& events);

// Puts player, enemies and item back to their start values after a death.
void restartLevel(World& world, GameEvents& events);
