#pragma once
// What the renderer holds for the life of the window: the composition's
// targets and passes, the bombs' cloud, the scene's part programs and what
// a frame draws. The start-up table makes it (makeRenderer's steps) and
// shutdown releases it; the level's own GPU record lives beside it.

#include "culling/frustum.h"
#include "render/depth_of_field.h"
#include "render/particles.h"
#include "render/scene_programs.h"

// What renderScene draws between the empty frame and the full one, for the
// frame-time bench: the full frame, or the level faces alone.
enum class SceneContent { full, levelOnly };

struct Renderer {
    DepthOfField depthOfField;
    ParticleSystem particles;
    ScenePartPrograms parts;  // built with the first frame
    SceneContent content = SceneContent::full;
    // What the frame's enemies and bombs are culled by: the input step takes
    // it from the view as it stood before the frame's last move.
    Frustum frustum;
};

// Releases the part programs, the composition and the cloud, each through its
// own release, and leaves the record empty.
void releaseRenderer(Renderer& renderer);
