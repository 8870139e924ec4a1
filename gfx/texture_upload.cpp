#include "gfx/texture_upload.h"

#include <GL/glew.h>

// The previous alignment is read back so no other upload is affected.
void uploadPackedLevel(uint32_t format, int width, int height, const void* pixels) {
    GLint previous = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previous);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                 pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, previous);
}

// Both filters avoid mipmaps, which the single level does not have.
void uploadPlainRgbPicture(int width, int height, const void* pixels) {
    uploadPackedLevel(GL_RGB, width, height, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}
