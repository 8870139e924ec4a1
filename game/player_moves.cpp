#include "game/player_moves.h"

#include <cstdint>

#include "game/camera.h"
#include "game/collision.h"
#include "game/map_movement.h"
#include "game/player_floor.h"
#include "game/world.h"

namespace {

// Units walked per step, forward or backward. Forward, the box far ahead
// stops the player well short of a wall; since that box can lie beyond a
// thin wall the player already stands close to (after a turn or a step
// back), every step also checks its own path, backward steps too.
constexpr float walkStep = 5.0f;
// Walking forward looks this many steps of 19 units ahead; laying a bomb this many.
constexpr float walkLookAhead = 6.0f;
constexpr float bombLookAhead = 80.0f;
// Where a bomb is laid: ahead of the eye and below eye height.
constexpr float bombDistance = 80.0f;
constexpr float bombDrop = 20.0f;
// Degrees one press of a turn key turns per frame.
constexpr float keyTurn = 2.0f;
// On an installed map, the slowest speed across (units a second) the figure walks at.
constexpr float walkingPace = 10.0f;

// The view culling is to use: the camera as it stands before the move.
void takeFrustumView(const World& world, PlayerMoves& moves) {
    moves.frustumDue = true;
    moves.frustumView = playerViewOf(world).view;
}

// Turns by d degrees and slides the eye by -d along the old right vector, so
// turning circles around a point 57.3 units ahead. The rightward mouse turn
// takes the opposite angle and sign, which slides the eye the same way. A
// slide that would put the player's box into a wall, or whose path crosses
// one (a fast mouse turn slides the eye by as many units as it turns
// degrees), is left out; the turn itself still happens. So turning beside a
// wall never puts the eye inside it or beyond it: a wall stops a slide as it
// stops a step.
void turnBy(World& world, PlayerMoves& moves, float d, bool mouseToTheRight, bool moved) {
    takeFrustumView(world, moves);
    Player& player = world.player;
    const float x = player.x, z = player.z;
    float slideX = 0.0f, slideZ = 0.0f;
    if (mouseToTheRight) {
        const float a = player.heading + 90.0f;
        slideZ = cosDegrees(a) * d;
        slideX = -sinDegrees(a) * d;
    } else {
        const float a = player.heading - 90.0f;
        slideZ = -cosDegrees(a) * d;
        slideX = sinDegrees(a) * d;
    }
    const bool pathClear = !playerPathEntersLevel(world, slideX, slideZ);
    player.z = player.z + slideZ;
    player.x = player.x + slideX;
    // The slide also follows the floor, and waits while the player is off it.
    const bool slides = pathClear && !player.airborne && !playerBlocked(world, 0.0f, 0.0f);
    const FloorStep step = slides ? floorStepTo(world, player.x, player.z) : FloorStep{false};
    if (step.allowed) {
        takeFloorStep(world, player.x, player.z, step);
    } else {
        player.x = x;
        player.z = z;
    }
    player.heading = player.heading + d;
    if (!moved) player.movement = mouseToTheRight ? TurningRight : Turning;
}

// A step to (x, z) the walk's checks allowed, onto the floor there; false
// when the floor refuses it (a rise higher than a stair, a steep slope, no headroom).
bool stepTo(World& world, float x, float z, MovementState movement) {
    const FloorStep step = floorStepTo(world, x, z);
    if (!step.allowed) return false;
    takeFloorStep(world, x, z, step);
    world.player.movement = movement;
    return true;
}

// Tilts the view; there is no limit, so the camera can pitch over.
void pitchBy(World& world, PlayerMoves& moves, float d) {
    takeFrustumView(world, moves);
    world.player.pitch = world.player.pitch + d;
}

// One bomb per press, into the first free slot the limit allows, as long as
// the far look-ahead box is clear. The laid position is truncated toward zero.
// True when the press laid nothing, so the player hears that it was refused.
bool layBomb(World& world, double now) {
    const Player& player = world.player;
    const float c = cosDegrees(player.heading);
    const float s = sinDegrees(player.heading);
    if (playerBlocked(world, bombLookAhead * c, bombLookAhead * s)) return true;
    for (int slot = 0; slot < world.game.bombLimit && slot < bombSlotTotal; ++slot) {
        Bomb& bomb = world.bombs[slot];
        if (bomb.active) continue;
        bomb.active = true;
        bomb.x = static_cast<int32_t>(player.x + bombDistance * s);
        bomb.y = static_cast<int32_t>(player.y - bombDrop);
        bomb.z = static_cast<int32_t>(player.z - bombDistance * c);
        bomb.timer = 0.0;
        bomb.exploded = false;
        bomb.laidAt = static_cast<float>(now);
        return false;
    }
    return true;
}

// An installed map's moves: the body turns on the spot, then walks along
// the new heading by the map's own movement, which also runs with no key
// held, for friction and falls.
PlayerMoves moveOnInstalledMap(World& world, const PlayerCommand& command) {
    PlayerMoves moves;
    Player& player = world.player;
    player.movement = Standing;
    if (player.dead) return moves;
    takeFrustumView(world, moves);
    float turn = 0.0f;
    if (command.turnLeft) turn -= keyTurn;
    if (command.turnRight) turn += keyTurn;
    if (command.mouseTurnLeft || command.mouseTurnRight) turn += command.mouseTurn;
    const bool turned = command.turnLeft || command.turnRight || command.mouseTurnLeft || command.mouseTurnRight;
    player.heading = player.heading + turn;
    if (turned) player.movement = command.mouseTurnRight ? TurningRight : Turning;
    if (command.tilt) player.pitch = player.pitch + command.tiltBy;
    if (command.updateRan) {
        MapMoveWish wish;
        wish.forward = (command.forward ? 1.0f : 0.0f) - (command.backward ? 1.0f : 0.0f);
        wish.jump = command.jump;
        const float x = player.x, z = player.z;
        moveOnMap(world, wish, command.interval);
        // Pressed into a corner the slide still creeps by hundredths of a
        // unit; the figure walks only at a walking pace, else it stands.
        const float across = glm::length(glm::vec2(player.x - x, player.z - z));
        const bool walked = across > walkingPace * static_cast<float>(command.interval);
        if (walked && wish.forward > 0.0f) player.movement = Forward;
        if (walked && wish.forward < 0.0f) player.movement = Backward;
    }
    if (command.layBomb) moves.bombRefused = layBomb(world, command.now);
    return moves;
}

}  // namespace

