#pragma once
// The off-screen framebuffer the scene is drawn into, and the depth-of-field
// pass that composes it onto the window with the screen quad.

#include <cstdint>

#include "gfx/shader.h"

// The framebuffer with its two colour targets ("outData1", "outData2") and its depth buffer.
inline uint32_t dofFramebuffer = 0;
inline uint32_t dofColorTexture = 0;
inline uint32_t dofDepthTexture = 0;
inline uint32_t dofDepthBuffer = 0;

// The blur works at half the window's size: the reduced picture (each 2 x 2
// block of the sharp one, weighted by blur amount) and the blurred one, each
// a texture with its own framebuffer.
inline uint32_t dofReducedFramebuffer = 0;
inline uint32_t dofReducedTexture = 0;
inline uint32_t dofBlurredFramebuffer = 0;
inline uint32_t dofBlurredTexture = 0;

// The three passes' programs: reduce, blur and compose, built from
// shader/depthOfField.vert and .frag with PASS 1, 2 and 3.
inline ShaderProgram dofPrograms[3];

// Creates the framebuffers with their targets and builds the passes' programs.
void initDepthOfField();

// Draws the off-screen picture onto the window's framebuffer, blurred by depth.
void drawDepthOfField();
