#pragma once
// The one game window with its OpenGL context, opened once at start-up.

struct GLFWwindow;

constexpr int windowWidth = 1024;
constexpr int windowHeight = 768;

// The open window; input reads and the buffer swap go through it.
inline GLFWwindow* gameWindow = nullptr;

// The clock reading at the end of initGraphics: the game update's first
// interval starts here.
inline double graphicsReadyTime = 0.0;

// The heap's trimming (freed memory is kept for the next frame), GLFW, the
// window (full screen first, then two windowed tries), GLEW, the
// context report, fixed GL state, the scene program and the fixed matrices.
// Returns 0 when the game can go on, else the exit code start-up must end
// with: 1 when GLFW, every window or GLEW fails or the scene program's vertex
// shader does not compile.
int initGraphics();

// Nothing farther from the eye than this is drawn.
constexpr float viewFarPlane = 1500.0f;
// The scene shader's haze hides everything from this distance on (its
// hazeEnd, just before the far plane; keep the two equal).
constexpr float viewHazeEnd = 1450.0f;

// The fixed matrices: projectionMatrix (60 degrees, 1.3333334, 0.1,
// viewFarPlane) and identityMatrix. No GL.
void setFixedMatrices();

// The first deletions of shutdown: the scene program's vertex shader,
// fragment shader and program.
void releaseSceneProgram();

// The end of shutdown: GLFW is terminated, which closes the window.
void shutdownGraphics();
