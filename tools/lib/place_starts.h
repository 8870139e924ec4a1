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
    float viewDepth = 0.0f;
    bool floorUnder = false;  // a floor within reach below: the player walks on floors from there
};

// The starts worth a search: the loader's own when it is in open space with
// room for the player, then every other spawn of its class that is, then
// every team spawn that is. When none is, the loader's own alone, as it is.
std::vector<StartChoice> playableStarts(const Search& search, const std::vector<LevelEntity>& entities);
