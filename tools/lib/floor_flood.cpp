#include "tools/lib/floor_flood.h"

#include <cmath>
#include <vector>

#include "assets/frame_turn.h"
#include "game/player_floor.h"
#include "tools/lib/place_search.h"

namespace {

// The floors a search walks at most, so a huge map cannot run it for ever.
constexpr size_t mostFloorStates = 6'000'000;
// A fall or a flight the search follows: updates of this length, at most this many.
constexpr double carryStep = 0.02;
constexpr int mostCarrySteps = 1500;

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

}  // namespace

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
    enter(start.x, start.z, start.y - world.rules.eyeAboveFloor);
    for (size_t next = 0; next < queue.size(); ++next) {
        const State state = queue[next];
        standAt(world, state.x, state.z, state.feet);
        if (!carryUntilStanding(world)) continue;
        const Player& carried = world.player;
        if (carried.x != state.x || carried.z != state.z || carried.y != state.feet + world.rules.eyeAboveFloor) {
            enter(carried.x, carried.z, carried.y - world.rules.eyeAboveFloor);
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
                enter(x, z, floorStep.eyeY - world.rules.eyeAboveFloor);
                continue;
            }
            standAt(world, x, z, floorStep.eyeY - world.rules.eyeAboveFloor);
            world.player.airborne = true;
            if (carryUntilStanding(world))
                enter(world.player.x, world.player.z, world.player.y - world.rules.eyeAboveFloor);
        }
    }
}
