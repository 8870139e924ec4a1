#include "game/player_floor.h"

#include <algorithm>
#include <cmath>

#include "game/camera.h"
#include "game/map_movement.h"
#include "game/world.h"

namespace {

// The walk's look-ahead is carried over the floor in pieces this long, so
// a ramp of 45 degrees rises less than a stair in each.
constexpr int lookAheadPieces = 12;
// Updates longer than this are taken as this long, so a stall never throws the player through a floor.
constexpr double longestCarry = 0.1;

// The footprint of the player's flat box at (x, z).
Footprint footprintOf(const ModelBox& model, float x, float z) {
    const CentredBox box = flatBoxOf(model, glm::vec3(x, 0.0f, z));
    return {box.centre.x, box.centre.z, box.half.x, box.half.z};
}

// The floor is looked for under the middle of the footprint, a square of
// this half size: what the box's sides meet is the flat box's business, so
// a low wainscot the box overhangs by a few units is no floor and no wall,
// and a ledge is left once the middle is past its edge.
constexpr float floorColumnHalf = 4.0f;

Footprint floorColumnOf(const ModelBox& model, float x, float z) {
    const Footprint f = footprintOf(model, x, z);
    return {f.x, f.z, std::min(f.halfX, floorColumnHalf), std::min(f.halfZ, floorColumnHalf)};
}

// The flat box with the eye at `eye` swept up or down to eye height `toY`.
bool slabSweepHits(const World& world, const glm::vec3& eye, float toY) {
    const CentredBox from = flatBoxOf(world.rules.playerBox, eye);
    const float rise = toY - eye.y;
    return boxHitsWorld(world.rules.collisionWorld, from.centre + glm::vec3(0.0f, rise * 0.5f, 0.0f),
                        from.half + glm::vec3(0.0f, std::fabs(rise) * 0.5f, 0.0f));
}

// The flat box with the eye at `eye` swept level to (toX, toZ).
bool slabPathHits(const World& world, const glm::vec3& eye, float toX, float toZ) {
    const CentredBox from = flatBoxOf(world.rules.playerBox, eye);
    const glm::vec3 step(toX - eye.x, 0.0f, toZ - eye.z);
    return boxHitsWorld(world.rules.collisionWorld, from.centre + step * 0.5f, from.half + glm::abs(step) * 0.5f);
}

// The floor a footprint with its feet at `feetAt` stands on: what lies from
// a stair below to a stair above, by the rules of a step.
FloorStep stepOnFloor(const CollisionWorld& collision, const ModelBox& model, const glm::vec3& feetAt,
                      float eyeAboveFloor) {
    const float x = feetAt.x, z = feetAt.z, feet = feetAt.y;
    FloorStep step;
    step.eyeY = feet + eyeAboveFloor;
    const Footprint f = floorColumnOf(model, x, z);
    const float top = feet + stairHeight;
    const FloorProbe probe = probeFloor(collision, {f, top, feet - stairHeight});
    if (!probe.found) {
        // Past an edge with the middle, the player still stands on it while
        // any of the footprint does, so that the flat box falls clear of it.
        const Footprint whole = footprintOf(model, x, z);
        const FloorProbe edge = probeFloor(collision, {whole, feet, feet - stairHeight});
        if (edge.found) {
            step.grounded = true;
            step.eyeY = edge.height + eyeAboveFloor;
        }
        return step;
    }
    // A wall in the column reaches its top: higher than a stair.
    if (probe.height >= top) {
        step.allowed = false;
        return step;
    }
    if (probe.height > feet && probe.flatness < walkableFlatness) {
        step.allowed = false;
        return step;
    }
    step.grounded = true;
    step.eyeY = probe.height + eyeAboveFloor;
    return step;
}

// A box of the game's frame touches the player's body: the footprint from
// the feet to the eye, or on an installed map the body's box.
bool touches(const World& world, const Box& box) {
    const Player& player = world.player;
    if (world.rules.movement == PlayerMovement::mapMovement) {
        const CentredBox body = bodyBoxAt(world.rules, glm::vec3(player.x, player.y, player.z));
        const glm::vec3 low = body.centre - body.half, high = body.centre + body.half;
        return high.x >= box.mins.x && low.x <= box.maxs.x && high.y >= box.mins.y && low.y <= box.maxs.y &&
               high.z >= box.mins.z && low.z <= box.maxs.z;
    }
    const Footprint f = footprintOf(world.rules.playerBox, player.x, player.z);
    const float feet = player.y - world.rules.eyeAboveFloor;
    return f.x + f.halfX >= box.mins.x && f.x - f.halfX <= box.maxs.x && f.z + f.halfZ >= box.mins.z &&
           f.z - f.halfZ <= box.maxs.z && player.y >= box.mins.y && feet <= box.maxs.y;
}

// Jump pads set the flight's speed while touched; a teleporter moves the
// player at once, to stand or fall at its destination.
void touchTriggers(World& world) {
    Player& player = world.player;
    for (const JumpPad& pad : world.rules.triggers.jumpPads) {
        if (!touches(world, pad.box)) continue;
        player.airborne = true;
        player.fallSpeed = pad.launch.y;
        player.flightX = pad.launch.x;
        player.flightZ = pad.launch.z;
    }
    for (const Teleporter& teleporter : world.rules.triggers.teleporters) {
        if (!touches(world, teleporter.box)) continue;
        player.x = teleporter.destination.x;
        player.y = teleporter.destination.y;
        player.z = teleporter.destination.z;
        player.heading = teleporter.heading;
        player.airborne = true;
        player.fallSpeed = player.flightX = player.flightZ = 0.0f;
        player.teleports += 1;
        break;
    }
}

// One piece of a fall or flight: across first (a wall stops the flight),
// then up (a ceiling stops the rise) or down (the first floor in the way
// is landed on, as is a floor up to a stair above the feet).
void flyOrFall(World& world, float dt) {
    const LevelRules& rules = world.rules;
    Player& player = world.player;
    const float before = player.fallSpeed;
    player.fallSpeed = before - mapGravity * dt;
    float rise = (before + player.fallSpeed) * 0.5f * dt;
    const float x = player.x + player.flightX * dt, z = player.z + player.flightZ * dt;
    if (x != player.x || z != player.z) {
        if (slabPathHits(world, glm::vec3(player.x, player.y, player.z), x, z)) {
            player.flightX = player.flightZ = 0.0f;
        } else {
            player.x = x;
            player.z = z;
        }
    }
    if (rise > 0.0f) {
        if (slabSweepHits(world, glm::vec3(player.x, player.y, player.z), player.y + rise)) {
            player.fallSpeed = 0.0f;
            rise = 0.0f;
        }
        player.y += rise;
        return;
    }
    const Footprint f = floorColumnOf(rules.playerBox, player.x, player.z);
    const float feet = player.y - rules.eyeAboveFloor;
    const FloorProbe probe = probeFloor(rules.collisionWorld, {f, feet + stairHeight, feet + rise});
    if (probe.found && probe.height < feet + stairHeight) {
        player.y = probe.height + rules.eyeAboveFloor;
        player.airborne = false;
        player.fallSpeed = player.flightX = player.flightZ = 0.0f;
        return;
    }
    player.y += rise;
}

}  // namespace

