#pragma once
// The reach grid flooded over floors by the game's own rules
// (tools/lib/reach_grid.h): stairs, ramps, drops off ledges, jump pads and
// teleporters, each followed the way the game's update moves the player,
// and the jumps an installed map's player makes with its engine's figures.

#include <vector>

#include "game/level_triggers.h"
#include "game/map_movement.h"
#include "gfx/box.h"

struct Search;

// How high a jump lifts the feet on an installed map: the jump speed spent
// against the engine's gravity, v * v / 2g, about 45.6 units.
constexpr float jumpRise = mapJumpSpeed * mapJumpSpeed / (2.0f * mapGravity);
// How far a running jump carries across a gap to a floor no higher than the
// one it leaves: the run speed over the jump's time in the air (2v / g,
// 0.675 s) is 216 units; kept a little short of it, as a player's run-up is.
constexpr float longestJumpAcross = 200.0f;

// A lift or a train the flood rides: its bounds where it rests (a lift
// lowered, a train at its first corner; the game's frame) and the offsets
// from there of the places it carries the player to (a lift's raised top,
// a train's corners).
struct MoverRide {
    Box rest;
    std::vector<glm::vec3> stops;
};

// Cells this far beside a ride's footprint are stepped onto from its top at a stop.
constexpr float besideRide = 32.0f;

// From each floor reached, the four neighbouring cells are walked to with
// the walk's floor step (stairs, ramps, a drop off a ledge followed down to
// where it lands), or jumped to: a floor higher than a stair but within
// jumpRise, with room for the body over it, and past a ledge the first
// floor up to longestJumpAcross ahead that lies no higher. A floor whose
// body touches a jump pad or a teleporter is left the way the update
// carries the player from it. Standing on a ride's top where it rests, the
// player rides it: at each stop, the floors at its top's height there, over
// its footprint and up to besideRide beside it, that the body walks onto
// from it.
void fillReachFloors(Search& search, const std::vector<MoverRide>& rides = {});
