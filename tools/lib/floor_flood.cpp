#include "tools/lib/floor_flood.h"

#include <algorithm>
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

struct State {
    float x, z, feet;
};

// The middle of the player's footprint at (x, z), half this wide each way,
// is where a floor holds the player (as in the game's floor rules).
constexpr float floorColumnHalf = 4.0f;

// The level's highest point in the footprint's middle at (x, z) between
// `bottom` and `top`, when it is a floor a player can stand on.
bool floorInColumn(const World& world, float x, float z, float top, float bottom, float& height) {
    const CentredBox box = flatBoxOf(world.rules.playerBox, glm::vec3(x, 0.0f, z));
    const FloorProbe probe =
        probeFloor(world.rules.collisionWorld,
                   FloorColumn{{box.centre.x, box.centre.z, std::min(box.half.x, floorColumnHalf),
                                std::min(box.half.z, floorColumnHalf)},
                               top, bottom});
    if (!probe.found || probe.height >= top || probe.flatness < walkableFlatness) return false;
    height = probe.height;
    return true;
}

// True when the level cuts into the box that holds the player's footprint at
// both (x0, z0) and (x1, z1), from height `low` to `high`.
bool bodyWayHits(const World& world, float x0, float z0, float x1, float z1, float low, float high) {
    const CentredBox a = flatBoxOf(world.rules.playerBox, glm::vec3(x0, 0.0f, z0));
    const CentredBox b = flatBoxOf(world.rules.playerBox, glm::vec3(x1, 0.0f, z1));
    const glm::vec3 mins(std::min(a.centre.x - a.half.x, b.centre.x - b.half.x), low,
                         std::min(a.centre.z - a.half.z, b.centre.z - b.half.z));
    const glm::vec3 maxs(std::max(a.centre.x + a.half.x, b.centre.x + b.half.x), high,
                         std::max(a.centre.z + a.half.z, b.centre.z + b.half.z));
    return boxHitsWorld(world.rules.collisionWorld, (mins + maxs) * 0.5f, (maxs - mins) * 0.5f);
}

// A jump up onto the floor at (x, z) next to `from`: higher than a stair,
// within jumpRise, with room for the body to rise from its own floor and
// to cross over the ledge onto it.
bool jumpUpTo(const World& world, const State& from, float x, float z, float& landing) {
    if (!floorInColumn(world, x, z, from.feet + jumpRise, from.feet + stairHeight, landing)) return false;
    const float bodyTop = landing + mapBodyHeight;
    return !bodyWayHits(world, from.x, from.z, from.x, from.z, from.feet + stairHeight, bodyTop) &&
           !bodyWayHits(world, from.x, from.z, x, z, landing + 1.0f, bodyTop);
}

// A running jump off the ledge at `from` over the cell (edgeX, edgeZ) past
// it, one step (stepX, stepZ) away: the first floor beyond the gap, up to
// longestJumpAcross ahead, that lies no higher than the ledge and not lower
// than the jump rises, with room for the arc over the way there. False at a
// wall or a floor higher than the ledge, and where the first floor ahead is
// no landing.
bool jumpAcrossFrom(const World& world, const State& from, float edgeX, float edgeZ, float stepX, float stepZ,
                    float& x, float& z, float& landing) {
    for (int cells = 2; float(cells) * cellSize <= longestJumpAcross; ++cells) {
        x = edgeX + stepX * float(cells - 1);
        z = edgeZ + stepZ * float(cells - 1);
        const CentredBox box = flatBoxOf(world.rules.playerBox, glm::vec3(x, 0.0f, z));
        const FloorProbe probe = probeFloor(
            world.rules.collisionWorld,
            FloorColumn{{box.centre.x, box.centre.z, std::min(box.half.x, floorColumnHalf),
                         std::min(box.half.z, floorColumnHalf)},
                        from.feet + stairHeight, from.feet - jumpRise});
        if (!probe.found) continue;
        if (probe.height > from.feet || probe.flatness < walkableFlatness) return false;
        landing = probe.height;
        return !bodyWayHits(world, from.x, from.z, x, z, from.feet + stairHeight,
                            from.feet + jumpRise + mapBodyHeight);
    }
    return false;
}

