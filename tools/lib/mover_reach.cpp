#include "tools/lib/mover_reach.h"

#include <algorithm>
#include <cmath>

#include "game/bounding_tree.h"
#include "game/player_floor.h"
#include "game/world.h"
#include "tools/lib/floor_flood.h"
#include "tools/lib/place_search.h"

namespace {

// A mover's triangle carried to where the mover stands, with its bounds.
CollisionTriangle placedTriangle(const CollisionTriangle& own, const MoverPlace& place) {
    CollisionTriangle placed;
    for (int j = 0; j < 3; ++j) {
        const glm::vec3 corner =
            place.turn * glm::vec3(own.corners[j][0], own.corners[j][1], own.corners[j][2]) + place.offset;
        for (int q = 0; q < 3; ++q) placed.corners[j][q] = corner[q];
    }
    for (int q = 0; q < 3; ++q) {
        placed.bounds.mins[q] = std::min({placed.corners[0][q], placed.corners[1][q], placed.corners[2][q]});
        placed.bounds.maxs[q] = std::max({placed.corners[0][q], placed.corners[1][q], placed.corners[2][q]});
    }
    return placed;
}

// The bounds of a mover's solid triangles where it stands now; false when it has none.
// (A lift's model bounds are those it was built at, above the lowered faces.)
bool shapeBounds(const Movers& movers, size_t m, Box& bounds) {
    bool any = false;
    for (const CollisionTriangle& own : movers.shapes[m].triangles) {
        const CollisionTriangle placed = placedTriangle(own, movers.movers[m].place);
        if (!any) bounds = placed.bounds;
        else growBox(bounds, placed.bounds);
        any = true;
    }
    return any;
}

bool opensByFire(const Mover& mover) { return mover.kind == MoverKind::plat && mover.targetName >= 0; }

// A train's corners are followed this far at most.
constexpr int mostTrainStops = 32;

// A train that has a first corner to rest at.
bool ridesCorners(const Movers& movers, const Mover& mover) {
    return mover.kind == MoverKind::train && mover.fromCorner >= 0 && size_t(mover.fromCorner) < movers.corners.size();
}

// What the player rides: the lifts a touch sends up and those fired, to
// their raised tops, and the trains, from corner to corner along their way.
std::vector<MoverRide> rides(const Movers& movers, const std::vector<uint8_t>& opened) {
    std::vector<MoverRide> found;
    for (size_t m = 0; m < movers.movers.size(); ++m) {
        const Mover& mover = movers.movers[m];
        MoverRide ride;
        if (mover.kind == MoverKind::plat && (!opensByFire(mover) || opened[m])) {
            if (mover.second.y > mover.first.y) ride.stops.push_back(mover.second - mover.first);
        } else if (ridesCorners(movers, mover)) {
            const glm::vec3 rest = movers.corners[size_t(mover.fromCorner)].point;
            std::vector<bool> seen(movers.corners.size(), false);
            for (int32_t c = mover.fromCorner; c >= 0 && size_t(c) < movers.corners.size() && !seen[size_t(c)] &&
                                               ride.stops.size() < size_t(mostTrainStops);
                 c = movers.corners[size_t(c)].next) {
                seen[size_t(c)] = true;
                if (c != mover.fromCorner) ride.stops.push_back(movers.corners[size_t(c)].point - rest);
            }
        }
        if (!ride.stops.empty() && shapeBounds(movers, m, ride.rest)) found.push_back(ride);
    }
    return found;
}

// True when nothing of the level lies on the line short of its end, which
// may touch the wall the button is set in: the line is walked in short
// pieces, each the box around it.
bool lineIsClear(const CollisionWorld& level, const glm::vec3& from, const glm::vec3& to) {
    constexpr float piece = 4.0f, shortOfEnd = 2.0f;
    const float length = glm::length(to - from);
    if (length <= shortOfEnd) return true;
    const glm::vec3 way = (to - from) / length;
    for (float along = 0.0f; along < length - shortOfEnd; along += piece) {
        const glm::vec3 a = from + way * along, b = from + way * std::min(along + piece, length - shortOfEnd);
        if (boxHitsWorld(level, (a + b) * 0.5f, glm::abs(b - a) * 0.5f + glm::vec3(0.01f))) return false;
    }
    return true;
}

// True when a reached floor's player stands within `slack` of the box
// (the game's frame) across, and the box reaches from the feet to `above`
// over them; a button also needs a clear line from the body's middle to it.
bool reachedNear(const Search& search, const Box& box, float slack, float above, bool lineToIt) {
    const ReachGrid& grid = search.grid;
    const World& world = search.world;
    const CentredBox body = flatBoxOf(world.rules.playerBox, glm::vec3(0.0f));
    const float spanX = slack + body.half.x, spanZ = slack + body.half.z;
    const int64_t c0 = std::max<int64_t>(0, int64_t(std::floor((box.mins.x - spanX - grid.originX) / cellSize)));
    const int64_t c1 = std::min(grid.columns - 1, int64_t(std::ceil((box.maxs.x + spanX - grid.originX) / cellSize)));
    const int64_t r0 = std::max<int64_t>(0, int64_t(std::floor((box.mins.z - spanZ - grid.originZ) / cellSize)));
    const int64_t r1 = std::min(grid.rows - 1, int64_t(std::ceil((box.maxs.z + spanZ - grid.originZ) / cellSize)));
    for (int64_t r = r0; r <= r1; ++r)
        for (int64_t c = c0; c <= c1; ++c) {
            const int64_t cell = r * grid.columns + c;
            if (grid.reached[size_t(cell)] != 1) continue;
            const float x = grid.originX + float(c) * cellSize, z = grid.originZ + float(r) * cellSize;
            if (x + spanX < box.mins.x || x - spanX > box.maxs.x || z + spanZ < box.mins.z || z - spanZ > box.maxs.z)
                continue;
            const auto found = grid.floors.find(cell);
            if (found == grid.floors.end()) continue;
            for (float feet : found->second) {
                if (box.maxs.y < feet || box.mins.y > feet + above) continue;
                if (!lineToIt) return true;
                // A button behind a wall or a shut door is not pressed from here.
                const glm::vec3 from(x, feet + mapBodyHeight * 0.5f, z);
                const glm::vec3 to = glm::clamp(from, box.mins, box.maxs);
                if (lineIsClear(world.rules.collisionWorld, from, to)) return true;
            }
        }
    return false;
}

// Every mover, relay and delay the fired names get to, and the names they fire in turn.
void passFires(const Movers& movers, std::vector<int32_t> queue, std::vector<uint8_t>& opened) {
    std::vector<uint8_t> fired(movers.names.size(), 0);
    while (!queue.empty()) {
        const int32_t name = queue.back();
        queue.pop_back();
        if (name < 0 || size_t(name) >= fired.size() || fired[size_t(name)]) continue;
        fired[size_t(name)] = 1;
        for (const MoverRelay& relay : movers.relays)
            if (relay.name == name) queue.push_back(relay.target);
        for (size_t m = 0; m < movers.movers.size(); ++m) {
            const Mover& mover = movers.movers[m];
            if (mover.targetName != name) continue;
            // A door's team moves as one, and a mover fires its own target when it gets there.
            for (size_t t = 0; t < movers.movers.size(); ++t) {
                const Mover& member = movers.movers[t];
                if (t != m && (mover.team < 0 || member.team != mover.team)) continue;
                opened[t] = 1;
                if (member.target >= 0) queue.push_back(member.target);
            }
        }
    }
}

}  // namespace

