#pragma once
// The one way the camera is built from the player's eye and angles, and the
// figure's own view that follows only the pitch; both views live in the World. Angles are degrees; sines
// and cosines are of the angle times the float value of pi/180, rounded to float.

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
// R(heading, y) x T(-eye): the camera with the pitch factor left out.
glm::mat4 levelCameraMatrix(const glm::vec3& eye, float heading);
// R(pitch, x) x T(0, 0, -75): the player figure's view.
glm::mat4 figureCameraMatrix(float pitch);

struct World;

// Rebuilds the world's viewMatrix from the player's position, heading and pitch.
void buildViewMatrix(World& world);
// Rebuilds the world's figureViewMatrix from the player's pitch.
void buildFigureViewMatrix(World& world);
// The camera of a level start: viewMatrix without the pitch factor (pitch is 0
// then) and the figure's view for pitch 0. World assembly and the restart use it.
void placeCameraAtStart(World& world);