// The floors a ride reaches at a stop: at its top's height there, over its
// footprint and beside it, where the body has room to walk from the nearest
// point of its top.
template <typename Enter>
void rideTo(const Search& search, const MoverRide& ride, const glm::vec3& stop, Enter enter) {
    const World& world = search.world;
    const ReachGrid& grid = search.grid;
    const Box at{ride.rest.mins + stop, ride.rest.maxs + stop};
    const float top = at.maxs.y;
    const int64_t c0 = int64_t(std::floor((at.mins.x - besideRide - grid.originX) / cellSize));
    const int64_t c1 = int64_t(std::ceil((at.maxs.x + besideRide - grid.originX) / cellSize));
    const int64_t r0 = int64_t(std::floor((at.mins.z - besideRide - grid.originZ) / cellSize));
    const int64_t r1 = int64_t(std::ceil((at.maxs.z + besideRide - grid.originZ) / cellSize));
    for (int64_t r = std::max<int64_t>(r0, 0); r <= std::min(r1, grid.rows - 1); ++r)
        for (int64_t c = std::max<int64_t>(c0, 0); c <= std::min(c1, grid.columns - 1); ++c) {
            const float x = grid.originX + float(c) * cellSize, z = grid.originZ + float(r) * cellSize;
            float landing = 0.0f;
            if (!floorInColumn(world, x, z, top + stairHeight, top - stairHeight, landing)) continue;
            const float fromX = std::clamp(x, at.mins.x, at.maxs.x), fromZ = std::clamp(z, at.mins.z, at.maxs.z);
            if (bodyWayHits(world, fromX, fromZ, x, z, std::max(top, landing) + 1.0f, landing + mapBodyHeight))
                continue;
            if (playerFits(search, x, z, landing + world.rules.eyeAboveFloor)) enter(x, z, landing);
        }
}

}  // namespace

void fillReachFloors(Search& search, const std::vector<MoverRide>& rides) {
    ReachGrid& grid = search.grid;
    World& world = search.world;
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
    std::vector<bool> ridden(rides.size(), false);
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
        // Standing on a ride's top where it rests: one ride is enough for every floor it reaches.
        for (size_t l = 0; l < rides.size(); ++l) {
            const Box& rest = rides[l].rest;
            if (ridden[l] || state.x < rest.mins.x || state.x > rest.maxs.x || state.z < rest.mins.z ||
                state.z > rest.maxs.z || std::fabs(state.feet - rest.maxs.y) >= sameFloor)
                continue;
            ridden[l] = true;
            for (const glm::vec3& stop : rides[l].stops) rideTo(search, rides[l], stop, enter);
        }
        const int64_t cell = cellOf(grid, state.x, state.z);
        const int64_t column = cell % grid.columns, row = cell / grid.columns;
        const int64_t steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : steps) {
            const float x = grid.originX + float(column + step[0]) * cellSize;
            const float z = grid.originZ + float(row + step[1]) * cellSize;
            standAt(world, state.x, state.z, state.feet);
            const FloorStep floorStep = floorStepTo(world, x, z);
            float landing = 0.0f;
            if (!floorStep.allowed) {
                if (jumpUpTo(world, state, x, z, landing) &&
                    playerFits(search, x, z, landing + world.rules.eyeAboveFloor))
                    enter(x, z, landing);
                continue;
            }
            if (!playerFits(search, x, z, floorStep.eyeY)) continue;
            if (floorStep.grounded) {
                enter(x, z, floorStep.eyeY - world.rules.eyeAboveFloor);
                continue;
            }
            float acrossX = 0.0f, acrossZ = 0.0f;
            if (jumpAcrossFrom(world, state, x, z, float(step[0]) * cellSize, float(step[1]) * cellSize, acrossX,
                               acrossZ, landing) &&
                playerFits(search, acrossX, acrossZ, landing + world.rules.eyeAboveFloor))
                enter(acrossX, acrossZ, landing);
            standAt(world, x, z, floorStep.eyeY - world.rules.eyeAboveFloor);
            world.player.airborne = true;
            if (carryUntilStanding(world))
                enter(world.player.x, world.player.z, world.player.y - world.rules.eyeAboveFloor);
        }
    }
}
