#pragma once
// Showing a drawn frame: the swap, and the window's events taken in once
// per frame right before it.

#include "gfx/window.h"

// Sets the swap interval from the vsync option, processes pending window
// and input events and swaps the window's buffers. Called after every
// renderFrame (renderScene draws and does not present).
void presentFrame(const GameWindow& window);