CollisionWorld collisionWithMovers(const CollisionWorld& level, const Movers& movers,
                                   const std::vector<uint8_t>& solid) {
    CollisionWorld world = level;
    for (size_t m = 0; m < movers.movers.size() && m < movers.shapes.size() && m < solid.size(); ++m) {
        if (!solid[m]) continue;
        for (const CollisionTriangle& own : movers.shapes[m].triangles)
            world.triangles.push_back(placedTriangle(own, movers.movers[m].place));
        for (const CollisionTriangle& own : movers.shapes[m].unboundedTriangles)
            world.unboundedTriangles.push_back(placedTriangle(own, movers.movers[m].place));
    }
    world.nodes = buildBoundingTree(world.triangles, [](const CollisionTriangle& triangle) { return triangle.bounds; });
    return world;
}

std::vector<uint8_t> firedDoors(const Movers& movers) {
    std::vector<uint8_t> shut(movers.movers.size(), 0);
    for (size_t m = 0; m < movers.movers.size(); ++m) {
        const Mover& door = movers.movers[m];
        if (door.kind != MoverKind::door || door.targetName < 0) continue;
        for (size_t t = 0; t < movers.movers.size(); ++t)
            if (t == m || (door.team >= 0 && movers.movers[t].team == door.team)) shut[t] = 1;
    }
    return shut;
}

