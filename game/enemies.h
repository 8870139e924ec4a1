#pragma once
// The enemies' walk: straight ahead 3 units per update, a turn of 180
// degrees when the box one step ahead touches the level, then five updates
// without looking.

struct World;

// One walking step for every enemy of the world, killed ones included; they
// move only when `enemyMovement` (the option) is on.
void walkEnemies(World& world, bool enemyMovement);
