#pragma once
// The player on the level's floors: standing on the floor underfoot,
// stepping up stairs and following ramps a player can walk, falling off
// ledges under the map engine's gravity, and carried by jump pads and
// teleporters. The eye keeps the height above the floor it had at the
// start; a level with no floor under its start is walked at one height, as
// the game always walked.
//
// The walk's own checks (the flat box ahead and the step's path, in
// game/collision.h) still decide what a wall is; these rules add the floor.

#include <glm/glm.hpp>

#include "game/collision.h"

struct World;

// The highest stair a step walks up, and the lowest a walk follows down.
constexpr float stairHeight = 18.0f;
// The up part of the steepest floor a player walks up: about 45 degrees.
constexpr float walkableFlatness = 0.7f;
// How far below the start's eye its floor is looked for.
constexpr float startFloorReach = 160.0f;
// A player that falls this far below the level's lowest point is put back
// at the start; on an installed map, one that falls below it at all.
constexpr float fallLimit = 1024.0f;

// The player's eye height above the floor under `eye` (the game's frame),
// within startFloorReach below the flat box; 0 when nothing lies there.
float eyeHeightAboveFloor(const CollisionWorld& collision, const ModelBox& playerBox, const glm::vec3& eye);

// Takes the eye height at the world's start into the world's rules; after
// the player's collision model is set.
void measureStartFloor(World& world);

// Where a step of the player's footprint to (x, z) stands.
struct FloorStep {
    bool allowed = true;    // false: a rise higher than a stair, a slope too steep, or no headroom
    bool grounded = false;  // false: nothing within a stair below, the player falls from there
    float eyeY = 0.0f;      // the eye there
};

// The step's floor by the rules; for a world without floor rules, allowed
// at the same height.
FloorStep floorStepTo(const World& world, float x, float z);

// What playerBlocked asks (the flat box moved 19 times (stepSin, -stepCos)
// ahead hits the level), with the box carried over the floor the player
// would walk on to get there: a stair or ramp ahead rises with it, a wall
// stops it as before.
bool playerBlockedAlongFloor(const World& world, float stepCos, float stepSin);

// Moves the player to (x, z) with the step's floor.
void takeFloorStep(World& world, float x, float z, const FloorStep& step);

// True when the player's body (the footprint from the feet to the eye)
// touches a hazard of the level.
bool playerInHazard(const World& world);

// What one update did with the player besides walking.
struct PlayerCarry {
    bool moved = false;        // the eye moved or turned (fall, flight, landing, teleporter)
    bool backToStart = false;  // a hazard or a fall below the level put the player back at the start
    bool inHazard = false;     // it was a hazard, not a fall
};

// One update of `dt` seconds: jump pads and teleporters touched, then the
// fall or flight, landing on the floor below. A hazard the map hurts in
// (a lava pit, the void) or a fall far below the level puts the player back
// at the start, heard as a teleporter. A dead player stays put.
PlayerCarry carryPlayer(World& world, double dt);