float eyeHeightAboveFloor(const CollisionWorld& collision, const ModelBox& playerBox, const glm::vec3& eye) {
    const Footprint f = floorColumnOf(playerBox, eye.x, eye.z);
    const CentredBox box = flatBoxOf(playerBox, eye);
    const float top = box.centre.y - box.half.y;
    const FloorProbe probe = probeFloor(collision, {f, top, eye.y - startFloorReach});
    if (!probe.found || probe.height >= top) return 0.0f;
    return eye.y - probe.height;
}

void measureStartFloor(World& world) {
    LevelRules& rules = world.rules;
    const Player& player = world.player;
    rules.eyeAboveFloor =
        eyeHeightAboveFloor(rules.collisionWorld, rules.playerBox, glm::vec3(player.x, player.y, player.z));
}

FloorStep floorStepTo(const World& world, float x, float z) {
    const LevelRules& rules = world.rules;
    const Player& player = world.player;
    FloorStep step;
    step.eyeY = player.y;
    if (rules.eyeAboveFloor <= 0.0f) {
        step.grounded = true;
        return step;
    }
    const float feet = player.y - rules.eyeAboveFloor;
    step = stepOnFloor(rules.collisionWorld, rules.playerBox, glm::vec3(x, feet, z), rules.eyeAboveFloor);
    // Rising into a step needs room for the flat box above it.
    if (step.allowed && step.eyeY > player.y && slabSweepHits(world, glm::vec3(x, player.y, z), step.eyeY))
        step.allowed = false;
    return step;
}

