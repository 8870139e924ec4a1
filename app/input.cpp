#include "app/input.h"

#include <GLFW/glfw3.h>

#include "gfx/window.h"

// Cursor positions are whole pixels to the input step.
void rememberCursorPosition() {
    double x = 0.0;
    double y = 0.0;
    if (gameWindow) glfwGetCursorPos(gameWindow, &x, &y);
    lastCursorX = static_cast<int32_t>(x);
    lastCursorY = static_cast<int32_t>(y);
}

// Not built yet: the frame loop keeps its place for it.
void processInput(bool updateRan) { (void)updateRan; }
