#pragma once
// The level's brush entities put in place: doors, buttons, lifts,
// platforms and static pieces are brush models of their own (the models
// lump's entries after the world's, named by an entity's "model" "*N"),
// whose faces follow the world's in the faces lump. This step, run after
// the loader has printed its log, widens the level's face range over them,
// so they are drawn and collided with like the world, each at its resting
// place: as built, except a lift (`func_plat`), which rests lowered by its
// height. The faces of every other brush model (triggers, and a model no
// entity names), and a face whose ranges lie outside the level's tables,
// are made undrawn. Nothing moves yet. No GL, no log.

#include "assets/entities.h"
#include "assets/level.h"

struct BrushEntityCount {
    int drawn = 0;    // brush models drawn and solid
    int lowered = 0;  // of them, lifts lowered to rest
    int left = 0;     // brush models left out (triggers and the like)
};

// Does nothing to a level without brush models, a failed level, or one
// whose brush models' faces do not follow the world's in one run.
BrushEntityCount placeBrushEntities(Level& level);

// What placeBrushEntities would count, the level left as it is.
BrushEntityCount countBrushEntities(const Level& level);

// How far a lift (`func_plat`) rests below where it was built: its "height",
// or its own height less its "lip" (8 by default); 0 when that is not a
// positive number below 65536.
float liftDrop(const LevelEntity& entity, const BspModel& model);
