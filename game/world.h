#pragma once
// Everything the game's rules run on, in one record: the player, the
// enemies, the bomb slots, the item and effects, the start places, the
// collision world, the camera and the models world assembly loads. The rules
// take it as a parameter, so a tool or a test can run them on a world of its
// own; the running game has one, held by its owner in app/.
//
// The enemies point at enemyModels of the same world, so a world is set up
// where it stays: copying one copies those pointers with it.

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "assets/model.h"
#include "game/collision.h"
#include "game/game_state.h"
#include "game/level_triggers.h"
#include "game/start_places.h"

struct World {
    Player player;
    Enemy enemies[enemyTotal] = {
        {nullptr, enemyStarts[0].x, enemyStarts[0].y, enemyStarts[0].z, enemyStarts[0].heading, false, 0, false},
        {nullptr, enemyStarts[1].x, enemyStarts[1].y, enemyStarts[1].z, enemyStarts[1].heading, false, 0, false},
        {nullptr, enemyStarts[2].x, enemyStarts[2].y, enemyStarts[2].z, enemyStarts[2].heading, false, 0, false},
        {nullptr, enemyStarts[3].x, enemyStarts[3].y, enemyStarts[3].z, enemyStarts[3].heading, false, 0, false},
        {nullptr, enemyStarts[4].x, enemyStarts[4].y, enemyStarts[4].z, enemyStarts[4].heading, false, 0, false},
    };
    Bomb bombs[bombSlotTotal];
    GameState game;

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

    // Set by the fifth kill: the update stops at once and the frame loop shows the win.
    bool gameWon = false;

    // The character's animation frames: 0 standing, 1..5 walking, 6..10 turning.
    Model characterFrames[characterFrameTotal];
    // Only its box is used: the player's collision box.
    Model playerCollisionModel;
    // The models the enemies point at, one of their own each.
    Model enemyModels[enemyTotal];
};
