#pragma once
// The part of the game's start-up that turns the working directory's level
// into a world ready to draw, shared by the in-process scene tests and the
// frame benchmark.

// Loads "q3dm1" from the working directory, assembles the world, fixes the
// cursor and the frustum and builds the level's and the models' buffers, in
// the game's own order. False when the level did not load.
bool loadLevelWorld();
