#pragma once
// The part of start-up that turns the working directory's level into a world
// ready to draw; the game, the in-process scene tests and the frame benchmark
// all run it.

// Loads "q3dm1", assembles the world, stores the cursor, fixes the frustum
// and builds the level's and the models' buffers, in the game's order. False
// when the level did not load (the loader has printed why; the game ends with
// exit code 1, before any model is loaded).
bool loadLevelWorld();
