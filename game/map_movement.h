#pragma once
// How the player moves on an installed map: the way the engine those maps
// were made for moves its players, so that their stairs, ledges, gaps and
// pads are where its players reach them. The player has a velocity; on the
// ground the keys accelerate it toward the running speed and friction slows
// it, in the air gravity pulls it down and the keys steer it a little. Every
// move is traced through the level's triangles with the player's body (a box
// from the feet up) and slides along whatever it meets, up to four planes at
// once, stepping up stairs on the way. The time comes from the tick, so the
// same keys held for the same seconds go the same way at any frame rate.
// The default level keeps its own walk (game/player_moves.h). No GL.

#include <glm/glm.hpp>

#include "game/collision.h"

struct World;
struct LevelRules;
struct Movers;

// The engine's figures, in units and seconds.
constexpr float mapRunSpeed = 320.0f;
constexpr float mapAcceleration = 10.0f;
constexpr float mapAirAcceleration = 1.0f;
constexpr float mapFriction = 6.0f;
constexpr float mapStopSpeed = 100.0f;
constexpr float mapJumpSpeed = 270.0f;
constexpr float mapStepHeight = 18.0f;
// The up part of the steepest floor that holds a player: 45 degrees.
constexpr float mapWalkableNormal = 0.7f;
// In water the player swims at half the running speed, accelerating at 4
// against a friction of 1, and sinks at 60 units a second with no key held.
constexpr float mapSwimScale = 0.5f;
constexpr float mapWaterAcceleration = 4.0f;
constexpr float mapWaterFriction = 1.0f;
constexpr float mapSinkSpeed = 60.0f;
// The body: 30 units across, 56 high from the feet.
constexpr float mapBodyHalfWidth = 15.0f;
constexpr float mapBodyHeight = 56.0f;
// The eye above the feet on a map whose start stands on no floor.
constexpr float mapDefaultEyeAboveFeet = 40.0f;
// A long update is moved in pieces no longer than this, so that 8 and 100
// updates a second integrate the same path.
constexpr double mapMovePiece = 0.01;

// What the keys ask of the body in one update.
struct MapMoveWish {
    float forward = 0.0f;  // 1 ahead, -1 back, 0 neither (both keys cancel)
    bool jump = false;     // held; in water, swims up
};

// A box's way through the level: how much of the move it makes before it
// would touch a triangle, and the plane it meets there, facing the mover.
struct MoveTrace {
    float fraction = 1.0f;
    glm::vec3 end{0.0f};       // the box's centre where it stops
    glm::vec3 normal{0.0f};    // zero when nothing was met
    bool startSolid = false;   // the box touched the level where it started
};

// Traces the box (centre, half size) along `move`. A box that starts in the
// level may move wherever it stands free at the end, so a player caught in a
// wall is never held there for good.
MoveTrace traceBox(const CollisionWorld& collision, const glm::vec3& centre, const glm::vec3& half,
                   const glm::vec3& move);

// The same through the level and the movers where they stand now.
MoveTrace traceBox(const CollisionWorld& collision, const Movers& movers, const glm::vec3& centre,
                   const glm::vec3& half, const glm::vec3& move);

// The height of the player's point (player.y) above its feet.
float eyeAboveFeetOf(const LevelRules& rules);

// The body's box around the player's point (x, y, z): centre and half size.
CentredBox bodyBoxAt(const LevelRules& rules, const glm::vec3& point);

// The player is standing on a floor it can walk: a short trace down meets one.
bool bodyOnGround(const World& world);

// The body's waist is under water: the player swims.
bool bodySwims(const World& world);

// One update of `seconds`: friction, acceleration toward the wish along the
// heading, a jump, gravity and the slide through the level. Jump pads and
// teleporters touched since set the velocity or the place (carryPlayer). A
// dead player stays put. True when the player's point moved.
bool moveOnMap(World& world, const MapMoveWish& wish, double seconds);
