#include "tools/lib/map_places.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "assets/entities.h"
#include "game/collision.h"
#include "game/enemies.h"
#include "game/game_state.h"
#include "game/player_fit.h"
#include "game/world.h"
#include "gfx/window.h"
#include "tools/lib/bsp_writer.h"
#include "tools/lib/level_ray.h"

namespace {

// How far below a spawn or item entity its floor may lie (items float up to
// a few dozen units above theirs, spawns a little less).
constexpr float floorReach = 160.0f;
// A floor a place may have relative to the floor under the player's start:
// the player walks at one height, so a place much lower is out of reach of a
// blast laid at the eye, and a much higher one is behind the steps up to it.
constexpr float lowestFloorBelowStart = 40.0f;
constexpr float highestFloorAboveStart = 16.0f;
// An enemy closer than this to the start would be on the player at once.
constexpr float nearestEnemyToStart = 400.0f;
constexpr float nearestItemToStart = 200.0f;
// The reachability grid, and how near a reached cell must be to a place.
constexpr float cellSize = playerFitCell;
constexpr float reachSlack = 64.0f;
constexpr int64_t mostCells = 4'000'000;
// A patrol: walked until its third turn, then it repeats; a first leg and a
// whole line long enough to be a walk, not a turn on the spot.
constexpr int patrolUpdates = 1500;
constexpr float shortestFirstLeg = 60.0f;
constexpr float shortestPatrol = 150.0f;
// On its patrol an enemy's floor may step by this much.
constexpr float patrolFloorStep = 24.0f;
// Two places closer than this count as one.
constexpr float samePlace = 32.0f;
// Where the map's entities offer too few places, points of the floor the
// player reaches are tried too, one every this many units.
constexpr float floorSampleSpacing = 64.0f;
// A first view this deep shows the map, not a wall.
constexpr float goodFirstView = 600.0f;
// Starts searched from at most.
constexpr size_t mostStartsTried = 64;

float horizontalDistance(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Spawns and pickups: the places a map's author meant players to stand at.
bool candidateClass(const std::string& name) {
    for (const char* prefix : {"info_player_", "team_CTF_", "item_", "weapon_", "ammo_", "holdable_"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

// The cells the player's box can reach from the start at its one height,
// four-connected over the world model's bounds.
struct ReachGrid {
    float originX = 0.0f, originZ = 0.0f;  // the game's frame
    int64_t columns = 0, rows = 0;
    std::vector<uint8_t> reached;
};

struct Search {
    const Level& level;
    const BspSpace& space;
    const LevelRays& rays;
    Model enemyModel;
    const Model& playerModel;
    glm::vec3 eye;          // the file's frame
    float startFloor = 0.0f;
    ReachGrid grid;
    // The search's own game: its collision world, and its first enemy walked
    // alone through the game's enemy step.
    World& world;
};

// The player's flat box where the game tests it, at a point of the game's
// frame with the eye at `eyeHeight`.
bool playerFits(const Search& search, float x, float z, float eyeHeight) {
    return playerFitsAt(search.world.collisionWorld, search.playerModel, x, eyeHeight, z) &&
           inOpenSpace(search.space, filePointOf(glm::vec3(x, eyeHeight, z)));
}

void fillReachGrid(Search& search) {
    ReachGrid& grid = search.grid;
    if (search.level.models.empty()) return;
    const BspModel& world = search.level.models[0];
    // The file's x and y bounds are the game's x and -z.
    grid.originX = world.mins[0] - cellSize;
    grid.originZ = gamePointOf(world.maxs).z - cellSize;
    grid.columns = int64_t((world.maxs[0] - world.mins[0]) / cellSize) + 3;
    grid.rows = int64_t((world.maxs[1] - world.mins[1]) / cellSize) + 3;
    if (!(grid.columns > 0 && grid.rows > 0) || grid.columns * grid.rows > mostCells) {
        grid.columns = grid.rows = 0;
        return;
    }
    grid.reached.assign(size_t(grid.columns * grid.rows), 0);
    const glm::vec3 start = gamePointOf(search.eye);
    const int64_t c0 = int64_t(std::floor((start.x - grid.originX) / cellSize));
    const int64_t r0 = int64_t(std::floor((start.z - grid.originZ) / cellSize));
    if (c0 < 0 || r0 < 0 || c0 >= grid.columns || r0 >= grid.rows) return;
    floodPlayerFit(
        grid.columns, grid.rows, r0 * grid.columns + c0,
        [&](int64_t c, int64_t r) {
            return playerFits(search, grid.originX + float(c) * cellSize, grid.originZ + float(r) * cellSize,
                              search.eye.z);
        },
        [&](int64_t cell, int64_t) {
            grid.reached[size_t(cell)] = 1;
            return false;
        });
}

// True when the player reaches a cell near the point (the game's frame).
bool reachable(const Search& search, const glm::vec3& point) {
    const ReachGrid& grid = search.grid;
    const int64_t span = int64_t(reachSlack / cellSize);
    const int64_t c0 = int64_t(std::floor((point.x - grid.originX) / cellSize));
    const int64_t r0 = int64_t(std::floor((point.z - grid.originZ) / cellSize));
    for (int64_t r = r0 - span; r <= r0 + span; ++r)
        for (int64_t c = c0 - span; c <= c0 + span; ++c)
            if (c >= 0 && r >= 0 && c < grid.columns && r < grid.rows && grid.reached[size_t(r * grid.columns + c)] == 1)
                return true;
    return false;
}

// True when something drawn lies between the start's eye and the point, or
// the point lies so far away that the haze hides it.
bool hiddenFromStart(const Search& search, const glm::vec3& file) {
    const glm::vec3 line = file - search.eye;
    const float distance = glm::length(line);
    if (distance >= viewHazeEnd) return true;
    if (distance < 1.0f) return false;
    return castRay(search.rays, search.eye, line / distance, distance - 1.0f).face >= 0;
}

bool floorInRange(const Search& search, float floorZ) {
    return floorZ >= search.startFloor - lowestFloorBelowStart && floorZ <= search.startFloor + highestFloorAboveStart;
}

// The enemy box of the game at a point of the game's frame.
bool enemyFits(const Search& search, const glm::vec3& at) {
    const Model& model = search.enemyModel;
    const glm::vec3 centre(at.x + model.center[0], at.y + model.center[1], at.z + model.center[2]);
    return !boxHitsLevel(search.world, centre, glm::vec3(model.halfSize[0], model.halfSize[1], model.halfSize[2]));
}

// Walks one enemy from `at` with `heading` through the game's own enemy
// step, as if it were the only one, and measures its line. Zero when it
// leaves open space or its floor on the way, or turns back at once.
float patrolLength(Search& search, const glm::vec3& at, float heading, float floorZ) {
    Enemy& enemy = search.world.enemies[0];
    enemy = Enemy{};
    enemy.model = &search.enemyModel;
    enemy.x = at.x;
    enemy.y = at.y;
    enemy.z = at.z;
    enemy.heading = heading;
    const glm::vec3 direction(std::sin(glm::radians(heading)), 0.0f, -std::cos(glm::radians(heading)));
    float lowest = 0.0f, highest = 0.0f, firstLeg = -1.0f;
    int turns = 0;
    for (int update = 0; update < patrolUpdates && turns < 3; ++update) {
        const float before = enemy.heading;
        walkEnemies(search.world, true);
        const glm::vec3 now(enemy.x, enemy.y, enemy.z);
        const float along = glm::dot(now - at, direction);
        lowest = std::min(lowest, along);
        highest = std::max(highest, along);
        if (enemy.heading != before && ++turns == 1) firstLeg = along;
        if (update % 3 != 0) continue;
        float stepFloor = 0.0f;
        const glm::vec3 file = filePointOf(now);
        if (!inOpenSpace(search.space, file) ||
            !floorBelow(search.rays, file, enemyHeightAboveFloor + patrolFloorStep, stepFloor) ||
            std::fabs(stepFloor - floorZ) > patrolFloorStep)
            return 0.0f;
    }
    if (turns < 2 || firstLeg < shortestFirstLeg || highest - lowest < shortestPatrol) return 0.0f;
    return highest - lowest;
}

// One place a candidate offers.
struct Option {
    glm::vec3 file;  // where the enemy or item stands
    int angle = 0;   // enemies: the format's angle
    float length = 0.0f;
};

// The enemy option of a candidate entity, if it makes one: its best patrol
// over eight headings.
bool enemyOption(Search& search, const glm::vec3& origin, Option& option) {
    float floorZ = 0.0f;
    if (!floorBelow(search.rays, origin + glm::vec3(0.0f, 0.0f, 16.0f), floorReach, floorZ) ||
        !floorInRange(search, floorZ))
        return false;
    const glm::vec3 file(origin.x, origin.y, floorZ + enemyHeightAboveFloor);
    const glm::vec3 at = gamePointOf(file);
    if (horizontalDistance(file, search.eye) < nearestEnemyToStart || !inOpenSpace(search.space, file) ||
        !enemyFits(search, at) || !hiddenFromStart(search, file) || !reachable(search, at))
        return false;
    option = Option{file, 0, 0.0f};
    for (int angle = 0; angle < 360; angle += 45) {
        const float length = patrolLength(search, at, headingOfEntityAngle(angle), floorZ);
        if (length > option.length) option = Option{file, angle, length};
    }
    return option.length > 0.0f;
}

bool itemOption(const Search& search, const glm::vec3& origin, Option& option) {
    float floorZ = 0.0f;
    if (!floorBelow(search.rays, origin + glm::vec3(0.0f, 0.0f, 16.0f), floorReach, floorZ) ||
        !floorInRange(search, floorZ))
        return false;
    const glm::vec3 file(origin.x, origin.y, floorZ + itemHeightAboveFloor);
    if (horizontalDistance(file, search.eye) < nearestItemToStart || !inOpenSpace(search.space, file) ||
        !reachable(search, gamePointOf(file)))
        return false;
    option = Option{file, 0, 0.0f};
    return true;
}

// Points the player reaches, one every floorSampleSpacing units, at the
// start's eye height in the file's frame: places on the open floor.
std::vector<glm::vec3> reachedFloorPoints(const Search& search) {
    std::vector<glm::vec3> points;
    const ReachGrid& grid = search.grid;
    const int64_t stride = int64_t(floorSampleSpacing / cellSize);
    for (int64_t r = 0; r < grid.rows; r += stride)
        for (int64_t c = 0; c < grid.columns; c += stride)
            if (grid.reached[size_t(r * grid.columns + c)] == 1)
                points.push_back(filePointOf(glm::vec3(grid.originX + float(c) * cellSize, search.eye.z,
                                                  grid.originZ + float(r) * cellSize)));
    return points;
}

// Picks up to `count` options spread over the map: each the one farthest
// from the start and from those picked before it (the `picked` ones given).
std::vector<Option> spread(const std::vector<Option>& options, const glm::vec3& start, int count,
                           std::vector<Option> picked = {}) {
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
        picked.push_back(options[size_t(best)]);
    }
    return picked;
}

// The class of the spawn the loader starts at: its first deathmatch spawn,
// else its first plain start; null when the map has neither.
const char* startClass(const std::vector<LevelEntity>& entities) {
    for (const char* kind : {"info_player_deathmatch", "info_player_start"})
        for (const LevelEntity& entity : entities) {
            const std::string* name = entityField(entity, "classname");
            if (name && *name == kind && entityField(entity, "origin")) return kind;
        }
    return nullptr;
}

// A team game's spawns are places a player starts at as well.
bool teamSpawnClass(const std::string& name) {
    auto endsWith = [&](const std::string& end) {
        return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    return name.rfind("team_CTF_", 0) == 0 && (endsWith("player") || endsWith("spawn"));
}

// The entity text without any entity of ours an earlier tool left in it,
// and with the entity `startFirst` (when given) moved right after the first
// entity (the world's) under the loader's start class, so that the level
// loader takes it as the start.
std::string entitiesForInstall(const std::string& text, int startFirst) {
    std::vector<LevelEntity> entities = parseEntities(text);
    bool ours = false;
    for (const LevelEntity& entity : entities) {
        const std::string* name = entityField(entity, "classname");
        ours = ours || (name && name->rfind("quendorax_", 0) == 0);
    }
    if (!ours && startFirst < 0) return text;
    std::vector<size_t> order;
    if (startFirst >= 0 && size_t(startFirst) < entities.size()) {
        order.push_back(size_t(startFirst));
        const char* kind = startClass(entities);
        for (auto& [key, value] : entities[size_t(startFirst)].fields)
            if (key == "classname" && kind) value = kind;
    }
    for (size_t i = 0; i < entities.size(); ++i)
        if (int(i) != startFirst) order.push_back(i);
    if (order.size() > 1 && int(order[0]) == startFirst && order[1] == 0) std::swap(order[0], order[1]);
    std::string kept;
    for (size_t i : order) {
        const LevelEntity& entity = entities[i];
        const std::string* name = entityField(entity, "classname");
        if (name && name->rfind("quendorax_", 0) == 0) continue;
        kept += "{\n";
        for (const auto& [key, value] : entity.fields) kept += "\"" + key + "\" \"" + value + "\"\n";
        kept += "}\n";
    }
    return kept;
}

// The player's eye for a spawn's origin, in the file's frame, as the loader
// and world assembly would place it.
glm::vec3 spawnEye(const std::string& origin) {
    int32_t start[3];
    readEntityPoint(origin, start);
    return filePointOf(playerStartPosition(start));
}

// How far the first view from an eye reaches before a wall, counted up to
// goodFirstView, so that every start that looks far enough ranks the same.
float firstViewDepth(const Search& search, const glm::vec3& eye) {
    const RayHit hit = castRay(search.rays, eye, glm::vec3(1.0f, 0.0f, 0.0f), goodFirstView);
    return hit.face < 0 ? goodFirstView : std::min(hit.distance, goodFirstView);
}

// A start the installed level may begin at: a spawn entity, -1 for the one
// the loader takes itself.
struct StartChoice {
    int entity = -1;
    glm::vec3 eye;  // the file's frame
    float viewDepth = 0.0f;
};

// The starts worth a search: the loader's own when it is in open space with
// room for the player, then every other spawn of its class that is, then
// every team spawn that is. When none is, the loader's own alone, as it is.
std::vector<StartChoice> playableStarts(const Search& search, const std::vector<LevelEntity>& entities) {
    const char* kind = startClass(entities);
    if (!kind) return {StartChoice{-1, search.eye}};
    std::vector<StartChoice> starts;
    bool loaders = true;
    glm::vec3 loaderEye = search.eye;
    for (bool team : {false, true})
        for (size_t i = 0; i < entities.size(); ++i) {
            const std::string* name = entityField(entities[i], "classname");
            const std::string* origin = entityField(entities[i], "origin");
            if (!name || !origin || (team ? !teamSpawnClass(*name) : *name != kind)) continue;
            const glm::vec3 eye = spawnEye(*origin);
            const glm::vec3 at = gamePointOf(eye);
            if (loaders) loaderEye = eye;
            if (inOpenSpace(search.space, eye) && playerFits(search, at.x, at.z, eye.z))
                starts.push_back(StartChoice{loaders ? -1 : int(i), eye});
            loaders = false;
        }
    if (starts.empty()) starts.push_back(StartChoice{-1, loaderEye});
    // The game starts every level looking the same way (along the file's
    // +x): a start whose first view is a wall a step ahead comes after those
    // that look into the map.
    for (StartChoice& start : starts) start.viewDepth = firstViewDepth(search, start.eye);
    std::stable_sort(starts.begin(), starts.end(),
                     [](const StartChoice& a, const StartChoice& b) { return a.viewDepth > b.viewDepth; });
    return starts;
}

// The places a search from one start finds.
MapPlaces placesFromStart(Search& search, const std::vector<LevelEntity>& entities, const StartChoice& start) {
    MapPlaces places;
    places.startEntity = start.entity;
    search.eye = start.eye;
    if (!floorBelow(search.rays, search.eye, floorReach, search.startFloor))
        search.startFloor = search.eye.z - (itemHeightAboveFloor - enemyHeightAboveFloor);
    search.grid = ReachGrid{};
    fillReachGrid(search);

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
            if (int(enemyPicks.size()) < enemyTotal && enemyOption(search, point, option)) floorEnemies.push_back(option);
            if (int(itemPicks.size()) < itemPlaceTotal && itemOption(search, point, option)) floorItems.push_back(option);
        }
        enemyPicks = spread(floorEnemies, search.eye, enemyTotal, enemyPicks);
        itemPicks = spread(floorItems, search.eye, itemPlaceTotal, itemPicks);
    }

    places.enemiesFound = int(enemyPicks.size());
    for (size_t i = 0; i < enemyPicks.size(); ++i) {
        places.enemyOrigins[i] = enemyPicks[i].file;
        places.enemyAngles[i] = enemyPicks[i].angle;
    }
    places.itemPlacesFound = int(itemPicks.size());
    for (size_t i = 0; i < itemPicks.size(); ++i) places.itemOrigins[i] = itemPicks[i].file;
    return places;
}

int placesScore(const MapPlaces& places) { return places.enemiesFound + places.itemPlacesFound; }

std::string number(float value) {
    std::ostringstream text;
    text << std::lround(value);
    return text.str();
}

}  // namespace

bool floorBelow(const LevelRays& rays, const glm::vec3& point, float reach, float& floorZ) {
    const RayHit hit = castRay(rays, point, glm::vec3(0.0f, 0.0f, -1.0f), reach);
    if (hit.face < 0) return false;
    // Meshes (models placed in the map, terrain, curved surfaces made into
    // meshes) carry no face normal: a mesh hit from above counts as floor.
    const bool mesh = glm::length(hit.normal) < 0.5f;
    if (!mesh && (hit.backFacing || hit.normal.z < 0.7f)) return false;
    floorZ = point.z - hit.distance;
    return true;
}

glm::vec3 startEyeInFile(const Level& level) {
    return filePointOf(playerStartPosition(level.playerStart));
}

bool placesChangeLevel(const MapPlaces& places) {
    return placesComplete(places) || places.startEntity >= 0;
}

bool placesComplete(const MapPlaces& places) {
    return places.enemiesFound == enemyTotal && places.itemPlacesFound == itemPlaceTotal;
}


MapPlaces chooseMapPlaces(const Level& level, const BspSpace& space, const Model& enemyModel,
                          const Model& playerModel) {
    // One enemy walks, never frozen, always moving.
    World world;
    buildCollisionWorld(world, level);
    world.game.enemyCount = 1;
    world.game.freezeActive = false;
    const LevelRays rays = makeLevelRays(level);
    Search search{level, space, rays, enemyModel, playerModel, startEyeInFile(level), 0.0f, ReachGrid{}, world};
    const std::vector<LevelEntity> entities = parseEntities(level.entities);
    // The loader's own start first; where the places around it fall short
    // (a start on a ledge above an arena walks at a height few floors
    // share), the other spawns, keeping the start that places most.
    const std::vector<StartChoice> starts = playableStarts(search, entities);
    MapPlaces best;
    for (size_t i = 0; i < starts.size() && i < mostStartsTried; ++i) {
        const MapPlaces places = placesFromStart(search, entities, starts[i]);
        if (i == 0 || placesScore(places) > placesScore(best)) best = places;
        if (placesComplete(best)) break;
    }
    return best;
}

std::string placesEntityText(const MapPlaces& places) {
    auto origin = [](const glm::vec3& p) { return number(p.x) + " " + number(p.y) + " " + number(p.z); };
    std::string text;
    for (int i = 0; i < places.enemiesFound; ++i)
        text += "{\n\"classname\" \"quendorax_enemy\"\n\"origin\" \"" + origin(places.enemyOrigins[i]) +
                "\"\n\"angle\" \"" + std::to_string(places.enemyAngles[i]) + "\"\n}\n";
    for (int i = 0; i < places.itemPlacesFound; ++i)
        text += "{\n\"classname\" \"quendorax_item\"\n\"origin\" \"" + origin(places.itemOrigins[i]) + "\"\n}\n";
    return text;
}

std::string levelWithPlaces(const std::string& bsp, const Level& level, const MapPlaces& places) {
    std::string entities = entitiesForInstall(level.entities, places.startEntity);
    while (!entities.empty() && entities.back() == '\0') entities.pop_back();
    if (!entities.empty() && entities.back() != '\n') entities += '\n';
    if (placesComplete(places)) entities += placesEntityText(places);
    entities += '\0';
    return withReplacedLumps(bsp, {{lumpEntities, entities}});
}