bool openReachedFires(const Search& search, std::vector<uint8_t>& opened) {
    const Movers& movers = search.world.movers;
    std::vector<int32_t> fires;
    for (size_t m = 0; m < movers.movers.size(); ++m) {
        const Mover& button = movers.movers[m];
        Box bounds;
        if (button.kind != MoverKind::button || button.target < 0 || !shapeBounds(movers, m, bounds)) continue;
        // Pressed within an arm's reach, up to what a jump lifts the hand to.
        if (reachedNear(search, bounds, buttonPressReach, mapBodyHeight + jumpRise, true))
            fires.push_back(button.target);
    }
    for (const MoverTrigger& trigger : movers.triggers)
        if (trigger.kind == MoverTriggerKind::multiple && reachedNear(search, trigger.volume, 0.0f, mapBodyHeight, false))
            fires.push_back(trigger.target);
    std::vector<uint8_t> now = opened;
    passFires(movers, fires, now);
    bool more = false;
    for (size_t m = 0; m < now.size(); ++m)
        more = more || (now[m] && !opened[m] && (movers.movers[m].kind == MoverKind::door || opensByFire(movers.movers[m])));
    opened = now;
    return more;
}

void fillReachThroughMovers(Search& search) {
    World& world = search.world;
    const Movers& movers = world.movers;
    ReachGrid& grid = search.grid;
    const std::vector<uint8_t> shut = firedDoors(movers);
    bool anyMover = false;
    for (size_t m = 0; m < movers.movers.size(); ++m)
        anyMover = anyMover || shut[m] || movers.movers[m].kind == MoverKind::plat || ridesCorners(movers, movers.movers[m]);
    if (!anyMover) {
        fillReachFloors(search);
        return;
    }
    CollisionWorld level = std::move(world.rules.collisionWorld);
    std::vector<uint8_t> opened(movers.movers.size(), 0);
    for (int round = 0;; ++round) {
        // Lifts stand lowered and trains at their first corners, their tops
        // a floor; the shut doors stand where they rest.
        std::vector<uint8_t> solid(movers.movers.size(), 0);
        for (size_t m = 0; m < movers.movers.size(); ++m)
            solid[m] = (shut[m] && !opened[m]) || movers.movers[m].kind == MoverKind::plat ||
                       ridesCorners(movers, movers.movers[m]);
        world.rules.collisionWorld = collisionWithMovers(level, movers, solid);
        grid.reached.assign(size_t(grid.columns * grid.rows), 0);
        grid.floors.clear();
        fillReachFloors(search, rides(movers, opened));
        if (round + 1 >= mostMoverRounds || !openReachedFires(search, opened)) break;
    }
    world.rules.collisionWorld = std::move(level);
}
