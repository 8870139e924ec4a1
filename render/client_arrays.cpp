#include "render/client_arrays.h"

#include <GL/glew.h>

// A location of -1 means the program has no such input.
void pointAttribute(int32_t location, int32_t size, const float* data) {
    if (location < 0) return;
    glEnableVertexAttribArray(static_cast<GLuint>(location));
    glVertexAttribPointer(static_cast<GLuint>(location), size, GL_FLOAT, GL_FALSE, 0, data);
}

// A location of -1 means the program has no such input.
void releaseAttribute(int32_t location) {
    if (location >= 0) glDisableVertexAttribArray(static_cast<GLuint>(location));
}
