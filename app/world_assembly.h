#pragma once
struct Level;
struct World;

// Places the player, loads every model, creates enemies, item and bomb slots
// in `world`, for the level just loaded.
void assembleWorld(World& world, const Level& level);
