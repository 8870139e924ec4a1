#pragma once
// The starts an installed map's places are searched from
// (tools/lib/map_places.h): the loader's own and the map's other spawns.

#include <vector>

#include <glm/glm.hpp>

#include "assets/entities.h"

struct Search;

// A start the installed level may begin at: a spawn entity, -1 for the one
// the loader takes itself.
struct StartChoice {
    int entity = -1;
    glm::vec3 eye;  // the file's frame
    float heading = 0.0f;  // the game's, for the spawn's "angle": the way the player starts looking
    float viewDepth = 0.0f;
    bool floorUnder = false;  // a floor within reach below: the player walks on floors from there
    bool hazardAhead = false;  // the first view meets a hazard, or a drop into one, near ahead
};

// How far ahead of a start its first view is looked along for a hazard.
constexpr float hazardLookAhead = 200.0f;

// True when the view from `eye` (the file's frame) along the game's heading
// meets a hazard of the search's world (a `trigger_hurt`) within
// hazardLookAhead, short of the first wall, or passes over a drop into one.
bool hazardAheadOf(const Search& search, const glm::vec3& eye, float heading);

// The starts worth a search: the loader's own when it is in open space with
// room for the player, then every other spawn of its class that is, then
// every team spawn that is. When none is, the loader's own alone, as it is.
// Those with a floor under them come first; among them those that start
// facing no hazard near ahead; then those whose first view reaches farthest.
std::vector<StartChoice> playableStarts(const Search& search, const std::vector<LevelEntity>& entities);
