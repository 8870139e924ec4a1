#include "tools/lib/map_places.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "assets/entities.h"
#include "assets/frame_turn.h"
#include "game/player_floor.h"
#include "gfx/window.h"
#include "tools/lib/enemy_patrol.h"
#include "tools/lib/place_entities.h"
#include "tools/lib/place_search.h"
#include "tools/lib/place_starts.h"

namespace {

// On a level walked at one height (no floor under its start), a floor a
// place may have relative to the floor under the player's start: a place
// much lower is out of reach of a blast laid at the eye, and a much higher
// one is behind the steps up to it.
constexpr float lowestFloorBelowStart = 40.0f;
constexpr float highestFloorAboveStart = 16.0f;
// An enemy closer than this to the start would be on the player at once.
constexpr float nearestEnemyToStart = 400.0f;
constexpr float nearestItemToStart = 200.0f;
// Two places closer than this count as one.
constexpr float samePlace = 32.0f;
// Starts searched from at most.
constexpr size_t mostStartsTried = 64;

float horizontalDistance(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// True when something drawn lies between the start's eye and the point, or
// the point lies so far away that the haze hides it.
bool hiddenFromStart(const Search& search, const glm::vec3& file) {
    const glm::vec3 line = file - search.eye;
    const float distance = glm::length(line);
    if (distance >= viewHazeEnd) return true;
    if (distance < 1.0f) return false;
    return castRay(search.rays, search.eye, line / distance, distance - 1.0f).face >= 0;
}

// Any floor the player reaches is in range; walked at one height, only
// floors near the start's.
bool floorInRange(const Search& search, float floorZ) {
    if (!search.grid.oneHeight) return true;
    return floorZ >= search.startFloor - lowestFloorBelowStart && floorZ <= search.startFloor + highestFloorAboveStart;
}

// One place a candidate offers.
struct Option {
    glm::vec3 file;  // where the enemy or item stands
    int angle = 0;   // enemies: the format's angle
    float length = 0.0f;
};

// Where a candidate would put an enemy, if the place passes the checks
// that need no walk: its floor, open space, room, out of the start's sight
// and reached by the player. Its patrol is still to be found.
bool enemyPlace(Search& search, const glm::vec3& origin, Option& option) {
    float floorZ = 0.0f;
    if (!floorBelow(search.rays, origin + glm::vec3(0.0f, 0.0f, 16.0f), floorReach, floorZ) ||
        !floorInRange(search, floorZ))
        return false;
    const glm::vec3 file(origin.x, origin.y, floorZ + enemyHeightAboveFloor);
    const glm::vec3 at = gamePointOf(file);
    if (horizontalDistance(file, search.eye) < nearestEnemyToStart || !inOpenSpace(search.space, file) ||
        !enemyFits(search, at) || !hiddenFromStart(search, file) || !reachable(search, at, floorZ))
        return false;
    option = Option{file, 0, 0.0f};
    return true;
}

// The place's best patrol over eight headings; false when it has none.
bool enemyPatrol(Search& search, Option& option) {
    const PatrolLine patrol = longestPatrol(search, option.file);
    if (patrol.length > option.length) option = Option{option.file, patrol.angle, patrol.length};
    return option.length > 0.0f;
}

// The enemy option of a candidate entity, if it makes one.
bool enemyOption(Search& search, const glm::vec3& origin, Option& option) {
    return enemyPlace(search, origin, option) && enemyPatrol(search, option);
}

bool itemOption(const Search& search, const glm::vec3& origin, Option& option) {
    float floorZ = 0.0f;
    if (!floorBelow(search.rays, origin + glm::vec3(0.0f, 0.0f, 16.0f), floorReach, floorZ) ||
        !floorInRange(search, floorZ))
        return false;
    const glm::vec3 file(origin.x, origin.y, floorZ + itemHeightAboveFloor);
    if (horizontalDistance(file, search.eye) < nearestItemToStart || !inOpenSpace(search.space, file) ||
        !reachable(search, gamePointOf(file), floorZ))
        return false;
    option = Option{file, 0, 0.0f};
    return true;
}

// Picks up to `count` options spread over the map: each the one farthest
// from the start and from those picked before it (the `picked` ones given),
// among those `keep` accepts. `keep` is asked only for the one that would be
// picked, and may fill in the option; one it refuses is dropped. So the
// picks are those of the options it would accept, asked of far fewer.
template <typename Keep>
std::vector<Option> spreadAccepted(std::vector<Option> options, const glm::vec3& start, int count,
                                   std::vector<Option> picked, Keep keep) {
    std::vector<bool> taken(options.size(), false);
    while (int(picked.size()) < count) {
        int best = -1;
        float bestDistance = samePlace;
        for (size_t i = 0; i < options.size(); ++i) {
            if (taken[i]) continue;
            float nearest = horizontalDistance(options[i].file, start);
            for (const Option& other : picked) nearest = std::min(nearest, horizontalDistance(options[i].file, other.file));
            if (nearest > bestDistance) {
                best = int(i);
                bestDistance = nearest;
            }
        }
        if (best < 0) break;
        taken[size_t(best)] = true;
        if (keep(options[size_t(best)])) picked.push_back(options[size_t(best)]);
    }
    return picked;
}

std::vector<Option> spread(const std::vector<Option>& options, const glm::vec3& start, int count,
                           std::vector<Option> picked = {}) {
    return spreadAccepted(options, start, count, std::move(picked), [](Option&) { return true; });
}

// How many floors the places found stand on, each floor's height taken
// from the lowest place on it upward by less than a stair.
int floorsOf(const MapPlaces& places) {
    std::vector<float> heights;
    for (int i = 0; i < places.enemiesFound; ++i) heights.push_back(places.enemyOrigins[i].z - enemyHeightAboveFloor);
    for (int i = 0; i < places.itemPlacesFound; ++i) heights.push_back(places.itemOrigins[i].z - itemHeightAboveFloor);
    std::sort(heights.begin(), heights.end());
    int floors = 0;
    float floorStart = 0.0f;
    for (float height : heights)
        if (floors == 0 || height - floorStart >= stairHeight) {
            ++floors;
            floorStart = height;
        }
    return floors;
}

// The places a search from one start finds.
MapPlaces placesFromStart(Search& search, const std::vector<LevelEntity>& entities, const StartChoice& start) {
    MapPlaces places;
    places.startEntity = start.entity;
    search.grid = ReachGrid{};
    searchFromEye(search, start.eye);
    fillReachGrid(search, search.world.rules.eyeAboveFloor > 0.0f);

    std::vector<Option> enemyOptions, itemOptions;
    for (const LevelEntity& entity : entities) {
        const std::string* name = entityField(entity, "classname");
        const std::string* origin = entityField(entity, "origin");
        if (!name || !origin || !candidateClass(*name)) continue;
        ++places.candidates;
        double point[3];
        readEntityVector(*origin, point);
        const glm::vec3 file = glm::vec3(point[0], point[1], point[2]);
        Option option;
        if (enemyOption(search, file, option)) enemyOptions.push_back(option);
        if (itemOption(search, file, option)) itemOptions.push_back(option);
    }
    std::vector<Option> enemyPicks = spread(enemyOptions, search.eye, enemyTotal);
    std::vector<Option> itemPicks = spread(itemOptions, search.eye, itemPlaceTotal);
    places.enemiesFromEntities = int(enemyPicks.size());
    places.itemPlacesFromEntities = int(itemPicks.size());
    if (int(enemyPicks.size()) < enemyTotal || int(itemPicks.size()) < itemPlaceTotal) {
        std::vector<Option> floorEnemies, floorItems;
        for (const glm::vec3& point : reachedFloorPoints(search)) {
            Option option;
            // The patrol, the slow part, is walked only for the places the spread would pick.
            if (int(enemyPicks.size()) < enemyTotal && enemyPlace(search, point, option)) floorEnemies.push_back(option);
            if (int(itemPicks.size()) < itemPlaceTotal && itemOption(search, point, option)) floorItems.push_back(option);
        }
        enemyPicks = spreadAccepted(floorEnemies, search.eye, enemyTotal, enemyPicks,
                                    [&](Option& option) { return enemyPatrol(search, option); });
        itemPicks = spread(floorItems, search.eye, itemPlaceTotal, itemPicks);
    }

    places.enemiesFound = int(enemyPicks.size());
    for (size_t i = 0; i < enemyPicks.size(); ++i) {
        places.enemyOrigins[i] = enemyPicks[i].file;
        places.enemyAngles[i] = enemyPicks[i].angle;
    }
    places.itemPlacesFound = int(itemPicks.size());
    for (size_t i = 0; i < itemPicks.size(); ++i) places.itemOrigins[i] = itemPicks[i].file;
    places.floorsUsed = floorsOf(places);
    return places;
}

int placesScore(const MapPlaces& places) { return places.enemiesFound + places.itemPlacesFound; }

}  // namespace

bool placesComplete(const MapPlaces& places) {
    return places.enemiesFound == enemyTotal && places.itemPlacesFound == itemPlaceTotal;
}

MapPlaces searchPlaces(Search& search, const std::vector<LevelEntity>& entities) {
    const std::vector<StartChoice> starts = playableStarts(search, entities);
    MapPlaces best;
    for (size_t i = 0; i < starts.size() && i < mostStartsTried; ++i) {
        const MapPlaces places = placesFromStart(search, entities, starts[i]);
        if (i == 0 || placesScore(places) > placesScore(best)) best = places;
        if (placesComplete(best)) break;
    }
    return best;
}

MapPlaces chooseMapPlaces(const Level& parsed, const BspSpace& space, const Model& enemyModel,
                          const Model& playerModel) {
    Level level;
    World world;
    prepareSearchWorld(parsed, playerModel, level, world);
    const LevelRays rays = makeLevelRays(level);
    Search search{level, space, rays, enemyModel, playerModel, startEyeInFile(level), 0.0f, ReachGrid{}, world};
    return searchPlaces(search, parseEntities(level.entities));
}
