#include "tools/lib/map_places.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include "assets/brush_entities.h"
#include "assets/entities.h"
#include "game/collision.h"
#include "game/enemies.h"
#include "game/game_state.h"
#include "game/level_triggers.h"
#include "game/player_fit.h"
#include "game/player_floor.h"
#include "game/world.h"
#include "gfx/window.h"
#include "tools/lib/bsp_writer.h"
#include "tools/lib/level_ray.h"

namespace {

// How far below a spawn or item entity its floor may lie (items float up to
// a few dozen units above theirs, spawns a little less).
constexpr float floorReach = 160.0f;
// On a level walked at one height (no floor under its start), a floor a
// place may have relative to the floor under the player's start: a place
// much lower is out of reach of a blast laid at the eye, and a much higher
// one is behind the steps up to it.
constexpr float lowestFloorBelowStart = 40.0f;
constexpr float highestFloorAboveStart = 16.0f;
// Two floors of one cell closer than this are one floor; a place's floor
// counts as reached when a reached floor of a cell near it is this close.
constexpr float sameFloor = 8.0f;
// The floors a search walks at most, so a huge map cannot run it for ever.
constexpr size_t mostFloorStates = 6'000'000;
// A fall or a flight the search follows: updates of this length, at most this many.
constexpr double carryStep = 0.02;
constexpr int mostCarrySteps = 1500;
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

// The cells the player can reach from the start, four-connected over the
// world model's bounds, and the floors reached in each (the feet's height,
// the game's y). A level walked at one height has the start's floor alone.
struct ReachGrid {
    float originX = 0.0f, originZ = 0.0f;  // the game's frame
    int64_t columns = 0, rows = 0;
    std::vector<uint8_t> reached;
    std::unordered_map<int64_t, std::vector<float>> floors;
    bool oneHeight = true;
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

// Sizes the grid over the world model's bounds; false when it has none or is too large.
bool layOutGrid(const Level& level, ReachGrid& grid) {
    if (level.models.empty()) return false;
    const BspModel& world = level.models[0];
    // The file's x and y bounds are the game's x and -z.
    grid.originX = world.mins[0] - cellSize;
    grid.originZ = gamePointOf(world.maxs).z - cellSize;
    grid.columns = int64_t((world.maxs[0] - world.mins[0]) / cellSize) + 3;
    grid.rows = int64_t((world.maxs[1] - world.mins[1]) / cellSize) + 3;
    if (!(grid.columns > 0 && grid.rows > 0) || grid.columns * grid.rows > mostCells) {
        grid.columns = grid.rows = 0;
        return false;
    }
    return true;
}

int64_t cellOf(const ReachGrid& grid, float x, float z) {
    const int64_t c = int64_t(std::floor((x - grid.originX) / cellSize + 0.5f));
    const int64_t r = int64_t(std::floor((z - grid.originZ) / cellSize + 0.5f));
    if (c < 0 || r < 0 || c >= grid.columns || r >= grid.rows) return -1;
    return r * grid.columns + c;
}

// Follows the world's player through the game's own update of the floor,
// the jump pads and the teleporters until it stands; false when it never
// does or falls out of the level.
bool carryUntilStanding(World& world) {
    for (int step = 0; step < mostCarrySteps; ++step) {
        const PlayerCarry carry = carryPlayer(world, carryStep);
        if (carry.backToStart) return false;
        if (!world.player.airborne && !carry.moved) return true;
    }
    return false;
}

void standAt(World& world, float x, float z, float feet) {
    Player& player = world.player;
    player = Player{};
    player.x = x;
    player.y = feet + world.eyeAboveFloor;
    player.z = z;
}

// The flood over floors by the game's own rules: from each floor reached,
// the four neighbouring cells are walked to with the walk's floor step
// (stairs, ramps, a drop off a ledge followed down to where it lands), and
// a floor whose body touches a jump pad or a teleporter is left the way the
// update carries the player from it.
void fillReachFloors(Search& search) {
    ReachGrid& grid = search.grid;
    World& world = search.world;
    struct State {
        float x, z, feet;
    };
    std::vector<State> queue;
    auto enter = [&](float x, float z, float feet) {
        const int64_t cell = cellOf(grid, x, z);
        if (cell < 0 || queue.size() >= mostFloorStates) return;
        std::vector<float>& floors = grid.floors[cell];
        for (float floor : floors)
            if (std::fabs(floor - feet) < sameFloor) return;
        floors.push_back(feet);
        grid.reached[size_t(cell)] = 1;
        queue.push_back(State{x, z, feet});
    };
    const glm::vec3 start = gamePointOf(search.eye);
    enter(start.x, start.z, start.y - world.eyeAboveFloor);
    for (size_t next = 0; next < queue.size(); ++next) {
        const State state = queue[next];
        standAt(world, state.x, state.z, state.feet);
        if (!carryUntilStanding(world)) continue;
        const Player& carried = world.player;
        if (carried.x != state.x || carried.z != state.z || carried.y != state.feet + world.eyeAboveFloor) {
            enter(carried.x, carried.z, carried.y - world.eyeAboveFloor);
            continue;
        }
        const int64_t cell = cellOf(grid, state.x, state.z);
        const int64_t column = cell % grid.columns, row = cell / grid.columns;
        const int64_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : steps) {
            const float x = grid.originX + float(column + step[0]) * cellSize;
            const float z = grid.originZ + float(row + step[1]) * cellSize;
            standAt(world, state.x, state.z, state.feet);
            const FloorStep floorStep = floorStepTo(world, x, z);
            if (!floorStep.allowed || !playerFits(search, x, z, floorStep.eyeY)) continue;
            if (floorStep.grounded) {
                enter(x, z, floorStep.eyeY - world.eyeAboveFloor);
                continue;
            }
            standAt(world, x, z, floorStep.eyeY - world.eyeAboveFloor);
            world.player.airborne = true;
            if (carryUntilStanding(world))
                enter(world.player.x, world.player.z, world.player.y - world.eyeAboveFloor);
        }
    }
}

// Floods the grid from the search's start: over floors by the game's floor
// rules when `onFloors`, else at the start's one eye height.
void fillReachGrid(Search& search, bool onFloors) {
    ReachGrid& grid = search.grid;
    grid.oneHeight = !onFloors;
    if (onFloors) {
        if (!layOutGrid(search.level, grid)) return;
        grid.reached.assign(size_t(grid.columns * grid.rows), 0);
        fillReachFloors(search);
        return;
    }
    if (!layOutGrid(search.level, grid)) return;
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

// True when the player reaches a cell near the point (the game's frame), on
// the floor at `floorY` (the game's y) where the player walks on floors.
bool reachable(const Search& search, const glm::vec3& point, float floorY) {
    const ReachGrid& grid = search.grid;
    const int64_t span = int64_t(reachSlack / cellSize);
    const int64_t c0 = int64_t(std::floor((point.x - grid.originX) / cellSize));
    const int64_t r0 = int64_t(std::floor((point.z - grid.originZ) / cellSize));
    for (int64_t r = r0 - span; r <= r0 + span; ++r)
        for (int64_t c = c0 - span; c <= c0 + span; ++c) {
            if (c < 0 || r < 0 || c >= grid.columns || r >= grid.rows) continue;
            const int64_t cell = r * grid.columns + c;
            if (grid.reached[size_t(cell)] != 1) continue;
            if (grid.oneHeight) return true;
            for (float floor : grid.floors.at(cell))
                if (std::fabs(floor - floorY) < stairHeight) return true;
        }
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

// Any floor the player reaches is in range; walked at one height, only
// floors near the start's.
bool floorInRange(const Search& search, float floorZ) {
    if (!search.grid.oneHeight) return true;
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
    const glm::vec3 file = option.file, at = gamePointOf(file);
    const float floorZ = file.z - enemyHeightAboveFloor;
    for (int angle = 0; angle < 360; angle += 45) {
        const float length = patrolLength(search, at, headingOfEntityAngle(angle), floorZ);
        if (length > option.length) option = Option{file, angle, length};
    }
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

// Points the player reaches, one every floorSampleSpacing units, in the
// file's frame: places on the open floor. Walked at one height they stand
// at the start's eye height, on floors at an enemy's height above each.
std::vector<glm::vec3> reachedFloorPoints(const Search& search) {
    std::vector<glm::vec3> points;
    const ReachGrid& grid = search.grid;
    const int64_t stride = int64_t(floorSampleSpacing / cellSize);
    for (int64_t r = 0; r < grid.rows; r += stride)
        for (int64_t c = 0; c < grid.columns; c += stride) {
            const int64_t cell = r * grid.columns + c;
            if (grid.reached[size_t(cell)] != 1) continue;
            const float x = grid.originX + float(c) * cellSize, z = grid.originZ + float(r) * cellSize;
            if (grid.oneHeight) {
                points.push_back(filePointOf(glm::vec3(x, search.eye.z, z)));
                continue;
            }
            for (float floor : grid.floors.at(cell))
                points.push_back(filePointOf(glm::vec3(x, floor + enemyHeightAboveFloor, z)));
        }
    return points;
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
    bool floorUnder = false;  // a floor within reach below: the player walks on floors from there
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
    // A start over no floor (above deep water, say) would be walked at one
    // height, so starts with a floor under them come first. The game starts
    // every level looking the same way (along the file's +x): among those, a
    // start whose first view is a wall a step ahead comes after those that
    // look into the map.
    for (StartChoice& start : starts) {
        start.viewDepth = firstViewDepth(search, start.eye);
        start.floorUnder =
            eyeHeightAboveFloor(search.world.collisionWorld, search.playerModel, gamePointOf(start.eye)) > 0.0f;
    }
    std::stable_sort(starts.begin(), starts.end(), [](const StartChoice& a, const StartChoice& b) {
        if (a.floorUnder != b.floorUnder) return a.floorUnder;
        return a.viewDepth > b.viewDepth;
    });
    return starts;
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
    search.eye = start.eye;
    if (!floorBelow(search.rays, search.eye, floorReach, search.startFloor))
        search.startFloor = search.eye.z - (itemHeightAboveFloor - enemyHeightAboveFloor);
    search.grid = ReachGrid{};
    // The player's floor rules take the eye's height above the start's floor.
    search.world.player = Player{};
    const glm::vec3 eye = gamePointOf(search.eye);
    search.world.player.x = eye.x;
    search.world.player.y = eye.y;
    search.world.player.z = eye.z;
    measureStartFloor(search.world);
    fillReachGrid(search, search.world.eyeAboveFloor > 0.0f);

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


namespace {

// The level as the game will have it (doors, buttons and lifts at rest) and
// the search's own world on it, with its one enemy walking, never frozen.
void prepareSearchWorld(const Level& parsed, const Model& playerModel, Level& level, World& world) {
    level = parsed;
    placeBrushEntities(level);
    useLevel(world, level);
    world.playerCollisionModel = playerModel;
    world.game.enemyCount = 1;
    world.game.freezeActive = false;
}

// The loader's own start first; where the places around it fall short, the
// other spawns, keeping the start that places most.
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

}  // namespace

MapPlaces chooseMapPlaces(const Level& parsed, const BspSpace& space, const Model& enemyModel,
                          const Model& playerModel) {
    Level level;
    World world;
    prepareSearchWorld(parsed, playerModel, level, world);
    const LevelRays rays = makeLevelRays(level);
    Search search{level, space, rays, enemyModel, playerModel, startEyeInFile(level), 0.0f, ReachGrid{}, world};
    return searchPlaces(search, parseEntities(level.entities));
}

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
    search.eye = startEyeInFile(level);
    if (places.startEntity >= 0 && size_t(places.startEntity) < entities.size())
        if (const std::string* origin = entityField(entities[size_t(places.startEntity)], "origin"))
            search.eye = spawnEye(*origin);
    if (!floorBelow(rays, search.eye, floorReach, search.startFloor))
        search.startFloor = search.eye.z - (itemHeightAboveFloor - enemyHeightAboveFloor);
    const glm::vec3 eye = gamePointOf(search.eye);
    world.player = Player{};
    world.player.x = eye.x;
    world.player.y = eye.y;
    world.player.z = eye.z;
    measureStartFloor(world);
    const float eyeAboveFloor = world.eyeAboveFloor;
    if (eyeAboveFloor <= 0.0f) return reach;
    search.grid = ReachGrid{};
    fillReachGrid(search, true);
    const ReachGrid floors = search.grid;
    search.grid = ReachGrid{};
    fillReachGrid(search, false);
    const ReachGrid& oneHeight = search.grid;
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
                from.z -= hit.distance + 0.5f;
                if (!floorBelow(rays, glm::vec3(from.x, from.y, from.z + 1.0f), 2.0f, floorZ)) continue;
                if (!playerFits(search, x, z, floorZ + eyeAboveFloor)) continue;
                // A floor in a hazard is none to walk on.
                standAt(world, x, z, floorZ);
                if (playerInHazard(world)) continue;
                ++reach.walkable;
                if (oneHeight.reached[size_t(cell)] == 1 && std::fabs(floorZ - search.startFloor) < stairHeight)
                    ++reach.reachedAtOneHeight;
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
    return withEntityLump(bsp, entitiesForInstall(level.entities, places.startEntity),
                          placesComplete(places) ? placesEntityText(places) : "");
}
