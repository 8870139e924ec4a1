#pragma once
// The character models world assembly loads: the figure's animation frames,
// the player's collision model and one model per enemy. The game's owner
// holds them; the renderer draws from them, and the rules take only the
// boxes world assembly copies into their LevelRules.

#include "assets/model.h"
#include "game/game_state.h"

struct CharacterModels {
    // The character's animation frames: 0 standing, 1..5 walking, 6..10 turning.
    Model characterFrames[characterFrameTotal];
    // Only its box is used: the player's collision box.
    Model playerCollisionModel;
    // The enemies' models, one of their own each; Enemy::model names one by index.
    Model enemyModels[enemyTotal];
};