// Order matters: walking reads the heading before this frame's turns, and the
// bomb is laid along the heading after them.
PlayerMoves movePlayer(World& world, const PlayerCommand& command) {
    PlayerMoves moves;
    Player& player = world.player;
    player.movement = Standing;
    bool moved = false;
    if (world.rules.movement == PlayerMovement::mapMovement) return moveOnInstalledMap(world, command);
    if (player.dead) return moves;

    // Forward only in frames with a game update, so its speed follows the update rate.
    if (command.forward && command.updateRan) {
        takeFrustumView(world, moves);
        const float c = cosDegrees(player.heading);
        const float s = sinDegrees(player.heading);
        if (!player.airborne && !playerBlockedAlongFloor(world, walkLookAhead * c, walkLookAhead * s) &&
            !playerStepEntersLevel(world, walkStep * s, -walkStep * c)) {
            moved = stepTo(world, player.x + walkStep * s, player.z - walkStep * c, Forward);
        }
    }
    // Backward in every frame; a player already standing in a wall is held.
    if (command.backward) {
        takeFrustumView(world, moves);
        const float c = cosDegrees(player.heading);
        const float s = sinDegrees(player.heading);
        if (!player.airborne && !playerBlocked(world, 0.0f, 0.0f) &&
            !playerStepEntersLevel(world, -walkStep * s, walkStep * c)) {
            moved = stepTo(world, player.x - walkStep * s, player.z + walkStep * c, Backward) || moved;
        }
    }
    if (command.turnLeft) turnBy(world, moves, -keyTurn, false, moved);
    if (command.turnRight) turnBy(world, moves, keyTurn, false, moved);
    if (command.mouseTurnLeft) turnBy(world, moves, command.mouseTurn, false, moved);
    if (command.mouseTurnRight) turnBy(world, moves, command.mouseTurn, true, moved);
    if (command.tilt) pitchBy(world, moves, command.tiltBy);

    if (command.layBomb) moves.bombRefused = layBomb(world, command.now);
    return moves;
}
