#pragma once
// The one item in the level and the effects it gives: a ring of five table
// entries, each a freeze of the enemies, one more bomb at once, or Rambo mode.

struct World;

// One tick of the item's pulse, spin and colour, and its new model matrix.
void animateItem(World& world);

// Touching the item advances the table and gives the new entry's effect.
void checkItemPickUp(World& world);

// Counts the Rambo effect down and ends it after 5 s; `now` is the update's clock.
void runRamboEffect(World& world, double now);

// Counts the freeze down and ends it after 5 s; `now` is the update's clock.
void runFreezeEffect(World& world, double now);
