#pragma once
// The scene program once more for each part of the scene, from the same two
// source files with PART defined. The level's fragments are most of a frame;
// a program that holds their code alone costs a software renderer, which runs
// every branch of a shader for every fragment, far less than the one that
// holds the sky's and the models' code too.

#include <cstdint>
#include <string>

#include "gfx/scene_modes.h"
#include "gfx/shader.h"

// The scene program's constants as its sources name them (FAR_PLANE,
// HAZE_END, HAZE_COLOR) and its modes (gfx/scene_modes.h), as #define lines
// put in before every build of it, so the shader and the code cannot disagree.
std::string sceneShaderDefines();

// The scene program, which draws everything that has no part program of its
// own and whose attribute locations the part programs share. Lenient: a
// fragment shader that fails is reported and the game runs on; returns 1
// when the vertex shader does not compile, else 0.
int buildSceneProgram(ShaderProgram& sceneProgram);

// The parts with a program of their own are 1 .. scenePartCount.
constexpr int scenePartCount = 5;

// The part programs (indexed by ScenePart - 1) and whether each part is
// drawn by its own program; off, sceneProgram draws everything (the window
// tests compare both).
struct ScenePartPrograms {
    ShaderProgram programs[scenePartCount];
    bool use = true;
    // The scene program they were built from, which draws what has no
    // program of its own.
    uint32_t sceneProgram = 0;
    // The sky's kind its program was built for: it holds that kind's code alone.
    SkyKind skyKind = SkyKind::night;
};

// Builds the part programs with sceneProgram's attribute locations, so
// the arrays pointed at once serve every program, the sky's for `skyKind`.
// Quiet: a part whose build fails is drawn by sceneProgram. Releases an
// earlier set first.
void buildScenePartPrograms(ScenePartPrograms& parts, const ShaderProgram& sceneProgram, SkyKind skyKind);

// Builds the sky's program again for another kind of sky (a level with
// another sky was loaded); nothing when it was built for that kind.
void buildSkyProgramFor(ScenePartPrograms& parts, SkyKind skyKind);

// Deletes the part programs.
void releaseScenePartPrograms(ScenePartPrograms& parts);

// The program name that draws `part` now.
uint32_t programForPart(const ScenePartPrograms& parts, ScenePart part);
