// Placeholder until the game update lands.
#include "game/update.h"
void updateGame() {}
