#include "hud/console.h"

#include <GL/glew.h>
#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>

#include <iostream>
#include <string>

#include "assets/picture_pixels.h"
#include "gfx/critical_error.h"
#include "gfx/paths.h"
#include "gfx/shader.h"
#include "gfx/texture_upload.h"
#include "hud/glyphs.h"

namespace {

const std::string fontPath = "fonts\\consolefont.tga";

// Uploads the font as one plain RGB picture.
GLuint uploadFont(const uint8_t* pixels, int width, int height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    uploadPlainRgbPicture(width, height, pixels);
    return texture;
}

}  // namespace

std::string textModeDefines() { return glslDefines(textModeConstants); }

// The text program first: a console without it could not show anything.
// The font's DevIL image is kept for the life of the process.
int prepareConsole(Console& console) {
    std::cout << "Konsole vorbereiten." << std::endl;
    const int programExit =
        buildShaderProgram(console.textProgram, "shader/consoleTextShader.vert", "shader/consoleTextShader.frag",
                           {{"fragColor", 0}}, ShaderPolicy::strict, "Fehler beim Linken der ConsoleText Shader.",
                           textModeDefines());
    if (programExit != 0) return programExit;

    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    if (!ilLoadImage(hostPath(fontPath).c_str())) return reportUnloadableFile(fontPath);

    ILinfo info;
    iluGetImageInfo(&info);
    const int width = static_cast<int>(info.Width);
    const int height = static_cast<int>(info.Height);
    std::cout << fontPath << ": " << width << " x " << height << std::endl;
    buildGlyphTable(width, height);

    // Blue, green, red is the order a 24-bit TGA arrives in; any other layout
    // is brought to it first, so the swap below yields red, green, blue.
    int convertedWidth = 0;
    int convertedHeight = 0;
    uint8_t* pixels = convertBoundImage(IL_BGR, convertedWidth, convertedHeight);
    if (!pixels) return reportUnloadableFile(fontPath);
    swapRedAndBlue(pixels, static_cast<size_t>(convertedWidth) * convertedHeight);
    console.fontTexture = uploadFont(pixels, convertedWidth, convertedHeight);
    return 0;
}

void releaseConsole(Console& console) {
    releaseShaderProgram(console.textProgram);
    const GLuint texture = console.fontTexture;
    if (texture != 0) glDeleteTextures(1, &texture);
    console = Console{};
}
