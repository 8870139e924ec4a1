#pragma once
// The one item in the level and the effects it gives: a ring of five table
// entries, each a freeze of the enemies, one more bomb at once, or Rambo mode.

#include "game/game_tick.h"

struct World;

// One tick of the item's pulse, spin and colour, and its new model matrix.
void animateItem(World& world);

// Touching the item advances the table and gives the new entry's effect.
void checkItemPickUp(World& world, const GameTick& tick, GameEvents& events);

// Counts the Rambo effect down and ends it after 5 s.
void runRamboEffect(World& world, const GameTick& tick, GameEvents& events);

// Counts the freeze down and ends it after 5 s.
void runFreezeEffect(World& world, const GameTick& tick, GameEvents& events);
