#pragma once
struct World;

// Places the player, loads every model, creates enemies, item and bomb slots
// in `world`, for the loaded level.
void assembleWorld(World& world);
