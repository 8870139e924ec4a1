#include "app/level_world.h"

#include "app/input.h"
#include "app/world_assembly.h"
#include "assets/level.h"
#include "culling/frustum.h"
#include "game/camera.h"
#include "game/world.h"

// The buffers are built only for a level that loaded.
bool loadLevelWorld(Quendorax& q) {
    q.level = loadLevel("q3dm1");
    if (q.level.level.failed) return false;
    assembleWorld(q.world, q.characterModels, q.level.level);
    rememberCursorPosition(q.window.handle, q.input);
    updateFrustum(q.renderer.frustum, playerViewOf(q.world).view, projectionOf(q.level.look));
    q.levelGpu = makeLevelGpu(q.level);
    q.characters = makeCharacterBuffers(q.characterModels.characterFrames);
    return true;
}

// The GPU record before the level it was made of: the level's textures, then
// its buffers, then its CPU records.
void releaseLevelWorld(Quendorax& q) {
    releaseLevelGpu(q.levelGpu);
    unloadLevel(q.level);
    releaseCharacterBuffers(q.characters);
}
