#pragma once
// The entities of an installed map that its places come from, and the
// entity text the places go back into (tools/lib/map_places.h declares what
// the installer writes with).

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "assets/entities.h"

// Spawns and pickups: the places a map's author meant players to stand at.
bool candidateClass(const std::string& name);

// The class of the spawn the loader starts at: its first deathmatch spawn,
// else its first plain start; null when the map has neither.
const char* startClass(const std::vector<LevelEntity>& entities);

// A team game's spawns are places a player starts at as well.
bool teamSpawnClass(const std::string& name);

// The player's eye for a spawn's origin, in the file's frame, as the loader
// and world assembly would place it.
glm::vec3 spawnEye(const std::string& origin);
