#pragma once
// The one way the camera is built from the player's eye and angles, and the
// figure's own view that follows only the pitch. The rules hold the pose;
// whoever draws derives the views from it. Angles are degrees; sines and
// cosines are of the angle times the float value of pi/180, rounded to float.

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

// pi/180 as the 32-bit float the game turns degrees into radians with.
constexpr float degreeFactor = 0.017453293005625408f;

// Degrees to radians with the game's float factor.
float radiansOf(float degrees);
// Cosine of an angle in degrees, rounded to a float.
float cosDegrees(float degrees);
// Sine of an angle in degrees, rounded to a float.
float sinDegrees(float degrees);

// R(heading, y) x R(pitch, (cos h, 0, sin h)) x T(-eye): the world-to-eye transform.
glm::mat4 cameraMatrix(const glm::vec3& eye, float heading, float pitch);
// R(pitch, x) x T(0, 0, -75): the player figure's view.
glm::mat4 figureCameraMatrix(float pitch);

// The player figure's model matrix in its own view: a fifth of its size,
// 35 units ahead, so it looks like the whole figure 175 units ahead.
glm::mat4 figureModelMatrix();
// How far ahead of the eye the figure appears, at its whole size.
constexpr float figureDistance = 175.0f;

struct Player;
struct ItemPose;
struct World;

// The world-to-eye transform of the player's eye, heading and pitch.
glm::mat4 viewOf(const Player& player);
// The player figure's view, from the player's pitch.
glm::mat4 figureViewOf(const Player& player);
// What a frame draws the player's world with: the world's view, and the
// figure's view and model matrix.
struct PlayerView {
    glm::mat4 view = glm::mat4(1.0f);
    glm::mat4 figureView = glm::mat4(1.0f);
    glm::mat4 figureModel = glm::mat4(1.0f);
    glm::vec3 eye{0.0f};  // where the camera stands
    // False when a wall behind pulls the camera so close to the figure that
    // it would fill the view: then the view is the figure's own.
    bool figureShown = true;
};

// A camera pulled in closer than this to the figure's origin leaves the figure out.
constexpr float nearestFigureView = 70.0f;

// On the default level the eye is the player and the figure stands ahead of
// it in a view of its own. On an installed map the figure stands where the
// player's body is, on its feet, and the camera orbits behind it at the
// distance and height the figure is seen at on the default level, pulled in
// front of whatever lies between them, so it never looks out of a wall.
PlayerView playerViewOf(const World& world);

// The item's model matrix for its pose.
glm::mat4 itemMatrixOf(const ItemPose& pose);
