#include "app/world_assembly.h"

#include <iostream>
#include <string>

#include "game/camera.h"
#include "assets/level.h"
#include "assets/model.h"
#include "game/collision.h"
#include "game/game_state.h"
#include "game/start_places.h"

namespace {

// Every model is loaded on its own, even when another holder uses the same files.
Model loadBaseName(const std::string& baseName) { return loadModel(baseName + ".obj", baseName + ".mtl"); }

// The frame file of walk or turn frame n (1..5).
std::string frameBaseName(int n) { return "char1_f" + std::to_string(n); }

}  // namespace

// Runs once after the level load. The collision world is prepared first, from
// the level as loaded, so every later box query can use it.
void assembleWorld() {
    static const Level noLevel;
    const Level& level = currentLevel ? *currentLevel : noLevel;
    buildCollisionWorld(level);

    placePlayerAtStart();

    placeCameraAtStart();

    characterFrames[0] = loadBaseName("char1");
    for (int n = 1; n <= 5; ++n) characterFrames[n] = loadBaseName(frameBaseName(n));
    for (int slot = 6; slot <= 10; ++slot) characterFrames[slot] = loadBaseName(frameBaseName(slot - 5));

    playerCollisionModel = loadBaseName("char1");

    game.enemyCount = enemyTotal;
    player.animFrame = 0;
    for (int i = 0; i < enemyTotal; ++i) {
        enemyModels[i] = loadBaseName("char1");
        enemies[i].model = &enemyModels[i];
        enemies[i].skipChecks = false;
    }
    // An installed map brings places of its own for the enemies and the item.
    StartPlaces places = literalStartPlaces();
    readStartPlaces(level.entities, places);
    useStartPlaces(places);
    placeEnemiesAtStart();

    game.itemMatrix = itemPlacementMatrix(game.itemPos, startItemScale);

    game.bombSlots = bombSlotTotal;
    for (Bomb& bomb : bombs) bomb.active = false;

    // The world model's corners, turned from the file's frame into the game's.
    if (!level.models.empty()) {
        const BspModel& world = level.models[0];
        std::cout << "MINS: " << world.mins[0] << ", " << world.mins[2] << ", " << -world.mins[1] << std::endl;
        std::cout << "MAXS: " << world.maxs[0] << ", " << world.maxs[2] << ", " << -world.maxs[1] << std::endl;
        std::cout << std::endl;
    }
}
