#pragma once
// The reach grid flooded over floors by the game's own rules
// (tools/lib/reach_grid.h): stairs, ramps, drops off ledges, jump pads and
// teleporters, each followed the way the game's update moves the player,
// and the jumps an installed map's player makes with its engine's figures.

#include "game/level_triggers.h"
#include "game/map_movement.h"

struct Search;

// How high a jump lifts the feet on an installed map: the jump speed spent
// against the engine's gravity, v * v / 2g, about 45.6 units.
constexpr float jumpRise = mapJumpSpeed * mapJumpSpeed / (2.0f * mapGravity);
// How far a running jump carries across a gap to a floor no higher than the
// one it leaves: the run speed over the jump's time in the air (2v / g,
// 0.675 s) is 216 units; kept a little short of it, as a player's run-up is.
constexpr float longestJumpAcross = 200.0f;

// From each floor reached, the four neighbouring cells are walked to with
// the walk's floor step (stairs, ramps, a drop off a ledge followed down to
// where it lands), or jumped to: a floor higher than a stair but within
// jumpRise, with room for the body over it, and past a ledge the first
// floor up to longestJumpAcross ahead that lies no higher. A floor whose
// body touches a jump pad or a teleporter is left the way the update
// carries the player from it.
void fillReachFloors(Search& search);
