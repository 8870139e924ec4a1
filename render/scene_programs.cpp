/*
 * Builds the scene program and, from the same two source files, one variant per scene part, then
 * picks which of them draws a part. The scene program has to be built first: the variants copy its
 * attribute locations and stand aside for it wherever they are missing. ScenePartPrograms carries
 * the state between the calls, including the scene program's name and the sky kind last asked for,
 * so a change of sky rebuilds one program instead of the set.
 */
#include "render/scene_programs.h"

#include <GL/glew.h>

#include <string>
#include <vector>

#include "gfx/window.h"

namespace {

// Indexed by ScenePart; `all` has none of its own.
const ShaderProgram* ownProgram(const ScenePartPrograms& parts, ScenePart part) {
    return part == ScenePart::all ? nullptr : &parts.programs[static_cast<int>(part) - 1];
}

// The attribute locations the scene program was linked with, by name.
std::vector<AttributeBinding> sceneAttributes(GLuint general) {
    std::vector<AttributeBinding> attributes;
    for (const char* name : {"vertex", "normal", "color", "texture", "lightmap"}) {
        const GLint location = glGetAttribLocation(general, name);
        // A location of -1 means the linked program has no such active attribute, so there is
        // nothing to bind in the part programs.
        if (location >= 0) attributes.push_back({name, location});
    }
    return attributes;
}

const char* const sceneVertexFile = "shader/simple_shader.vert";
const char* const sceneFragmentFile = "shader/simple_shader.frag";

ShaderSources sceneSources() { return loadShaderSources(sceneVertexFile, sceneFragmentFile); }

// One part's program from the scene program's sources; released when its build fails.
void buildPart(ShaderProgram& program, ScenePart part, const ShaderSources& sources, const std::string& extraDefines,
               GLuint general) {
    const std::string defines =
        sceneShaderDefines() + "#define PART " + std::to_string(static_cast<int>(part)) + "\n" + extraDefines;
    // The outputs get the same numbers as in buildSceneProgram, so switching programs mid-frame
    // keeps writing to the same colour attachments.
    if (!buildQuietProgram(program, sources, defines, {{"outData1", 0}, {"outData2", 1}}, sceneAttributes(general)))
        releaseShaderProgram(program);
}

bool linked(GLuint program) {
    // Starting from GL_FALSE makes program name 0 count as not linked without asking GL.
    GLint status = GL_FALSE;
    if (program != 0) glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status == GL_TRUE;
}

std::string skyKindDefine(SkyKind skyKind) {
    return "#define SKY_KIND " + std::to_string(static_cast<int32_t>(skyKind)) + "\n";
}

}  // namespace

std::string sceneShaderDefines() {
    return glslDefine("FAR_PLANE", viewFarPlane) + glslDefine("HAZE_END", viewHazeEnd) +
           "#define HAZE_COLOR vec3(" + glslNumber(hazeColor.r) + ", " + glslNumber(hazeColor.g) + ", " +
           glslNumber(hazeColor.b) + ")\n" + sceneModeDefines();
}

int buildSceneProgram(ShaderProgram& sceneProgram) {
    return buildShaderProgram(sceneProgram, sceneVertexFile, sceneFragmentFile, {{"outData1", 0}, {"outData2", 1}},
                              ShaderPolicy::lenient, "", sceneShaderDefines());
}

void buildScenePartPrograms(ScenePartPrograms& parts, const ShaderProgram& sceneProgram, SkyKind skyKind) {
    releaseScenePartPrograms(parts);
    const GLuint general = sceneProgram.program;
    // Recorded before the link check, because programForPart falls back to this name even when no
    // part gets built.
    parts.sceneProgram = general;
    parts.skyKind = skyKind;
    if (!linked(general)) return;
    const ShaderSources sources = sceneSources();
    // Parts count from 1 but are stored from 0, so part 1 is compiled with PART 1 and kept in
    // programs[0].
    for (int part = 1; part <= scenePartCount; ++part)
        buildPart(parts.programs[part - 1], static_cast<ScenePart>(part), sources,
                  part == static_cast<int>(ScenePart::sky) ? skyKindDefine(skyKind) : "", general);
}

void buildSkyProgramFor(ScenePartPrograms& parts, SkyKind skyKind) {
    if (parts.skyKind == skyKind) return;
    // Set before the build, so a sky whose build fails is not compiled again on the next call with
    // the same kind.
    parts.skyKind = skyKind;
    ShaderProgram& sky = parts.programs[static_cast<int>(ScenePart::sky) - 1];
    releaseShaderProgram(sky);
    if (linked(parts.sceneProgram))
        buildPart(sky, ScenePart::sky, sceneSources(), skyKindDefine(skyKind), parts.sceneProgram);
}

void releaseScenePartPrograms(ScenePartPrograms& parts) {
    for (ShaderProgram& program : parts.programs) releaseShaderProgram(program);
}

uint32_t programForPart(const ScenePartPrograms& parts, ScenePart part) {
    const ShaderProgram* own = ownProgram(parts, part);
    // A program name of 0 marks a part that has no usable build.
    if (parts.use && own != nullptr && own->program != 0) return own->program;
    return parts.sceneProgram;
}
