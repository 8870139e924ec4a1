/*
 * Counts the places in a level where the player can stand and how many of them two floods reach,
 * one following floors and one kept to a single height. The start eye is settled first, then both
 * floods run from that one search, and each grid corner is probed downward through its stack of
 * floors. A floor counts as walkable only when the player fits on it and is in no hazard, and the
 * reached counts are taken from those floors alone.
 */
#include "tools/lib/map_places.h"

#include <cmath>
#include <vector>

#include "assets/frame_turn.h"
#include "game/player_floor.h"
#include "tools/lib/place_entities.h"
#include "tools/lib/place_search.h"

FloorReach measureFloorReach(const Level& parsed, const BspSpace& space, const Model& playerModel) {
    FloorReach reach;
    Level level;
    World world;
    prepareSearchWorld(parsed, playerModel, level, world);
    const LevelRays rays = makeLevelRays(level);
    Search search{level, space, rays, playerModel, playerModel, startEyeInFile(level), 0.0f, ReachGrid{}, world};
    const std::vector<LevelEntity> entities = parseEntities(level.entities);
    const MapPlaces places = searchPlaces(search, entities);
    reach.floorsUsed = places.floorsUsed;
    // Measured from the start the places were chosen for.
    glm::vec3 startEye = startEyeInFile(level);
    if (places.startEntity >= 0 && size_t(places.startEntity) < entities.size())
        if (const std::string* origin = entityField(entities[size_t(places.startEntity)], "origin"))
            startEye = spawnEye(*origin);
    searchFromEye(search, startEye);
    const float eyeAboveFloor = world.rules.eyeAboveFloor;
    if (eyeAboveFloor <= 0.0f) return reach;
    search.grid = ReachGrid{};
    fillReachGrid(search, true);
    // A copy, since the second flood below clears and refills search.grid.
    const ReachGrid floors = search.grid;
    search.grid = ReachGrid{};
    fillReachGrid(search, false);
    const ReachGrid& oneHeight = search.grid;
    // One cell index is used on both grids, so their column counts must agree.
    if (floors.columns == 0 || oneHeight.columns != floors.columns) return reach;

    const BspModel& bounds = level.models[0];
    for (int64_t r = 0; r < floors.rows; ++r)
        for (int64_t c = 0; c < floors.columns; ++c) {
            const int64_t cell = r * floors.columns + c;
            const float x = floors.originX + float(c) * cellSize, z = floors.originZ + float(r) * cellSize;
            glm::vec3 from = filePointOf(glm::vec3(x, 0.0f, z));
            from.z = bounds.maxs[2] + 1.0f;
            float floorZ = 0.0f;
            // Every floor under the corner, from the top down.
            for (int floor = 0; floor < 64 && from.z > bounds.mins[2]; ++floor) {
                const RayHit hit = castRay(rays, from, glm::vec3(0.0f, 0.0f, -1.0f), from.z - bounds.mins[2] + 1.0f);
                if (hit.face < 0) break;
                // Half a unit past the hit keeps the next ray off the same face: from 101 with a
                // hit at 100, the next ray starts at 99.5.
                from.z -= hit.distance + 0.5f;
                // Looks down from half a unit above the surface just hit.
                if (!floorBelow(rays, glm::vec3(from.x, from.y, from.z + 1.0f), 2.0f, floorZ)) continue;
                if (!playerFits(search, x, z, floorZ + eyeAboveFloor)) continue;
                // A floor in a hazard is none to walk on.
                standAt(world, x, z, floorZ);
                if (playerInHazard(world)) continue;
                ++reach.walkable;
                if (oneHeight.reached[size_t(cell)] == 1 && std::fabs(floorZ - search.startFloor) < stairHeight)
                    ++reach.reachedAtOneHeight;
                // The break counts a floor once even when several reached heights match it.
                if (floors.reached[size_t(cell)] == 1)
                    for (float reached : floors.floors.at(cell))
                        if (std::fabs(reached - floorZ) < sameFloor) {
                            ++reach.reachedOnFloors;
                            break;
                        }
            }
        }
    return reach;
}
