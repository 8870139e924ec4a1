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

// Shutdown: the scene program's shaders and program, the level's DevIL images
// and then its GL textures, each once in index order, then GLFW (which closes
// the window). A null level skips the textures.
void shutdownGraphics(const Level* level);
