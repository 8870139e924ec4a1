#pragma once
// The off-screen framebuffer the scene is drawn into, and the depth-of-field
// pass that composes it onto the window with the screen quad.

#include <cstdint>

#include "gfx/shader.h"
#include "hud/console.h"

struct DepthOfField {
    // The framebuffer with its two colour targets ("outData1", "outData2")
    // and its depth buffer.
    uint32_t framebuffer = 0;
    uint32_t colorTexture = 0;
    uint32_t depthTexture = 0;
    uint32_t depthBuffer = 0;
    // The blur works at half the window's size: the reduced picture (each
    // 2 x 2 block of the sharp one, weighted by blur amount) and the blurred
    // one, each a texture with its own framebuffer.
    uint32_t reducedFramebuffer = 0;
    uint32_t reducedTexture = 0;
    uint32_t blurredFramebuffer = 0;
    uint32_t blurredTexture = 0;
    // The three passes' programs: reduce, blur and compose, built from
    // shader/depthOfField.vert and .frag with PASS 1, 2 and 3.
    ShaderProgram programs[3];
    // Whether the passes can run; without them the sharp picture is shown as it is.
    bool passesReady = false;
};

// Creates the framebuffers with their targets and builds the passes' programs.
DepthOfField makeDepthOfField();

// Deletes the programs, targets and framebuffers and leaves the record empty.
void releaseDepthOfField(DepthOfField& dof);

// Draws the off-screen picture onto the window's framebuffer, blurred by
// depth; without the passes, sharp, with the console's program.
void drawDepthOfField(const DepthOfField& dof, const Console& console);
