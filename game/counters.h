#pragma once
// The two HUD counters at the lower left. They read the game's records, so
// they live with the game and put their texts into message slots 4 and 5.

struct World;

// "%" + bombs lying + "/" + the limit, in slot 4.
void showBombCounter(const World& world);

// "&x" + enemies left, in slot 5.
void showEnemyCounter(const World& world);
