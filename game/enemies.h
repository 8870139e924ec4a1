#pragma once
// The enemies' walk: straight ahead 3 units per update, a turn of 180
// degrees when the box one step ahead touches the level, then five updates
// without looking.

// One walking step for every enemy, killed ones included.
void walkEnemies();
