#include "app/level_world.h"

#include "app/input.h"
#include "app/world_assembly.h"
#include "assets/level.h"
#include "culling/frustum.h"
#include "render/buffers.h"

// The buffers are built only for a level that loaded.
bool loadLevelWorld() {
    currentLevel = new Level(loadLevel("q3dm1"));
    if (currentLevel->failed) return false;
    assembleWorld();
    rememberCursorPosition();
    updateFrustum();
    buildLevelArrays();
    buildModelBuffers();
    return true;
}
