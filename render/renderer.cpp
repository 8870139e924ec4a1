/*
 * Runs the renderer's start-up steps, most of them writing straight into the record, so a step
 * that fails leaves the earlier results there for destroyRenderer to find.
 */
#include "render/renderer.h"

int makeRenderer(Renderer& renderer, const RendererDesc& desc) {
    if (const int exitCode = buildSceneProgram(renderer.sceneProgram)) return exitCode;
    if (const int exitCode = prepareConsole(renderer.console)) return exitCode;
    if (desc.afterConsole) {
        // Stored before the step runs, so a step that fails halfway is undone too; the undo must
        // therefore cope with a half-finished step.
        renderer.undoAfterConsole = desc.undoAfterConsole;
        if (const int exitCode = desc.afterConsole()) return exitCode;
    }
    renderer.depthOfField = makeDepthOfField();
    if (const int exitCode = initParticles(renderer.particles)) return exitCode;
    buildScenePartPrograms(renderer.parts, renderer.sceneProgram, SkyKind::night);
    // Every part asks for its locations with its first frame.
    for (SceneLocations& known : renderer.sceneState.partLocations) known.program = ~0u;
    return 0;
}

void destroyRenderer(Renderer& renderer) {
    releaseScenePartPrograms(renderer.parts);
    releaseShaderProgram(renderer.sceneProgram);
    if (renderer.undoAfterConsole) renderer.undoAfterConsole();
    releaseDepthOfField(renderer.depthOfField);
    releaseParticles(renderer.particles);
    releaseConsole(renderer.console);
    renderer = Renderer{};
}
