/*
 * Draws the global message slots, each one with text as its own indexed draw through the console's
 * text program and font texture. The vertex and index data come straight from the slot's own
 * vectors, so a slot must stay unchanged while it is drawn. Program, blending and uniforms are set
 * anew for every slot drawn.
 */
#include "render/message_drawing.h"

#include <GL/glew.h>
#include <glm/gtc/type_ptr.hpp>

#include "gfx/matrices.h"
#include "gfx/shader.h"
#include "hud/console.h"
#include "hud/messages.h"
#include "render/client_arrays.h"

namespace {

// One slot's quads, in text mode; the arrays were built when the slot was set.
void drawSlot(const Console& console, const MessageSlot& slot) {
    const GLuint program = console.textProgram.program;
    glUseProgram(program);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glUniform1i(glGetUniformLocation(program, "use_dof"), static_cast<GLint>(TextMode::glyphs));
    glUniformMatrix4fv(glGetUniformLocation(program, "perspective"), 1, GL_FALSE,
                       glm::value_ptr(projectionMatrix));
    glUniform4fv(glGetUniformLocation(program, "backcolor"), 1, glm::value_ptr(slot.backColour));
    glUniform4fv(glGetUniformLocation(program, "transp"), 1, glm::value_ptr(slot.transp));

    const GLint vertex = glGetAttribLocation(program, "vertex");
    const GLint color = glGetAttribLocation(program, "color");
    const GLint texture = glGetAttribLocation(program, "texture");
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, console.fontTexture);
    glUniform1i(glGetUniformLocation(program, "colorTexture"), 0);

    pointAttribute(vertex, 4, slot.positions.data());
    pointAttribute(color, 3, slot.colours.data());
    pointAttribute(texture, 2, slot.texCoords.data());
    // The last argument is an address in client memory, so no element array buffer may be bound
    // here: GL would take the address as an offset into it.
    glDrawElements(GL_TRIANGLES, slot.indexCount, GL_UNSIGNED_INT, slot.indices.data());

    releaseAttribute(vertex);
    releaseAttribute(color);
    releaseAttribute(texture);
    // Blending ends up off whatever it was on entry, so a caller that needs it must enable it
    // again.
    glDisable(GL_BLEND);
    glUseProgram(0);
}

}  // namespace

// Slot order is drawing order, so a higher slot lies over a lower one.
void drawMessages(const Console& console) {
    for (const MessageSlot& slot : messageSlots)
        if (!slot.text.empty()) drawSlot(console, slot);
}
