#include "app/world_assembly.h"

#include <iostream>
#include <string>

#include "game/camera.h"
#include "game/character_models.h"
#include "assets/level.h"
#include "assets/frame_turn.h"
#include "assets/model.h"
#include "game/collision.h"
#include "game/game_state.h"
#include "game/player_floor.h"
#include "game/start_places.h"
#include "game/world.h"

namespace {

// Every model is loaded on its own, even when another holder uses the same files.
Model loadBaseName(const std::string& baseName) { return loadModel(baseName + ".obj", baseName + ".mtl"); }

// The frame file of the walk's or the turn's pose n, from 1.
std::string frameBaseName(int n) { return "char1_f" + std::to_string(n); }

}  // namespace

// Runs once after the level load. The collision world is prepared first, from
// the level as loaded, so every later box query can use it.
void assembleWorld(World& world, CharacterModels& models, const Level& level) {
    useLevel(world, level);

    placePlayerAtStart(world);

    Model* characterFrames = models.characterFrames;
    characterFrames[standingFrame] = loadBaseName("char1");
    // The turn cycle shows the walk's poses again, each loaded once more.
    for (int slot = firstWalkFrame; slot <= lastWalkFrame; ++slot)
        characterFrames[slot] = loadBaseName(frameBaseName(slot - firstWalkFrame + 1));
    for (int slot = firstTurnFrame; slot <= lastTurnFrame; ++slot)
        characterFrames[slot] = loadBaseName(frameBaseName(slot - firstTurnFrame + 1));

    models.playerCollisionModel = loadBaseName("char1");
    world.rules.playerBox = boxOf(models.playerCollisionModel);
    // The floor under the start sets the eye's height above every floor.
    measureStartFloor(world);

    GameState& game = world.game;
    game.enemyCount = enemyTotal;
    world.player.animFrame = standingFrame;
    for (int i = 0; i < enemyTotal; ++i) {
        models.enemyModels[i] = loadBaseName("char1");
        world.rules.enemyBoxes[i] = boxOf(models.enemyModels[i]);
        world.enemies[i].model = i;
        world.enemies[i].skipChecks = false;
    }
    // An installed map brings places of its own for the enemies and the item.
    // It also moves its player as the map's engine does, from its spawn's heading.
    StartPlaces places = literalStartPlaces();
    world.rules.movement = PlayerMovement::eyeWalk;
    world.rules.startHeading = 90.0f;
    if (readStartPlaces(level.entities, places)) {
        world.rules.movement = PlayerMovement::mapMovement;
        float heading = 90.0f;
        if (readStartHeading(level.entities, heading)) world.rules.startHeading = heading;
        world.player.heading = world.rules.startHeading;
    }
    useStartPlaces(world, places);
    placeEnemiesAtStart(world);

    game.itemShown = ItemPose{game.itemPos, startItemScale, 0.0f};

    game.bombSlots = bombSlotTotal;
    for (Bomb& bomb : world.bombs) bomb.active = false;

    // The world model's corners, turned from the file's frame into the game's.
    if (!level.models.empty()) {
        const glm::vec3 mins = gamePointOf(level.models[0].mins), maxs = gamePointOf(level.models[0].maxs);
        std::cout << "MINS: " << mins.x << ", " << mins.y << ", " << mins.z << std::endl;
        std::cout << "MAXS: " << maxs.x << ", " << maxs.y << ", " << maxs.z << std::endl;
        std::cout << std::endl;
    }
}
