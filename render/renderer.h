#pragma once
// What the renderer holds for the life of the window: the scene program and
// its part programs, the console (text program and font), the composition's
// targets and passes, the bombs' cloud, what the scene pass keeps between
// frames and what a frame draws. The start-up table makes it step by step
// and shutdown releases it; the level's own GPU record lives beside it.

#include "culling/frustum.h"
#include "gfx/shader.h"
#include "hud/console.h"
#include "hud/hud_texts.h"
#include "render/depth_of_field.h"
#include "render/particles.h"
#include "render/scene_programs.h"
#include "render/scene_state.h"

// What renderScene draws between the empty frame and the full one, for the
// frame-time bench: the full frame, or the level faces alone.
enum class SceneContent { full, levelOnly };

struct Renderer {
    ShaderProgram sceneProgram;  // built by initGraphics
    Console console;             // built by prepareConsole
    DepthOfField depthOfField;
    ParticleSystem particles;
    ScenePartPrograms parts;  // built with the first frame
    SceneContent content = SceneContent::full;
    // What the frame's enemies and bombs are culled by: the input step takes
    // it from the view as it stood before the frame's last move.
    Frustum frustum;
    SceneState sceneState;
    // The frame-rate line's measure, renewed at the end of every full frame.
    FrameRateMeter frameRate;
};

// Releases the part programs, the composition, the cloud and the console,
// each through its own release, and leaves the record empty. The scene
// program goes first, on its own (releaseShaderProgram), as shutdown has
// always begun.
void releaseRenderer(Renderer& renderer);
