#pragma once
// The two HUD counters at the lower left. They read the game's records, so
// they live with the game; hud/message_styles.h places them.

struct World;

// "%" + bombs lying + "/" + the limit, in slot 4.
void showBombCounter(const World& world);

// "&x" + enemies left, in slot 5.
void showEnemyCounter(const World& world);
