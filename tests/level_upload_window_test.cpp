// The level's GPU upload in a real GL context (hidden window on a private
// Xvfb): pictures written with DevIL into a scratch folder, uploaded, and
// read back from the textures.

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "assets/level.h"
#include "assets/level_textures.h"
#include "tests/support/xvfb.h"
#include "tools/lib/tga_upright.h"

namespace fs = std::filesystem;

namespace {

struct Rgba {
    int r, g, b, a;
};

// The scratch folder the tests work in; removed when the binary ends.
struct Scratch {
    fs::path root;
    ~Scratch() {
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }
};
Scratch scratchDir;

// One hidden window with a current context and DevIL set up, for the whole
// binary; the working folder becomes a scratch folder, as texture names are
// relative to it. False when any of it fails.
bool ensureContext() {
    static int state = 0;  // 0 not tried, 1 ready, 2 failed
    if (state != 0) return state == 1;
    state = 2;
    if (!sharedXvfb() || !glfwInit()) return false;
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(64, 64, "upload", nullptr, nullptr);
    if (!window) return false;
    glfwMakeContextCurrent(window);
    glewExperimental = GL_TRUE;
    if (glewInit() != GLEW_OK) return false;
    ilInit();
    iluInit();
    ilutInit();
    ilutRenderer(ILUT_OPENGL);
    ilEnable(IL_FILE_OVERWRITE);
    scratchDir.root = fs::temp_directory_path() / ("qx_upload_" + std::to_string(::getpid()));
    fs::create_directories(scratchDir.root / "game" / "textures");
    fs::current_path(scratchDir.root / "game");
    state = 1;
    return true;
}

// Saves a picture of one colour with DevIL; `channels` 1 (grey), 3 or 4.
void savePicture(const std::string& path, int width, int height, int channels, Rgba colour) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) {
        if (channels == 1) {
            pixels.push_back(uint8_t(colour.r));
            continue;
        }
        pixels.push_back(uint8_t(colour.r));
        pixels.push_back(uint8_t(colour.g));
        pixels.push_back(uint8_t(colour.b));
        if (channels == 4) pixels.push_back(uint8_t(colour.a));
    }
    const ILenum format = channels == 1 ? IL_LUMINANCE : channels == 3 ? IL_RGB : IL_RGBA;
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    ASSERT_TRUE(ilTexImage(ILuint(width), ILuint(height), 1, ILubyte(channels), format, IL_UNSIGNED_BYTE,
                           pixels.data()));
    ASSERT_TRUE(ilSaveImage(path.c_str())) << path;
    ilDeleteImages(1, &image);
}

// The size, internal format and RGBA texels of level 0 of a texture.
struct Readback {
    int width = 0, height = 0, internalFormat = 0;
    std::vector<uint8_t> rgba;
    Rgba at(int x, int y) const {
        const uint8_t* p = &rgba[size_t((y * width + x) * 4)];
        return {p[0], p[1], p[2], p[3]};
    }
};

Readback readTexture(GLuint id) {
    Readback r;
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &r.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &r.height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &r.internalFormat);
    r.rgba.resize(size_t(r.width * r.height * 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, r.rgba.data());
    return r;
}

// Every texel within `tolerance` of the colour (JPG is lossy).
void expectUniform(const Readback& r, Rgba colour, int tolerance, const std::string& what) {
    ASSERT_GT(r.width * r.height, 0) << what;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const Rgba t = r.at(x, y);
            EXPECT_NEAR(t.r, colour.r, tolerance) << what << " at " << x << "," << y;
            EXPECT_NEAR(t.g, colour.g, tolerance) << what << " at " << x << "," << y;
            EXPECT_NEAR(t.b, colour.b, tolerance) << what << " at " << x << "," << y;
            EXPECT_NEAR(t.a, colour.a, tolerance) << what << " at " << x << "," << y;
        }
}

// The stand-in: an 8 x 8 checker of magenta and black.
void expectChecker(const Readback& r, const std::string& what) {
    ASSERT_EQ(r.width, standInPictureSize) << what;
    ASSERT_EQ(r.height, standInPictureSize) << what;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const Rgba t = r.at(x, y);
            const int lit = (x + y) % 2 == 0 ? 255 : 0;
            EXPECT_EQ(t.r, lit) << what << " at " << x << "," << y;
            EXPECT_EQ(t.g, 0) << what;
            EXPECT_EQ(t.b, lit) << what << " at " << x << "," << y;
            EXPECT_EQ(t.a, 255) << what;
        }
}

