#pragma once
// The one owner of everything a running game holds. The entry point makes one
// and hands its parts down as parameters; no library below app/ reaches for
// state of its own, so every reader can follow a frame by its arguments.

#include "app/game_reports.h"
#include "app/input_rules.h"
#include "audio/game_sound.h"
#include "assets/loaded_level.h"
#include "game/character_models.h"
#include "game/world.h"
#include "gfx/window.h"
#include "render/buffers.h"
#include "render/level_gpu.h"
#include "render/renderer.h"
#include "render/scene.h"

struct Quendorax {
    // The game's side: the world the rules run on, the character models
    // world assembly loads (the renderer draws them; the rules keep only
    // their boxes), the clock reading its update intervals are measured
    // from, what the frame loop keeps of the rules' reports, and the input
    // memory.
    World world;
    CharacterModels characterModels;
    TickClock tickClock;
    FrameReports reports;
    InputMemory input;

    // The drawing side: the window with its context, opened by the start-up
    // table and closed last at shutdown; the renderer, made by the start-up
    // table and destroyed at shutdown; the loaded level and its GPU records,
    // which loadLevelWorld (app/level_world.h) makes and releaseLevelWorld
    // releases, inside the renderer's making and destroying (the level's
    // records outlive the GPU records made of them).
    GameWindow window;
    Renderer renderer;
    LoadedLevel level;
    LevelGpu levelGpu;
    CharacterBuffers characters;

    // The sound system: started by the start-up table's last step, stopped
    // at shutdown and after the win.
    GameSound sound;

    // How many steps of the start-up table (app/start_up.h) ran: the
    // shutdown walk undoes those.
    int startedSteps = 0;
};

// One frame of the owner's world and level, seen from the player's pose.
inline void renderFrame(Quendorax& q) {
    renderScene(q.renderer, cameraOf(q.world), q.world, q.characterModels, q.level, q.levelGpu, q.characters);
}
