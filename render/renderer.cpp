#include "render/renderer.h"

// Each part through its own release; releasing a part twice is harmless.
void releaseRenderer(Renderer& renderer) {
    releaseScenePartPrograms(renderer.parts);
    releaseShaderProgram(renderer.sceneProgram);
    releaseDepthOfField(renderer.depthOfField);
    releaseParticles(renderer.particles);
    releaseConsole(renderer.console);
    renderer = Renderer{};
}
