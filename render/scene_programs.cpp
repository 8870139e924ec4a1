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

}  // namespace

void buildScenePartPrograms(ScenePartPrograms& parts, const ShaderProgram& sceneProgram) {
    releaseScenePartPrograms(parts);
    const GLuint general = sceneProgram.program;
    parts.sceneProgram = general;
    GLint linked = GL_FALSE;
    if (general != 0) glGetProgramiv(general, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) return;
    std::vector<AttributeBinding> attributes;
    for (const char* name : {"vertex", "normal", "color", "texture", "lightmap"}) {
        const GLint location = glGetAttribLocation(general, name);
        if (location >= 0) attributes.push_back({name, location});
    }
    const ShaderSources sources = loadShaderSources("shader/simple_shader.vert", "shader/simple_shader.frag");
    for (const ScenePart part : {ScenePart::levelFaces, ScenePart::sky, ScenePart::models, ScenePart::seenThrough}) {
        ShaderProgram& program = parts.programs[static_cast<int>(part) - 1];
        const std::string defines = sceneShaderDefines() + "#define PART " + std::to_string(static_cast<int>(part)) + "\n";
        if (!buildQuietProgram(program, sources, defines, {{"outData1", 0}, {"outData2", 1}}, attributes))
            releaseShaderProgram(program);
    }
}

void releaseScenePartPrograms(ScenePartPrograms& parts) {
    for (ShaderProgram& program : parts.programs) releaseShaderProgram(program);
}

uint32_t programForPart(const ScenePartPrograms& parts, ScenePart part) {
    const ShaderProgram* own = ownProgram(parts, part);
    if (parts.use && own != nullptr && own->program != 0) return own->program;
    return parts.sceneProgram;
}
