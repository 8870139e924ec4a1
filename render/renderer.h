#pragma once
// What the renderer holds for the life of the window: the scene program and
// its part programs, the console (text program and font), the composition's
// targets and passes, the bombs' cloud, what the scene pass keeps between
// frames and what a frame draws. makeRenderer makes it once, after the
// window, and destroyRenderer releases it once, before the window closes;
// the level's own GPU record lives beside it.

#include <functional>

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

// What makeRenderer is asked to make around. The level is loaded once the
// console can report and before the composition and the cloud are made, as
// the start-up log has always had it, and its pictures are released right
// after the scene programs, as shutdown has always had it: the owner of the
// level hands both in here.
struct RendererDesc {
    // Run after the console; 0 to go on, else the exit code making ends with.
    std::function<int()> afterConsole;
    // Its undo, run by destroyRenderer when afterConsole ran.
    std::function<void()> undoAfterConsole;
};

struct Renderer {
    ShaderProgram sceneProgram;
    Console console;
    DepthOfField depthOfField;
    ParticleSystem particles;
    ScenePartPrograms parts;
    SceneContent content = SceneContent::full;
    // What the frame's enemies and bombs are culled by: the input step takes
    // it from the view as it stood before the frame's last move.
    Frustum frustum;
    SceneState sceneState;
    // The frame-rate line's measure, renewed at the end of every full frame.
    FrameRateMeter frameRate;
    // The desc's undo, kept from the moment its step ran.
    std::function<void()> undoAfterConsole;
};

// The scene program, the console, the desc's step, the composition, the
// cloud and the part programs, in that order; the first failure ends the
// making with its exit code (0: all made). The part programs are built
// quietly for the night sky; the first frame of a level with another sky
// builds the sky's anew. destroyRenderer releases whatever was made, also
// after a failure.
int makeRenderer(Renderer& renderer, const RendererDesc& desc);

// The part programs and the scene program first, then the desc's undo, the
// composition, the cloud and the console, each once; leaves the record empty.
void destroyRenderer(Renderer& renderer);
