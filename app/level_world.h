#pragma once
// The part of start-up that turns the working directory's level into a world
// ready to draw; the game, the in-process scene tests and the frame benchmark
// all run it.

#include "app/quendorax.h"

// Loads "q3dm1" into the owner, assembles the world, stores the cursor, fixes
// the frustum and makes the level's GPU record and the characters' buffers,
// in the game's order. False when the level did not load (the loader has
// printed why; the game ends with exit code 1, before any model is loaded).
bool loadLevelWorld(Quendorax& q);

// Releases what loadLevelWorld made: the level's GPU record (its pictures'
// textures first, as shutdown always has, then its lightmaps, sky and stage
// textures and its buffers), the level's records and the characters'
// buffers. Another loadLevelWorld may follow.
void releaseLevelWorld(Quendorax& q);
