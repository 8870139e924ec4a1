#pragma once
// The fixed matrices every pass uploads: constants of the view, the same for
// the whole run. The camera's two view matrices belong to the game
// (game/camera.h), which is the only code that moves the eye.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "gfx/window.h"

// The game's lens: 60 degrees (GLM takes radians: pi/3), 1.3333334, from 0.1
// to `farPlane`.
inline glm::mat4 projectionTo(float farPlane) {
    return glm::perspective(glm::radians(60.0f), 1.3333334f, 0.1f, farPlane);
}
// The lens to viewFarPlane, the one every pass but an installed map's scene uses.
inline const glm::mat4 projectionMatrix = projectionTo(viewFarPlane);
inline const glm::mat4 identityMatrix = glm::mat4(1.0f);

// The farthest depth the sky's faces are drawn at: the depth buffer's last
// value below its clear (1), for a buffer of `depthBits` (24 when unknown;
// a float buffer's 32 bits hold 1 - 2^-24 exactly, as 24 bits do). A sky
// face beyond the far plane lands there, so it is drawn only where nothing
// has been drawn yet, and the sky faces that lie behind it in the picture
// (clamped to the same depth) fail the depth test before they are shaded.
inline double skyDepthLimit(int depthBits) {
    const int bits = depthBits <= 0 ? 24 : (depthBits < 24 ? depthBits : 24);
    return 1.0 - 1.0 / double(1 << bits);
}
