#include "render/screen_quad.h"

#include <GL/glew.h>

#include <initializer_list>

namespace {

// Points an attribute at client memory; an attribute the linker dropped has no location.
void pointAttribute(GLint location, GLint size, const float* data) {
    if (location < 0) return;
    glEnableVertexAttribArray(static_cast<GLuint>(location));
    glVertexAttribPointer(static_cast<GLuint>(location), size, GL_FLOAT, GL_FALSE, 0, data);
}

}  // namespace

// The constant corners are sent as they are; nothing is allocated per frame.
void drawScreenQuad(uint32_t program) {
    const GLint vertex = glGetAttribLocation(program, "vertex");
    const GLint color = glGetAttribLocation(program, "color");
    const GLint texture = glGetAttribLocation(program, "texture");
    pointAttribute(vertex, 4, screenQuadPositions);
    pointAttribute(color, 3, screenQuadColours);
    pointAttribute(texture, 2, screenQuadTexCoords);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, screenQuadIndices);
    for (GLint location : {vertex, color, texture})
        if (location >= 0) glDisableVertexAttribArray(static_cast<GLuint>(location));
}
