#pragma once
// Where a sound is heard from: positions turned into the listener's space
// (the player's eye, oriented like the camera) and the fall-off of loudness
// with distance, fitted to the level's scale.

#include <glm/glm.hpp>

#include "game/game_state.h"
#include "game/sound_effects.h"

// How far a sound carries: full loudness up to `fullUntil` world units, then
// falling off like 1/distance and faded to silence at `silentBeyond`.
struct SoundReach {
    float fullUntil;
    float silentBeyond;
};

// The reach of an effect heard in the world (the blast across the level, enemy steps only nearby).
SoundReach soundReach(SoundEffect effect);

// Loudness factor 0..1 at `distance` world units.
float distanceGain(const SoundReach& reach, float distance);

// World to listener space: x to the listener's right, y up, -z straight ahead,
// in world units, from the player's eye, heading and pitch (the camera's transform).
glm::mat4 listenerMatrix(const Player& eye);

// A world point in listener space.
glm::vec3 listenerSpace(const glm::mat4& listener, const glm::vec3& world);
