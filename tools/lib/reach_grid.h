#pragma once
// The cells of an installed map the player reaches from a start, for the
// map's places (tools/lib/map_places.h): a grid of the game's collision
// cells over the world model's bounds, flooded at the start's one eye height
// or over floors by the game's floor rules (tools/lib/floor_flood.h),
// through the doors, buttons and lifts (tools/lib/mover_reach.h).

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "assets/level.h"
#include "game/player_fit.h"

// The reachability grid's cells.
constexpr float cellSize = playerFitCell;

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

struct Search;

// Sizes the grid over the world model's bounds; false when it has none or is too large.
bool layOutGrid(const Level& level, ReachGrid& grid);

// The cell nearest a point of the game's frame; -1 outside the grid.
int64_t cellOf(const ReachGrid& grid, float x, float z);

// Floods the grid from the search's start: over floors by the game's floor
// rules, riding lifts and opening the doors whose buttons it reaches, when
// `onFloors`, else at the start's one eye height.
void fillReachGrid(Search& search, bool onFloors);

// True when the player reaches a cell near the point (the game's frame), on
// the floor at `floorY` (the game's y) where the player walks on floors.
bool reachable(const Search& search, const glm::vec3& point, float floorY);

// Points the player reaches, one every floorSampleSpacing units, in the
// file's frame: places on the open floor. Walked at one height they stand
// at the start's eye height, on floors at an enemy's height above each.
std::vector<glm::vec3> reachedFloorPoints(const Search& search);
