#pragma once
// The process-wide matrices every pass uploads. GLM_FORCE_CTOR_INIT makes a
// default mat4 the identity, so these hold the identity before start-up.
#include <glm/glm.hpp>

inline glm::mat4 projectionMatrix;
inline glm::mat4 viewMatrix;
inline glm::mat4 figureViewMatrix;
inline glm::mat4 identityMatrix;
// Clock reading of the previous game update; first set by the graphics start-up.
inline double lastFrameTime = 0.0;
