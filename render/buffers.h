#pragma once
// The level's per-face vertex arrays and the character models' GPU buffers.

// Builds the per-face vertex arrays of the current level.
void buildLevelArrays();

// Uploads the character frames into buffer objects.
void buildModelBuffers();
