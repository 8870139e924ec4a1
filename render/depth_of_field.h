#pragma once
// The off-screen framebuffer the scene is drawn into, and the depth-of-field
// pass that composes it onto the window with the screen quad.

#include <cstdint>

// The framebuffer with its two colour targets ("outData1", "outData2") and its depth buffer.
inline uint32_t dofFramebuffer = 0;
inline uint32_t dofColorTexture = 0;
inline uint32_t dofDepthTexture = 0;
inline uint32_t dofDepthBuffer = 0;

// Creates the framebuffer with its two colour targets and depth buffer.
void initDepthOfField();

// Draws the off-screen picture onto the window's framebuffer, blurred by depth.
void drawDepthOfField();
