#include "render/picture.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>
#include <glm/gtc/type_ptr.hpp>

#include <string>

#include "assets/picture_pixels.h"
#include "gfx/critical_error.h"
#include "gfx/matrices.h"
#include "gfx/shader.h"
#include "gfx/texture_upload.h"
#include "gfx/window.h"
#include "hud/console.h"
#include "render/screen_quad.h"

namespace {

// The file of a picture kind and the name its failure line gives.
struct PictureFile {
    const char* path;
    const char* shownName;
};

PictureFile pictureFile(PictureKind kind) {
    if (kind == PictureKind::win) return {"fonts\\win.png", "win.png"};
    return {"fonts\\title.png", "fonts\\title.png"};
}

}  // namespace

// Any picture the library can read is fitted into 800 x 600 RGB before the
// upload, so a paletted, grey or odd-sized file shows instead of being read
// past its end. The texture is kept; the frame is presented at once.
int showPicture(PictureKind kind, const Console& console) {
    const PictureFile file = pictureFile(kind);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    RgbPixels picture;
    if (!loadPicture(file.path, picture)) return reportUnloadableFile(file.shownName);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    uploadPlainRgbPicture(picture.width, picture.height, picture.bytes.data());

    const GLuint program = console.textProgram.program;
    glUseProgram(program);
    glDisable(GL_DEPTH_TEST);
    glUniformMatrix4fv(glGetUniformLocation(program, "perspective"), 1, GL_FALSE,
                       glm::value_ptr(projectionMatrix));
    glUniform1i(glGetUniformLocation(program, "use_dof"), static_cast<GLint>(TextMode::picture));
    glUniform1i(glGetUniformLocation(program, "colorTexture"), 0);
    drawScreenQuad(program);
    glUseProgram(0);

    glfwSwapInterval(0);
    glfwPollEvents();
    glfwSwapBuffers(glfwGetCurrentContext());
    glEnable(GL_DEPTH_TEST);
    return 0;
}
