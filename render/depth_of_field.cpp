#include "render/depth_of_field.h"

#include <GL/glew.h>

#include <iostream>
#include <string>

#include "gfx/shader.h"
#include "gfx/window.h"
#include "hud/console.h"
#include "render/frame_stages.h"
#include "render/screen_quad.h"

namespace {

// The reduced targets' size: half the window's, rounded up.
constexpr int reducedWidth = (windowWidth + 1) / 2;
constexpr int reducedHeight = (windowHeight + 1) / 2;

// One colour target of the window's size: a single level, linear when
// reduced, nearest when enlarged (the passes read it texel for texel).
GLuint createColourTarget(GLenum attachment) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, windowWidth, windowHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0);
    return texture;
}

// A half-size target with its own framebuffer, read bilinearly and clamped
// at its edges (the blur and the enlargement read between its texels).
bool createReducedTarget(GLuint& framebuffer, GLuint& texture) {
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, reducedWidth, reducedHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// The passes' programs are kept in their order, the first at 0.
int passIndex(DepthOfFieldPass pass) { return static_cast<int>(pass) - 1; }

// The passes' programs; each reads the sharp picture on unit 0, the
// distances on unit 1 and the reduced or blurred picture on unit 2.
bool buildPassPrograms(ShaderProgram (&programs)[depthOfFieldPassCount]) {
    const ShaderSources sources = loadShaderSources("shader/depthOfField.vert", "shader/depthOfField.frag");
    for (const DepthOfFieldPass pass : {DepthOfFieldPass::reduce, DepthOfFieldPass::blur, DepthOfFieldPass::compose}) {
        ShaderProgram& program = programs[passIndex(pass)];
        if (!buildQuietProgram(program, sources, depthOfFieldPassDefines(pass), {{"fragColor", 0}}))
            return false;
        glUseProgram(program.program);
        glUniform1i(glGetUniformLocation(program.program, "colorTexture"), 0);
        glUniform1i(glGetUniformLocation(program.program, "depthTexture"), 1);
        glUniform1i(glGetUniformLocation(program.program, "blurTexture"), 2);
    }
    glUseProgram(0);
    return true;
}

// One pass: its program draws the screen quad into `framebuffer`, whose
// size the viewport takes, reading `input` on unit 2.
void runPass(const DepthOfField& dof, DepthOfFieldPass pass, GLuint framebuffer, int width, int height,
             GLuint input) {
    const GLuint program = dof.programs[passIndex(pass)].program;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, input);
    glActiveTexture(GL_TEXTURE0);
    drawScreenQuad(program);
}

// Without the passes: the sharp picture with the text program's picture mode.
void drawSharpPicture(const DepthOfField& dof, const Console& console) {
    const GLuint program = console.textProgram.program;
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "use_dof"), static_cast<GLint>(TextMode::picture));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, dof.colorTexture);
    glUniform1i(glGetUniformLocation(program, "colorTexture"), 0);
    drawScreenQuad(program);
}

}  // namespace

std::string depthOfFieldPassDefines(DepthOfFieldPass pass) {
    return glslDefines(depthOfFieldPassConstants) + "#define PASS " + std::to_string(static_cast<int32_t>(pass)) + "\n";
}

// An incomplete framebuffer or a program that does not build is only
// reported: the game runs on with it.
DepthOfField makeDepthOfField() {
    DepthOfField dof;
    glGenFramebuffers(1, &dof.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, dof.framebuffer);
    dof.colorTexture = createColourTarget(GL_COLOR_ATTACHMENT0);
    dof.depthTexture = createColourTarget(GL_COLOR_ATTACHMENT1);
    glGenRenderbuffers(1, &dof.depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, dof.depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, windowWidth, windowHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, dof.depthBuffer);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    const bool reduced = createReducedTarget(dof.reducedFramebuffer, dof.reducedTexture);
    const bool blurred = createReducedTarget(dof.blurredFramebuffer, dof.blurredTexture);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    dof.passesReady = reduced && blurred && buildPassPrograms(dof.programs);
    if (!complete || !dof.passesReady) std::cout << "Fehler beim Initialiseren des Depth-Of-Field Effekts." << std::endl;
    return dof;
}

void releaseDepthOfField(DepthOfField& dof) {
    for (ShaderProgram& program : dof.programs) releaseShaderProgram(program);
    const GLuint framebuffers[3] = {dof.framebuffer, dof.reducedFramebuffer, dof.blurredFramebuffer};
    const GLuint textures[4] = {dof.colorTexture, dof.depthTexture, dof.reducedTexture, dof.blurredTexture};
    glDeleteFramebuffers(3, framebuffers);
    glDeleteTextures(4, textures);
    glDeleteRenderbuffers(1, &dof.depthBuffer);
    dof = DepthOfField{};
}

// Reduce and blur at half size, then compose at full size onto the window.
void drawDepthOfField(const DepthOfField& dof, const Console& console) {
    glDisable(GL_DEPTH_TEST);
    // The quads cover every pixel whole, so multisampling adds nothing but the
    // cost of shading and writing each pixel's samples.
    const GLboolean multisample = glIsEnabled(GL_MULTISAMPLE);
    glDisable(GL_MULTISAMPLE);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, dof.depthTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, dof.colorTexture);
    if (dof.passesReady) {
        runPass(dof, DepthOfFieldPass::reduce, dof.reducedFramebuffer, reducedWidth, reducedHeight, 0);
        markFrameStage("composition: reduce");
        runPass(dof, DepthOfFieldPass::blur, dof.blurredFramebuffer, reducedWidth, reducedHeight, dof.reducedTexture);
        markFrameStage("composition: blur");
        runPass(dof, DepthOfFieldPass::compose, 0, windowWidth, windowHeight, dof.blurredTexture);
        markFrameStage("composition: compose");
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        drawSharpPicture(dof, console);
    }
    if (multisample) glEnable(GL_MULTISAMPLE);
    glUseProgram(0);
    glEnable(GL_DEPTH_TEST);
}