bool playerBlockedAlongFloor(const World& world, float stepCos, float stepSin) {
    const LevelRules& rules = world.rules;
    const Player& player = world.player;
    float eyeY = player.y;
    if (rules.eyeAboveFloor > 0.0f) {
        // Walk the line ahead piece by piece over the floor; where a piece
        // meets a wall or leaves the floor, the box stays at the last floor.
        float feet = player.y - rules.eyeAboveFloor;
        for (int piece = 1; piece <= lookAheadPieces; ++piece) {
            const float along = 19.0f * float(piece) / float(lookAheadPieces);
            const FloorStep step = stepOnFloor(
                rules.collisionWorld, rules.playerBox,
                glm::vec3(player.x + along * stepSin, feet, player.z - along * stepCos), rules.eyeAboveFloor);
            if (!step.allowed || !step.grounded) break;
            feet = step.eyeY - rules.eyeAboveFloor;
        }
        eyeY = feet + rules.eyeAboveFloor;
    }
    return playerBoxHitsLevel(rules.collisionWorld, rules.playerBox, glm::vec3(player.x, eyeY, player.z),
                              glm::vec2(19.0f * stepSin, 19.0f * stepCos));
}

void takeFloorStep(World& world, float x, float z, const FloorStep& step) {
    Player& player = world.player;
    player.x = x;
    player.z = z;
    player.y = step.eyeY;
    if (!step.grounded) {
        player.airborne = true;
        player.fallSpeed = 0.0f;
    }
}

bool playerInHazard(const World& world) {
    for (const Box& hazard : world.rules.triggers.hazards)
        if (touches(world, hazard)) return true;
    return false;
}

PlayerCarry carryPlayer(World& world, double dt) {
    PlayerCarry carry;
    Player& player = world.player;
    const bool mapMovement = world.rules.movement == PlayerMovement::mapMovement;
    if ((world.rules.eyeAboveFloor <= 0.0f && !mapMovement) || player.dead) return carry;
    const glm::vec4 before(player.x, player.y, player.z, player.heading);
    touchTriggers(world);
    // On an installed map the move itself falls and flies (game/map_movement.h).
    if (player.airborne && !mapMovement) flyOrFall(world, float(std::min(std::max(dt, 0.0), longestCarry)));
    const bool hazard = playerInHazard(world);
    // On an installed map the camera behind the figure would look at the
    // level's underside and the void at once, so a fall below its lowest
    // point is a fall out of the world.
    const float limit = mapMovement ? 0.0f : fallLimit;
    if (hazard || player.y - world.rules.eyeAboveFloor < lowestPointOf(world.rules.collisionWorld) - limit) {
        placePlayerAtStart(world);
        player.heading = world.rules.startHeading;
        player.teleports += 1;
        carry.backToStart = true;
        carry.inHazard = hazard;
    }
    carry.moved = glm::vec4(player.x, player.y, player.z, player.heading) != before;
    return carry;
}
