#pragma once
// The floor flood (tools/lib/floor_flood.h) through the level's doors,
// buttons and lifts (game/movers.h), which the game's static collision
// leaves out. A door that only a fire opens (one named, or in a team with a
// named door) stands shut where it rests until the player reaches a button
// or a trigger whose fire gets to it, directly or through relays and
// delays; a door opened by approach is open. A lift's lowered top is a
// floor, and riding it up reaches the floors beside its raised top; a
// train's top at its first corner is a floor, and riding it reaches the
// floors beside its top at each corner of its way (not those along the way
// between). The bobbing, rotating and swinging pieces are left out.

#include <cstdint>
#include <vector>

#include "game/collision.h"
#include "game/movers.h"

struct Search;

// The flood reached floors near enough to press a button that stood no
// farther than this from the player's box.
constexpr float buttonPressReach = 64.0f;
// Rounds of flooding, each with the doors the last one's buttons opened.
constexpr int mostMoverRounds = 8;

// The level's static collision with the chosen movers added where they stand now.
CollisionWorld collisionWithMovers(const CollisionWorld& level, const Movers& movers,
                                   const std::vector<uint8_t>& solid);

// Which movers stay shut until fired: doors a fire opens, and their teams.
std::vector<uint8_t> firedDoors(const Movers& movers);

// Opens (in `opened`, one per mover) every door, button and lift that the
// fires of the buttons and triggers the flood's reach touches get to; true
// when it opened one that was not open before.
bool openReachedFires(const Search& search, std::vector<uint8_t>& opened);

// Floods the search's grid over floors with the lifts and trains ridden and
// the shut doors solid, then again with those its buttons open, until none
// opens (at most mostMoverRounds floods). The world's collision is left as it was.
void fillReachThroughMovers(Search& search);
