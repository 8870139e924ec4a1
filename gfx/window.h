#pragma once
// The one game window with its OpenGL context, opened once at start-up.

#include <glm/glm.hpp>

struct GLFWwindow;

constexpr int windowWidth = 1024;
constexpr int windowHeight = 768;

// The one game window, opened by initGraphics and closed by shutdownGraphics.
struct GameWindow {
    // The open window; input reads go through it, and its context is the
    // current one, which the frames are presented in.
    GLFWwindow* handle = nullptr;
    // The clock reading at the end of initGraphics: the game update's first
    // interval starts here.
    double readyTime = 0.0;
};

// The heap's trimming (freed memory is kept for the next frame), GLFW, the
// window (full screen first, then two windowed tries), GLEW, the
// context report, fixed GL state and the picture library. The programs the
// game draws with are the renderer's (render/renderer.h).
// Returns 0 when the game can go on, else the exit code start-up must end
// with: 1 when GLFW, every window or GLEW fails.
int initGraphics(GameWindow& window);

// The picture library (DevIL and its GL part) the font, the level's
// textures and the title and win pictures are read with: initGraphics starts
// it once, with the context it needs.
void startPictureLibrary();

// Nothing farther from the eye than this is drawn.
constexpr float viewFarPlane = 1500.0f;
// The scene shader's haze hides everything from this distance on, just
// before the far plane.
constexpr float viewHazeEnd = 1450.0f;
// The clear colour; the scene program fades distant surfaces into it.
inline const glm::vec4 hazeColor(0.06f, 0.07f, 0.09f, 1.0f);

// The end of shutdown: GLFW is terminated, which closes the window.
void shutdownGraphics(GameWindow& window);
