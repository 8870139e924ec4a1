#pragma once
// The one owner of everything a running game holds. The entry point makes one
// and hands its parts down as parameters; no library below app/ reaches for
// state of its own, so every reader can follow a frame by its arguments.

#include "app/input_rules.h"
#include "assets/level_visibility.h"
#include "game/world.h"
#include "render/buffers.h"
#include "render/scene.h"

struct Quendorax {
    // The game's side: the world the rules run on, and the input memory.
    World world;
    InputMemory input;

    // The drawing side: the loaded level, its GPU records and the renderer.
    // loadLevelWorld (app/level_world.h) makes the three, releaseLevelWorld
    // releases them; the level's records outlive the GPU records made of them.
    LoadedLevel level;
    LevelGpu levelGpu;
    CharacterBuffers characters;
};

// One frame of the owner's world and level.
inline void renderFrame(Quendorax& q) { renderScene(q.world, q.level, q.levelGpu, q.characters); }
