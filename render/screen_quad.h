#pragma once
// The quad on the near plane that covers the whole window, shared by the
// depth-of-field pass and the title and win pictures.

#include <cstdint>

// Positions (x, y, z, w), texture coordinates and colours of the four corners;
// texture coordinate (0, 0) is the lower-left corner.
inline const float screenQuadPositions[16] = {
    -0.0785f, -0.0576f, -0.1f, 1.0f,  //
    -0.0785f, 0.0576f,  -0.1f, 1.0f,  //
    0.0785f,  -0.0576f, -0.1f, 1.0f,  //
    0.0785f,  0.0576f,  -0.1f, 1.0f,
};
inline const float screenQuadTexCoords[8] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f};
inline const float screenQuadColours[12] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                            1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
inline const uint32_t screenQuadIndices[6] = {0, 1, 2, 2, 1, 3};

// Draws the quad with `program` (already in use) from client memory: its
// "vertex", "color" and "texture" arrays are enabled for the draw and
// disabled after it.
void drawScreenQuad(uint32_t program);
