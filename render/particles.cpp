#include "render/particles.h"

#include "gfx/shader.h"

// The program comes first, so a broken shader stops start-up before any upload.
int initParticles() {
    return buildShaderProgram(particleProgram, "shader/particleShader.vert", "shader/particleShader.frag",
                              {{"fragColor", 0}}, ShaderPolicy::strict,
                              "Fehler beim Linken der Partikel Shader.");
}
