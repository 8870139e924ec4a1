#pragma once
// The off-screen framebuffer the scene is drawn into before composition.

// Creates the framebuffer with its two colour targets and depth buffer.
void initDepthOfField();
