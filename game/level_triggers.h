#pragma once
// The level's jump pads, teleporters and hazards, read from its entity text
// and the bounds of its brush models: a `trigger_push` or `trigger_teleport`
// names its brush model ("model" "*N") and a target ("target"), and the
// target is the entity whose "targetname" matches (a `target_position` or an
// `info_notnull` for a pad, a `misc_teleporter_dest` for a teleporter); a
// `trigger_hurt` (a lava pit, the void below a map) names its model only.
// Everything is turned into the game's frame here. Nothing is trusted: a
// trigger whose model or target is missing or out of range, or whose
// numbers are not finite, is left out. No GL, no log.

#include <vector>

#include <glm/glm.hpp>

#include "assets/level.h"
#include "gfx/box.h"

// The gravity a map's engine pulls with, units per second squared; a jump
// pad's arc is worked out for it.
constexpr float mapGravity = 800.0f;

struct JumpPad {
    Box box;
    glm::vec3 launch{0.0f};  // the speed a touch gives, units per second, up positive
};

struct Teleporter {
    Box box;
    glm::vec3 destination{0.0f};  // the destination entity's origin
    float heading = 0.0f;         // the game's heading for its "angle"
};

struct LevelTriggers {
    std::vector<JumpPad> jumpPads;
    std::vector<Teleporter> teleporters;
    // Where the map hurts a player; the game takes the player back to the start there.
    std::vector<Box> hazards;
};

// The speed that carries a player from the middle of `padBox` to `target`:
// rising until it stands level with the target, over the horizontal line
// between them, under mapGravity. False when the target is not above the
// pad's middle (no arc reaches it that way).
bool jumpPadLaunch(const Box& padBox, const glm::vec3& target, glm::vec3& launch);

// Reads the triggers of a parsed level.
LevelTriggers readLevelTriggers(const Level& level);
