#pragma once
// Keyboard and mouse, polled once per frame after the scene pass. The rules
// live in app/input_rules.h; this layer reads the devices through GLFW.

#include "app/input_rules.h"

struct GLFWwindow;

// Stores the current cursor position as the last one (start-up).
void rememberCursorPosition(GLFWwindow* window, InputMemory& memory);

// The input step on `world`, reading the devices through `window`: movement,
// turning, bombs and option keys. `updateRan` tells whether the game update
// ran in this frame and `updateInterval` how long a step it took, `now` is
// the frame's clock reading, `sound` the M key's switch. Returns what the
// step left to its caller (the sound of a refused press among it).
InputEffects processInput(GLFWwindow* window, World& world, InputMemory& memory, bool updateRan, double now,
                          bool& sound, double updateInterval = 0.0);
