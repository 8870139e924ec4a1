#pragma once
// Draws the filled message slots over the finished picture with the text program.

#include "hud/console.h"

// Draws every slot whose text is not empty, in slot order, with the
// console's program and font.
void drawMessages(const Console& console);
