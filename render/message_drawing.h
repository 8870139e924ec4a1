#pragma once
// Draws the filled message slots over the finished picture with the text program.

// Draws every slot whose text is not empty, in slot order.
void drawMessages();
