#pragma once
// The player's moves by the game's rules: walking, turning (with its wall
// check), looking up and down and laying a bomb. The input step fills a
// PlayerCommand from the devices; no device and no window library here.

#include <glm/glm.hpp>

struct World;

// What the player asks for in one frame, in the order the moves are made.
struct PlayerCommand {
    bool forward = false;         // walk ahead; made only in frames with a game update
    bool backward = false;        // walk back
    bool turnLeft = false;        // 2 degrees to the left
    bool turnRight = false;       // 2 degrees to the right
    bool mouseTurnLeft = false;   // the cursor moved left beyond the dead zone
    bool mouseTurnRight = false;  // the cursor moved right beyond the dead zone
    float mouseTurn = 0.0f;       // degrees of either mouse turn (negative to the left)
    bool tilt = false;            // the cursor moved up or down
    float tiltBy = 0.0f;          // degrees of pitch
    bool layBomb = false;         // a new press of the bomb button
    bool jump = false;            // the jump key held (installed maps)
    bool updateRan = false;       // the game update ran in this frame
    double now = 0.0;             // the frame's clock reading: a bomb's laying time
    double interval = 0.0;        // seconds the update of this frame stepped: an installed map's move
};

// What the moves leave to the layers above.
struct PlayerMoves {
    bool bombRefused = false;  // a press laid no bomb (blocked, or no free slot)
    // Each move takes the view culling uses from the camera as it stood
    // before that move, so a frame culls with the view before its last move.
    // Set when any move was tried; the view to take the frustum from.
    bool frustumDue = false;
    glm::mat4 frustumView = glm::mat4(1.0f);
};

// Makes the command's moves on the world's player, camera and bombs: walking
// reads the heading from before this frame's turns, the bomb is laid along the
// heading after them. On an installed map the turns turn the body on the
// spot first and the walk moves as the map's engine moves (game/map_movement.h),
// once per update, for the update's interval. A dead player does nothing.
PlayerMoves movePlayer(World& world, const PlayerCommand& command);
