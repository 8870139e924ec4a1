#include "game/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "game/game_state.h"
#include "game/map_movement.h"
#include "game/world.h"

// The product of two floats is exact in double, so this equals the float product.
float radiansOf(float degrees) { return degrees * degreeFactor; }

// Computed in double and rounded once, so every caller gets the same float.
float cosDegrees(float degrees) { return static_cast<float>(std::cos(static_cast<double>(radiansOf(degrees)))); }

// Computed in double and rounded once, so every caller gets the same float.
float sinDegrees(float degrees) { return static_cast<float>(std::sin(static_cast<double>(radiansOf(degrees)))); }

// Pitch tilts about the heading's right vector, so looking up and down stays level with the walk.
glm::mat4 cameraMatrix(const glm::vec3& eye, float heading, float pitch) {
    const float c = cosDegrees(heading);
    const float s = sinDegrees(heading);
    glm::mat4 view = glm::rotate(glm::mat4(1.0f), radiansOf(heading), glm::vec3(0.0f, 1.0f, 0.0f));
    view = glm::rotate(view, radiansOf(pitch), glm::vec3(c, 0.0f, s));
    return glm::translate(view, -eye);
}

// The figure stands 75 units in front of the eye and only tilts with the pitch.
glm::mat4 figureCameraMatrix(float pitch) {
    const glm::mat4 view = glm::rotate(glm::mat4(1.0f), radiansOf(pitch), glm::vec3(1.0f, 0.0f, 0.0f));
    return glm::translate(view, glm::vec3(0.0f, 0.0f, -75.0f));
}

// GLM's argument order: the translation happens in the already scaled frame.
glm::mat4 figureModelMatrix() {
    return glm::translate(glm::scale(glm::mat4(1.0f), glm::vec3(0.2f)), glm::vec3(0.0f, 0.0f, 200.0f));
}

namespace {

// The camera keeps this far from the level's faces, so the near plane never cuts one.
constexpr float cameraClearance = 4.0f;

}  // namespace

PlayerView playerViewOf(const World& world) {
    const Player& player = world.player;
    PlayerView seen;
    seen.eye = glm::vec3(player.x, player.y, player.z);
    if (world.rules.movement != PlayerMovement::mapMovement) {
        seen.view = viewOf(player);
        seen.figureView = figureViewOf(player);
        seen.figureModel = figureModelMatrix();
        return seen;
    }
    // The figure's origin stands as high over the feet as its lowest point lies below it.
    const ModelBox& box = world.rules.playerBox;
    const float feet = player.y - eyeAboveFeetOf(world.rules);
    const glm::vec3 figure(player.x, feet + box.half.y - box.centre.y, player.z);
    const float c = cosDegrees(player.heading), s = sinDegrees(player.heading);
    const float cp = cosDegrees(player.pitch), sp = sinDegrees(player.pitch);
    const glm::vec3 ahead(s * cp, -sp, -c * cp);
    const glm::vec3 back = -ahead * figureDistance;
    const MoveTrace pulled =
        traceBox(world.rules.collisionWorld, world.movers, figure, glm::vec3(cameraClearance), back);
    seen.eye = pulled.startSolid && pulled.fraction <= 0.0f ? figure : pulled.end;
    seen.figureShown = glm::length(seen.eye - figure) >= nearestFigureView;
    seen.view = cameraMatrix(seen.eye, player.heading, player.pitch);
    seen.figureView = seen.view;
    seen.figureModel = glm::rotate(glm::translate(glm::mat4(1.0f), figure), radiansOf(-player.heading),
                                   glm::vec3(0.0f, 1.0f, 0.0f));
    return seen;
}

// The eye is the player's position. At pitch 0 the pitch factor is the
// identity, so a start's camera is the heading's turn alone, to the bit.
glm::mat4 viewOf(const Player& player) {
    return cameraMatrix(glm::vec3(player.x, player.y, player.z), player.heading, player.pitch);
}

// Follows only the player's pitch.
glm::mat4 figureViewOf(const Player& player) { return figureCameraMatrix(player.pitch); }

// Placed, scaled, then spun about its own vertical.
glm::mat4 itemMatrixOf(const ItemPose& pose) {
    glm::mat4 matrix = glm::translate(glm::mat4(1.0f), pose.position);
    matrix = glm::scale(matrix, glm::vec3(pose.scale, pose.scale, pose.scale));
    return glm::rotate(matrix, radiansOf(pose.spin), glm::vec3(0.0f, 1.0f, 0.0f));
}
