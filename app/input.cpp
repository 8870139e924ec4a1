#include "app/input.h"

#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdint>

#include "gfx/window.h"

namespace {

// GLFW key codes in the order of OptionKey.
constexpr int optionKeyCodes[optionKeyCount] = {
    GLFW_KEY_1, GLFW_KEY_2, GLFW_KEY_3, GLFW_KEY_F1, GLFW_KEY_F2, GLFW_KEY_F3,
    GLFW_KEY_F4, GLFW_KEY_F5, GLFW_KEY_F6, GLFW_KEY_F8, GLFW_KEY_F9, GLFW_KEY_M,
};

// Whole pixels, kept far from the int range so the dead-zone sums cannot overflow.
int32_t wholePixels(double position) {
    constexpr double limit = 1.0e9;
    if (!(position > -limit)) return static_cast<int32_t>(-limit);
    if (position > limit) return static_cast<int32_t>(limit);
    return static_cast<int32_t>(std::floor(position));
}

// Gaining the focus captures the cursor, and the library re-bases its
// position then, over the next event processings rather than at once; the
// input steps this long after gaining the focus take any cursor move as that
// jump, not as mouse motion.
constexpr int settlingSteps = 3;

// Held in this frame, as the last event processing left it.
bool held(GLFWwindow* window, int key) { return glfwGetKey(window, key) == GLFW_PRESS; }

// The captured full-screen cursor is virtual and unbounded, so mouse look never hits an edge.
void readCursor(GLFWwindow* window, int32_t& x, int32_t& y) {
    double cursorX = 0.0;
    double cursorY = 0.0;
    if (window) glfwGetCursorPos(window, &cursorX, &cursorY);
    x = wholePixels(cursorX);
    y = wholePixels(cursorY);
}

}  // namespace

// Start-up takes the first cursor reading, so the first frame sees no motion.
void rememberCursorPosition(GLFWwindow* window, InputMemory& memory) {
    readCursor(window, memory.lastCursorX, memory.lastCursorY);
}

// Reads every device once, then lets the rules act; the texture sampling they
// may ask for is GL work on the loaded level, done by the caller.
InputEffects processInput(GLFWwindow* window, World& world, InputMemory& memory, bool updateRan, double now,
                          bool& sound, double updateInterval) {
    if (!window) return InputEffects{};
    InputDevices devices;
    readCursor(window, devices.cursorX, devices.cursorY);
    // Without the focus the mouse is someone else's, and the jump after
    // gaining it is no mouse motion: neither turns or tilts the view.
    const bool focused = glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE;
    if (focused && !memory.hadFocus) memory.settlingLeft = settlingSteps;
    if (!focused || memory.settlingLeft > 0) {
        memory.lastCursorX = devices.cursorX;
        memory.lastCursorY = devices.cursorY;
    }
    if (memory.settlingLeft > 0) --memory.settlingLeft;
    memory.hadFocus = focused;
    devices.forward = held(window, GLFW_KEY_W);
    devices.backward = held(window, GLFW_KEY_S);
    devices.turnLeft = held(window, GLFW_KEY_A);
    devices.turnRight = held(window, GLFW_KEY_D);
    devices.layBomb = glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
    devices.jump = held(window, GLFW_KEY_SPACE);
    for (int key = 0; key < optionKeyCount; ++key) devices.optionKeys[key] = held(window, optionKeyCodes[key]);
    return applyInput(world, memory, devices, updateRan, now, sound, updateInterval);
}
