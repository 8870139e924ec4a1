#pragma once
// The one game window with its OpenGL context, opened once at start-up.

struct GLFWwindow;
struct Level;

constexpr int windowWidth = 1024;
constexpr int windowHeight = 768;

// The open window; input reads and the buffer swap go through it.
inline GLFWwindow* gameWindow = nullptr;

// GLFW, the window (full screen first, then two windowed tries), GLEW, the
// context report, fixed GL state, the scene program and the fixed matrices.
// Ends the process with exit code 1 when GLFW, every window or GLEW fails.
void initGraphics();

// The fixed matrices: projectionMatrix (60 degrees, 1.3333334, 0.1, 1500),
// figureViewMatrix (translation by (0, 0, -75)) and identityMatrix. No GL.
void setFixedMatrices();

// The deletions of shutdown: the scene program's vertex shader, fragment
// shader and program, then the level's DevIL images and then its GL textures,
// each once in index order. A null level skips the textures.
void releaseSceneAndLevel(const Level* level);

// Shutdown: releaseSceneAndLevel, then GLFW is terminated (which closes the window).
void shutdownGraphics(const Level* level);
