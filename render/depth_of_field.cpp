#include "render/depth_of_field.h"

#include <GL/glew.h>
#include <glm/gtc/type_ptr.hpp>

#include <iostream>

#include "gfx/matrices.h"
#include "gfx/shader.h"
#include "gfx/window.h"
#include "hud/messages.h"
#include "render/screen_quad.h"

namespace {

// One colour target of the window's size: a single level, linear when
// reduced, nearest when enlarged (the pass reads it texel for texel).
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

}  // namespace

// An incomplete framebuffer is only reported: the game runs on with it.
void initDepthOfField() {
    glGenFramebuffers(1, &dofFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, dofFramebuffer);
    dofColorTexture = createColourTarget(GL_COLOR_ATTACHMENT0);
    dofDepthTexture = createColourTarget(GL_COLOR_ATTACHMENT1);
    glGenRenderbuffers(1, &dofDepthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, dofDepthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, windowWidth, windowHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, dofDepthBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        std::cout << "Fehler beim Initialiseren des Depth-Of-Field Effekts." << std::endl;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Message slot 0 lends the pass its two colours, as it always has.
void drawDepthOfField() {
    const GLuint program = textProgram.program;
    glUseProgram(program);
    glDisable(GL_DEPTH_TEST);
    glUniformMatrix4fv(glGetUniformLocation(program, "perspective"), 1, GL_FALSE,
                       glm::value_ptr(projectionMatrix));
    glUniform4fv(glGetUniformLocation(program, "backcolor"), 1, glm::value_ptr(messageSlots[0].backColour));
    glUniform4fv(glGetUniformLocation(program, "transp"), 1, glm::value_ptr(messageSlots[0].transp));
    glUniform1i(glGetUniformLocation(program, "use_dof"), 1);

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, dofColorTexture);
    glUniform1i(glGetUniformLocation(program, "colorTexture"), 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, dofDepthTexture);
    glUniform1i(glGetUniformLocation(program, "depthTexture"), 1);
    glActiveTexture(GL_TEXTURE0);

    // The quad covers every pixel whole, so multisampling adds nothing but the
    // cost of shading and writing each pixel's samples.
    const GLboolean multisample = glIsEnabled(GL_MULTISAMPLE);
    glDisable(GL_MULTISAMPLE);
    drawScreenQuad(program);
    if (multisample) glEnable(GL_MULTISAMPLE);
    glUseProgram(0);
    glEnable(GL_DEPTH_TEST);
}
