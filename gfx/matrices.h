#pragma once
// The fixed matrices every pass uploads, set once by the graphics start-up.
// GLM_FORCE_CTOR_INIT makes a default mat4 the identity, so these hold the
// identity before start-up. The camera's two view matrices belong to the game
// (game/camera.h), which is the only code that moves the eye.
#include <glm/glm.hpp>

inline glm::mat4 projectionMatrix;
inline glm::mat4 identityMatrix;
