#pragma once
// The off-screen framebuffer the scene is drawn into, and the depth-of-field
// pass that composes it onto the window with the screen quad.

#include <cstdint>
#include <string>

#include "gfx/shader.h"
#include "hud/console.h"

// The composition's passes, in their order (the PASS define of
// shader/depthOfField.vert and .frag): the sharp picture reduced to half
// size, that blurred, and the two composed onto the window. One row each:
// the code's name, the shaders', the number.
#define QX_DEPTH_OF_FIELD_PASSES(row) \
    row(reduce, PASS_REDUCE, 1)       \
    row(blur, PASS_BLUR, 2)           \
    row(compose, PASS_COMPOSE, 3)
enum class DepthOfFieldPass : int32_t { QX_DEPTH_OF_FIELD_PASSES(QX_ENUM_MEMBER) };
inline constexpr ShaderConstant depthOfFieldPassConstants[] = {QX_DEPTH_OF_FIELD_PASSES(QX_SHADER_CONSTANT)};
constexpr int depthOfFieldPassCount = 3;

// The #define lines `pass`'s program is built with: every pass's name, and
// PASS its own number.
std::string depthOfFieldPassDefines(DepthOfFieldPass pass);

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
    // The passes' programs (indexed by DepthOfFieldPass - 1), built from
    // shader/depthOfField.vert and .frag with PASS each one's own.
    ShaderProgram programs[depthOfFieldPassCount];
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
