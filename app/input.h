#pragma once
// Keyboard and mouse, polled once per frame after the scene pass.

#include <cstdint>

// The cursor position of the previous input step, in window pixels.
inline int32_t lastCursorX = 0;
inline int32_t lastCursorY = 0;

// Stores the current cursor position as the last one (start-up).
void rememberCursorPosition();

// The input step: movement, turning, bombs and option keys. `updateRan`
// tells whether the game update ran in this frame.
void processInput(bool updateRan);
