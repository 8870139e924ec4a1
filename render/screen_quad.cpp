#include "render/screen_quad.h"

#include <GL/glew.h>

#include "render/client_arrays.h"

// The constant corners are sent as they are; nothing is allocated per frame.
void drawScreenQuad(uint32_t program) {
    const GLint vertex = glGetAttribLocation(program, "vertex");
    const GLint color = glGetAttribLocation(program, "color");
    const GLint texture = glGetAttribLocation(program, "texture");
    pointAttribute(vertex, 4, screenQuadPositions);
    pointAttribute(color, 3, screenQuadColours);
    pointAttribute(texture, 2, screenQuadTexCoords);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, screenQuadIndices);
    releaseAttribute(vertex);
    releaseAttribute(color);
    releaseAttribute(texture);
}
