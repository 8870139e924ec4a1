#pragma once
struct CharacterModels;
struct Level;
struct World;

// Places the player, loads every model into `models`, creates enemies, item
// and bomb slots in `world`, for the level just loaded; the boxes the rules
// collide with are copied from the models into the world's rules.
void assembleWorld(World& world, CharacterModels& models, const Level& level);
