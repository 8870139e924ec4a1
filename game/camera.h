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

struct Player;
struct ItemPose;

// The world-to-eye transform of the player's eye, heading and pitch.
glm::mat4 viewOf(const Player& player);
// The player figure's view, from the player's pitch.
glm::mat4 figureViewOf(const Player& player);
// The item's model matrix for its pose.
glm::mat4 itemMatrixOf(const ItemPose& pose);
