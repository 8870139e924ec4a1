#pragma once
// The one item in the level and the effects it gives: a ring of five table
// entries, each a freeze of the enemies, one more bomb at once, or Rambo mode.

// One tick of the item's pulse, spin and colour, and its new model matrix.
void animateItem();

// Touching the item advances the table and gives the new entry's effect.
void checkItemPickUp();

// Counts the Rambo effect down and ends it after 5 s; `now` is the update's clock.
void runRamboEffect(double now);

// Counts the freeze down and ends it after 5 s; `now` is the update's clock.
void runFreezeEffect(double now);
