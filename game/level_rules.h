#pragma once
// What the level sets for the rules, apart from the game's own state: the
// triangles the game collides with, the jump pads and teleporters, the start
// places in use, the level's start point, the eye's height above the floor
// and the boxes the characters collide with. World assembly fills it once per
// level (the restart only puts the literal places back); the rules read it
// through their World.

#include <cstdint>

#include "game/collision.h"
#include "game/game_state.h"
#include "game/level_triggers.h"
#include "game/start_places.h"

// How the player moves: the default level's walk with the eye as the body,
// or, on an installed map, its own engine's movement with the body where the
// figure stands and the camera behind it.
enum class PlayerMovement : int32_t { eyeWalk, mapMovement };

struct LevelRules {
    PlayerMovement movement = PlayerMovement::eyeWalk;
    // The heading the player starts with and is put back with: the map's
    // spawn's on an installed map.
    float startHeading = 90.0f;

    // The places in use, read by placeEnemiesAtStart and the restart.
    StartPlaces activeStartPlaces = literalStartPlaces();

    // The level's triangles the game collides with; built right after the level load.
    CollisionWorld collisionWorld;
    // The level's jump pads and teleporters; built with the collision world.
    LevelTriggers triggers;
    // The floor rules (game/player_floor.h): the eye's height above the
    // floor at the start, 0 on a level walked at one height.
    float eyeAboveFloor = 0.0f;
    // The level's start point in the file's frame (z up); the restart places the player there.
    int32_t levelStart[3] = {0, 0, 0};

    // The player's collision box, from the player's collision model.
    ModelBox playerBox;
    // The enemies' collision boxes, one per model an enemy names (Enemy::model).
    ModelBox enemyBoxes[enemyTotal];
};

// The box of enemy model `model`: none (all zero) for an index out of range.
inline const ModelBox& enemyBoxOf(const LevelRules& rules, int32_t model) {
    static const ModelBox noBox{};
    return model >= 0 && model < enemyTotal ? rules.enemyBoxes[model] : noBox;
}
