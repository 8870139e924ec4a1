#pragma once
// Everything the game's rules run on, in one record: the game's own state
// (the player, the enemies, the bomb slots, the item and effects) and the
// level's rules (game/level_rules.h). The rules take it as a parameter, so a
// tool or a test can run them on a world of its own; the running game has
// one, held by its owner in app/. It holds no pointers, so a copy is a world
// of its own.

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "game/game_state.h"
#include "game/level_rules.h"
#include "game/movers.h"
#include "game/start_places.h"

struct World {
    Player player;
    Enemy enemies[enemyTotal] = {
        {0, enemyStarts[0].x, enemyStarts[0].y, enemyStarts[0].z, enemyStarts[0].heading, false, 0, false},
        {1, enemyStarts[1].x, enemyStarts[1].y, enemyStarts[1].z, enemyStarts[1].heading, false, 0, false},
        {2, enemyStarts[2].x, enemyStarts[2].y, enemyStarts[2].z, enemyStarts[2].heading, false, 0, false},
        {3, enemyStarts[3].x, enemyStarts[3].y, enemyStarts[3].z, enemyStarts[3].heading, false, 0, false},
        {4, enemyStarts[4].x, enemyStarts[4].y, enemyStarts[4].z, enemyStarts[4].heading, false, 0, false},
    };
    Bomb bombs[bombSlotTotal];
    GameState game;

    // Set by the fifth kill: the update stops at once and the frame loop shows the win.
    bool gameWon = false;

    // What the level sets: collision, triggers, start places, the boxes.
    LevelRules rules;

    // The level's doors, buttons, lifts and other moving pieces, where they are now.
    Movers movers;
};