// A parsed-looking level holding only what the upload reads.
Level levelWithTextures(const std::vector<std::string>& names) {
    Level level;
    level.numTextures = int32_t(names.size());
    for (const std::string& name : names) level.textures.push_back({name, 0, 0});
    return level;
}

TEST(LevelUploadWindow, TargaOnlyIsUploadedAsRgbaWithRedAndBlueExchanged) {
    ASSERT_TRUE(ensureContext()) << "no GL context on Xvfb";
    const Rgba colour{200, 100, 50, 128};
    savePicture("textures/only_tga.tga", 4, 2, 4, colour);
    savePicture("textures/rgb_tga.tga", 3, 3, 3, {10, 20, 250, 255});  // 24-bit, odd row length
    Level level = levelWithTextures({"textures/only_tga", "textures/rgb_tga"});
    // The picture library hands out the names it took back first: the
    // pictures' images get this name and the next, and must be let go.
    ILuint firstImage = 0;
    ilGenImages(1, &firstImage);
    ilDeleteImages(1, &firstImage);
    LevelTextures textures;
    uploadLevelPictures(level, textures);
    ASSERT_EQ(textures.textureIds.size(), 2u);
    EXPECT_FALSE(ilIsImage(firstImage));
    EXPECT_FALSE(ilIsImage(firstImage + 1));

    Readback r = readTexture(textures.textureIds[0]);
    EXPECT_EQ(r.internalFormat, GL_RGBA);
    EXPECT_EQ(r.width, 4);
    EXPECT_EQ(r.height, 2);
    expectUniform(r, colour, 0, "32-bit tga");

    r = readTexture(textures.textureIds[1]);
    EXPECT_EQ(r.internalFormat, GL_RGBA);
    EXPECT_EQ(r.width, 3);
    expectUniform(r, {10, 20, 250, 255}, 0, "24-bit tga converted");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A map pack's TGA is stored bottom-up; the level's texture coordinates take
// the first row uploaded as the picture's top. Turned upright by the
// installer, the file's top row comes first; as the pack stores it, its bottom.
TEST(LevelUploadWindow, AnInstalledBottomUpTargaComesTopRowFirst) {
    ASSERT_TRUE(ensureContext()) << "no GL context on Xvfb";
    // One column of two pixels, blue, green, red: red on top, blue below, stored bottom row first.
    std::string header(18, '\0');
    header[2] = 2, header[12] = 1, header[14] = 2, header[16] = 24;
    const std::string bottomUp = header + std::string("\xff\x00\x00\x00\x00\xff", 6);
    std::string turned = bottomUp;
    ASSERT_EQ(uprightTga(turned), TgaTurn::rowsReversed);
    std::ofstream("textures/pack_banner.tga", std::ios::binary) << bottomUp;
    std::ofstream("textures/installed_banner.tga", std::ios::binary) << turned;
    Level level = levelWithTextures({"textures/pack_banner", "textures/installed_banner"});
    LevelTextures textures;
    uploadLevelPictures(level, textures);
    ASSERT_EQ(textures.textureIds.size(), 2u);
    const Readback pack = readTexture(textures.textureIds[0]);
    const Readback installed = readTexture(textures.textureIds[1]);
    ASSERT_EQ(installed.height, 2);
    ASSERT_EQ(pack.height, 2);
    EXPECT_EQ(installed.at(0, 0).r, 255);
    EXPECT_EQ(installed.at(0, 1).b, 255);
    EXPECT_EQ(pack.at(0, 0).b, 255);
    EXPECT_EQ(pack.at(0, 1).r, 255);
}

TEST(LevelUploadWindow, JpgWinsOverTargaAndIsUploadedAsRgb) {
    ASSERT_TRUE(ensureContext()) << "no GL context on Xvfb";
    savePicture("textures/both.jpg", 5, 3, 3, {30, 160, 90, 255});
    savePicture("textures/both.tga", 5, 3, 4, {255, 0, 0, 255});
    savePicture("textures/grey.jpg", 6, 2, 1, {120, 120, 120, 255});  // one channel: converted
    Level level = levelWithTextures({"textures/both", "textures/grey"});
    LevelTextures textures;
    uploadLevelPictures(level, textures);
    Readback r = readTexture(textures.textureIds[0]);
    EXPECT_EQ(r.internalFormat, GL_RGB);
    EXPECT_EQ(r.width, 5);
    EXPECT_EQ(r.height, 3);
    expectUniform(r, {30, 160, 90, 255}, 8, "jpg");

    r = readTexture(textures.textureIds[1]);
    EXPECT_EQ(r.internalFormat, GL_RGB);
    EXPECT_EQ(r.width, 6);
    expectUniform(r, {120, 120, 120, 255}, 8, "grey jpg");
}

TEST(LevelUploadWindow, MissingRefusedAndBrokenPicturesGetTheChecker) {
    ASSERT_TRUE(ensureContext()) << "no GL context on Xvfb";
    std::ofstream("textures/broken.tga", std::ios::binary) << "not a picture at all";
    std::ofstream("textures/broken2.jpg", std::ios::binary) << "\xFF\xD8\xFF garbage";
    savePicture((scratchDir.root / "outside.tga").string(), 2, 2, 4, {1, 2, 3, 255});
    savePicture("textures/good.tga", 2, 2, 4, {40, 50, 60, 255});
    // A good picture first, so a failed load could show its leftover pixels.
    Level level = levelWithTextures({"textures/good", "textures/broken", "textures/missing",
                                     "../outside", (scratchDir.root / "outside").string(), "textures/broken2"});
    LevelTextures textures;
    uploadLevelPictures(level, textures);
    expectUniform(readTexture(textures.textureIds[0]), {40, 50, 60, 255}, 0, "good");
    const char* names[] = {"broken tga", "missing", "dot-dot", "absolute", "broken jpg"};
    for (int i = 1; i < 6; ++i) {
        EXPECT_NE(textures.textureIds[size_t(i)], 0u);
        expectChecker(readTexture(textures.textureIds[size_t(i)]), names[i - 1]);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(LevelUploadWindow, LightmapsAndTheWhiteStandIn) {
    ASSERT_TRUE(ensureContext()) << "no GL context on Xvfb";
    Level level = levelWithTextures({});
    level.numLightmaps = 2;
    level.lightmapBytes.resize(size_t(2 * bspLightmapBytes));
    for (size_t i = 0; i < level.lightmapBytes.size(); ++i) level.lightmapBytes[i] = uint8_t(i * 7 % 251);
    const std::vector<uint8_t> bytes = level.lightmapBytes;
    LevelTextures textures;
    uploadLevelPictures(level, textures);
    ASSERT_EQ(textures.lightmapIds.size(), 2u);
    EXPECT_EQ(level.lightmapBytes, bytes);  // the level's own, for any upload after
    for (int m = 0; m < 2; ++m) {
        const Readback r = readTexture(textures.lightmapIds[size_t(m)]);
        EXPECT_EQ(r.width, 128);
        EXPECT_EQ(r.height, 128);
        EXPECT_EQ(r.internalFormat, GL_RGB);
        GLint minFilter = 0, magFilter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(magFilter, GL_LINEAR);
        GLint mipWidth = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 7, GL_TEXTURE_WIDTH, &mipWidth);
        EXPECT_EQ(mipWidth, 1);  // the whole mipmap chain exists
        for (int texel = 0; texel < 128 * 128; texel += 1001)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(r.rgba[size_t(texel * 4 + c)],
                          bytes[size_t(m) * bspLightmapBytes + size_t(texel * 3 + c)]);
    }
    ASSERT_NE(textures.whiteLightmapId, 0u);
    const Readback white = readTexture(textures.whiteLightmapId);
    expectUniform(white, {255, 255, 255, 255}, 0, "white lightmap");
    BspFace face{};
    face.lightmap = -1;
    EXPECT_EQ(lightmapTextureFor(textures, face), textures.whiteLightmapId);
    face.lightmap = 1;
    EXPECT_EQ(lightmapTextureFor(textures, face), textures.lightmapIds[1]);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
