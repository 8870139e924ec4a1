#pragma once
// Places for the five enemies and the item in an installed map, chosen from
// the map's own spawn and item entities (and, where they offer too few, from
// the open floor the player reaches) the way a level designer would: on
// a floor near the height the player walks at, in open space, where the
// player can walk to, out of sight of the player's start, spread over the
// map, and for an enemy with a patrol line long enough to walk that keeps it
// on a floor. Every check goes through the game's own collision and enemy
// walk. The places are written into the level's entity text as the game's
// start places read them (game/start_places.h).

#include <string>

#include <glm/glm.hpp>

#include "assets/level.h"
#include "assets/model.h"
#include "game/start_places.h"
#include "tools/lib/bsp_space.h"

// Heights above the floor, as on the default level (floor 0, eye 64).
constexpr float enemyHeightAboveFloor = 48.0f;
constexpr float itemHeightAboveFloor = 64.0f;

struct MapPlaces {
    int candidates = 0;       // the map's spawn and item entities
    int enemiesFound = 0;     // of enemyTotal
    int itemPlacesFound = 0;  // of itemPlaceTotal
    // Of those, found at the map's entities; the others on the open floor
    // the player reaches, tried where the entities offer too few.
    int enemiesFromEntities = 0;
    int itemPlacesFromEntities = 0;
    // The spawn entity the installed level starts at, when the loader's own
    // choice would start the player outside open space; -1 to keep it.
    int startEntity = -1;
    glm::vec3 enemyOrigins[enemyTotal] = {};  // the file's frame (z up)
    int enemyAngles[enemyTotal] = {};         // the format's angle, degrees
    glm::vec3 itemOrigins[itemPlaceTotal] = {};
    // The floors the places found stand on: two floors less than a stair apart count as one.
    int floorsUsed = 0;
};

// True when every enemy and both item places were found.
bool placesComplete(const MapPlaces& places);

// Searches the parsed level, through the game's own collision and enemy walk
// on a world of its own; the caller's records are never touched.
MapPlaces chooseMapPlaces(const Level& level, const BspSpace& space, const Model& enemyModel,
                          const Model& playerModel);

// How much of a map's floor the player reaches from the start the places
// were chosen for, counted in cells of 16 x 16 units, one per floor: a
// walkable floor is an upward face under a cell's corner where the
// player's flat box stands clear and in open space at the start's eye
// height above it.
struct FloorReach {
    int64_t walkable = 0;
    // Walked at one height (the game before its floor rules): the cells
    // reached at the start's eye height whose floor lies within a stair of the start's.
    int64_t reachedAtOneHeight = 0;
    // Walked on floors, with jumps, jump pads and teleporters.
    int64_t reachedOnFloors = 0;
    int floorsUsed = 0;  // by the places chosen
};

FloorReach measureFloorReach(const Level& level, const BspSpace& space, const Model& playerModel);

// The places as entity text, one entity each.
std::string placesEntityText(const MapPlaces& places);

// The level file with the places (when all were found) at the end of its
// entity text (any
// quendorax_ entities it held before are dropped, and the chosen spawn comes
// before the others); every other lump keeps its bytes and its offset. The
// new entity lump goes at the end of the file.
// True when the level file needs rewriting for the places.
bool placesChangeLevel(const MapPlaces& places);
std::string levelWithPlaces(const std::string& bsp, const Level& level, const MapPlaces& places);

// The player's eye at the level's start, in the file's frame.
glm::vec3 startEyeInFile(const Level& level);

// The floor below `point` (the file's frame) within `reach`: a front face
// that looks upward. False when there is none.
struct LevelRays;
bool floorBelow(const LevelRays& rays, const glm::vec3& point, float reach, float& floorZ);
