#pragma once
// One complete frame, presented at the end.

// Draws the frame, sets the swap interval from the vsync option, processes
// pending window and input events and swaps the buffers.
void renderScene();
