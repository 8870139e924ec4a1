/*
 * Lays a grid of cells over the world model and records which of them the player gets to from the
 * search's start, then answers questions from that record. fillReachGrid comes first: it sizes the
 * grid, clears the marks and has them set, either by a flood at eye height or by the mover search
 * over floors. reachable and reachedFloorPoints then only read the marks, and the floor heights
 * where the level is walked on floors.
 */
#include "tools/lib/reach_grid.h"

#include <cmath>

#include "assets/frame_turn.h"
#include "game/player_floor.h"
#include "tools/lib/floor_flood.h"
#include "tools/lib/mover_reach.h"
#include "tools/lib/place_search.h"

namespace {

// How near a reached cell must be to a place, and the most cells a grid may have.
constexpr float reachSlack = 64.0f;
constexpr int64_t mostCells = 4'000'000;
// Where the map's entities offer too few places, points of the floor the
// player reaches are tried too, one every this many units.
constexpr float floorSampleSpacing = 64.0f;

}  // namespace

// The origin lies one cell outside the smallest corner, and the 3 added cells cover that margin,
// the rounding down and the far edge: a world 10.5 cells wide gets 13 columns, the last one 11
// cells past its low side.
bool layOutGrid(const Level& level, ReachGrid& grid) {
    if (level.models.empty()) return false;
    const BspModel& world = level.models[0];
    // The file's x and y bounds are the game's x and -z.
    grid.originX = world.mins[0] - cellSize;
    // The game's z is the file's -y, so the largest y gives the smallest z.
    grid.originZ = gamePointOf(world.maxs).z - cellSize;
    grid.columns = int64_t((world.maxs[0] - world.mins[0]) / cellSize) + 3;
    grid.rows = int64_t((world.maxs[1] - world.mins[1]) / cellSize) + 3;
    if (!(grid.columns > 0 && grid.rows > 0) || grid.columns * grid.rows > mostCells) {
        // With no columns or rows, the bounds checks turn down every cell, so later queries find
        // nothing instead of reading an unsized array.
        grid.columns = grid.rows = 0;
        return false;
    }
    return true;
}

// Cell c stands for the point originX + c * cellSize, so adding a half before the floor picks the
// nearest one: 2.6 cells from the origin gives 3, 2.4 gives 2.
int64_t cellOf(const ReachGrid& grid, float x, float z) {
    const int64_t c = int64_t(std::floor((x - grid.originX) / cellSize + 0.5f));
    const int64_t r = int64_t(std::floor((z - grid.originZ) / cellSize + 0.5f));
    if (c < 0 || r < 0 || c >= grid.columns || r >= grid.rows) return -1;
    return r * grid.columns + c;
}

void fillReachGrid(Search& search, bool onFloors) {
    ReachGrid& grid = search.grid;
    grid.oneHeight = !onFloors;
    if (onFloors) {
        if (!layOutGrid(search.level, grid)) return;
        // The marks must be sized and zeroed before the mover search runs on the grid.
        grid.reached.assign(size_t(grid.columns * grid.rows), 0);
        fillReachThroughMovers(search);
        return;
    }
    if (!layOutGrid(search.level, grid)) return;
    grid.reached.assign(size_t(grid.columns * grid.rows), 0);
    const glm::vec3 start = gamePointOf(search.eye);
    const int64_t c0 = int64_t(std::floor((start.x - grid.originX) / cellSize));
    const int64_t r0 = int64_t(std::floor((start.z - grid.originZ) / cellSize));
    // A start outside the grid leaves every cell unreached.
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

bool reachable(const Search& search, const glm::vec3& point, float floorY) {
    const ReachGrid& grid = search.grid;
    // Whole cells only: cells of 16 units would give a span of 4, a square of 9 by 9 cells.
    const int64_t span = int64_t(reachSlack / cellSize);
    const int64_t c0 = int64_t(std::floor((point.x - grid.originX) / cellSize));
    const int64_t r0 = int64_t(std::floor((point.z - grid.originZ) / cellSize));
    for (int64_t r = r0 - span; r <= r0 + span; ++r)
        for (int64_t c = c0 - span; c <= c0 + span; ++c) {
            if (c < 0 || r < 0 || c >= grid.columns || r >= grid.rows) continue;
            const int64_t cell = r * grid.columns + c;
            if (grid.reached[size_t(cell)] != 1) continue;
            if (grid.oneHeight) return true;
            // In floor mode a cell marked 1 must have an entry in floors, since at() throws
            // without one.
            for (float floor : grid.floors.at(cell))
                if (std::fabs(floor - floorY) < stairHeight) return true;
        }
    return false;
}

std::vector<glm::vec3> reachedFloorPoints(const Search& search) {
    std::vector<glm::vec3> points;
    const ReachGrid& grid = search.grid;
    // cellSize must not exceed floorSampleSpacing, or the stride is 0 and the loops never advance.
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
            // Floors above one another in a cell each give a point.
            for (float floor : grid.floors.at(cell))
                points.push_back(filePointOf(glm::vec3(x, floor + enemyHeightAboveFloor, z)));
        }
    return points;
}
