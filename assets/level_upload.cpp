// The GL half of the level loader: the textures made from a loaded level.
// It prints nothing; the log is the parse's.

#include <GL/glew.h>
#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "assets/level_textures.h"

#include "assets/level.h"
#include "assets/sky_box.h"
#include "gfx/paths.h"
#include "gfx/texture_upload.h"

namespace {

// Creates a bound 2D texture with the level's sampling: linear-mipmap-linear
// / linear, the mipmap chain built from level 0 by OpenGL.
GLuint createTexture(GLint format, GLsizei width, GLsizei height, const void* pixels) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Pictures and lightmaps are packed rows.
    uploadPackedLevel(static_cast<uint32_t>(format), width, height, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenerateMipmap(GL_TEXTURE_2D);
    return id;
}

// The picture shown for a texture whose files are missing, refused or broken.
GLuint createStandInTexture() {
    uint8_t pixels[standInPictureSize * standInPictureSize * 4];
    for (int y = 0; y < standInPictureSize; ++y)
        for (int x = 0; x < standInPictureSize; ++x) {
            uint8_t* p = pixels + (y * standInPictureSize + x) * 4;
            const bool lit = (x + y) % 2 == 0;
            p[0] = lit ? 255 : 0;
            p[1] = 0;
            p[2] = lit ? 255 : 0;
            p[3] = 255;
        }
    return createTexture(GL_RGBA, standInPictureSize, standInPictureSize, pixels);
}

// True when the bound DevIL image holds at least width x height x bytes of data.
bool imageHolds(const ILinfo& info, ILuint bytesPerPixel) {
    const ILuint size = static_cast<ILuint>(ilGetInteger(IL_IMAGE_SIZE_OF_DATA));
    return info.Width > 0 && info.Height > 0 && ilGetData() != nullptr &&
           uint64_t(info.Width) * info.Height * bytesPerPixel <= size;
}

// Which file of a picture's name the bound DevIL image was loaded from:
// NAME.jpg first, then NAME.tga, as the format searches; none for a name the
// game does not open or a picture that is missing or unreadable.
enum class PictureFile { none, jpg, tga };
PictureFile loadPictureFile(const std::string& name) {
    if (!texturePathAllowed(name)) return PictureFile::none;
    if (ilLoadImage(hostPath(name + ".jpg").c_str())) return PictureFile::jpg;
    if (ilLoadImage(hostPath(name + ".tga").c_str())) return PictureFile::tga;
    return PictureFile::none;
}

// Loads the picture of one texture into the bound DevIL image and uploads it:
// ".jpg" as RGB, else ".tga" as RGBA from DevIL's blue-green-red-alpha order.
// Whatever DevIL read is converted to the layout the upload assumes first, so
// the byte swap and the upload never leave the image's data. A picture that
// is missing or unreadable gets the stand-in, or 0 without `standIn`.
GLuint uploadPicture(const std::string& name, bool standIn = true);

// A stage's picture into an image of its own: its texture, or 0 when the
// picture is missing or unreadable (the stage then shows the face's own).
GLuint uploadStagePicture(const std::string& name) {
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    const GLuint texture = uploadPicture(name, false);
    ilDeleteImages(1, &image);
    return texture;
}

// The stages' pictures uploaded, each picture once however many stages or
// frames name it (a map's table may name one picture many times).
std::vector<StageTextures> uploadStages(const LoadedLevel& loaded) {
    std::map<std::string, GLuint> uploaded;
    auto picture = [&](const std::string& name) {
        const auto known = uploaded.find(name);
        if (known != uploaded.end()) return known->second;
        return uploaded[name] = uploadStagePicture(name);
    };
    std::vector<StageTextures> stages(loaded.look.stages.size());
    for (size_t k = 0; k < loaded.look.stages.size(); ++k) {
        const SurfaceStage& stage = loaded.look.stages[k];
        StageTextures& textures = stages[k];
        for (const std::string& frame : stage.frames) textures.frames.push_back(picture(frame));
        if (!stage.glow.empty()) textures.glow = picture(stage.glow);
    }
    return stages;
}

GLuint uploadPicture(const std::string& name, bool standIn) {
    const PictureFile file = loadPictureFile(name);
    ILinfo info;
    if (file == PictureFile::jpg) {
        if (!ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE)) return standIn ? createStandInTexture() : 0;
        iluGetImageInfo(&info);
        if (!imageHolds(info, 3)) return standIn ? createStandInTexture() : 0;
        return createTexture(GL_RGB, GLsizei(info.Width), GLsizei(info.Height), ilGetData());
    }
    if (file != PictureFile::tga || !ilConvertImage(IL_BGRA, IL_UNSIGNED_BYTE))
        return standIn ? createStandInTexture() : 0;
    iluGetImageInfo(&info);
    if (!imageHolds(info, 4)) return standIn ? createStandInTexture() : 0;
    uint8_t* pixels = ilGetData();
    const uint64_t bytes = uint64_t(info.Width) * info.Height * 4;
    for (uint64_t i = 0; i < bytes; i += 4) std::swap(pixels[i], pixels[i + 2]);
    return createTexture(GL_RGBA, GLsizei(info.Width), GLsizei(info.Height), pixels);
}

// One picture of a sky box as packed RGB rows, top row first; false when
// its file is missing or unreadable.
struct SkyPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};
bool readSkyPicture(const std::string& name, SkyPicture& picture) {
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    bool ok = loadPictureFile(name) != PictureFile::none && ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE);
    ILinfo info;
    if (ok) iluGetImageInfo(&info);
    ok = ok && imageHolds(info, 3) && info.Width <= 4096 && info.Height <= 4096;
    if (ok) {
        picture.width = int(info.Width);
        picture.height = int(info.Height);
        picture.rgb.assign(ilGetData(), ilGetData() + size_t(info.Width) * info.Height * 3);
    }
    ilDeleteImages(1, &image);
    return ok;
}

// The cube map of a sky box (see assets/sky_box.h), each face as large as
// the box's rt picture (at most 1024); 0, and the night sky, when any of the
// six pictures cannot be read.
GLuint uploadSkyBox(const std::string& box) {
    SkyPicture pictures[6];
    for (int side = 0; side < 6; ++side)
        if (!readSkyPicture(box + "_" + skyBoxSides[side], pictures[side])) return 0;
    const int size = std::clamp(pictures[0].width, 1, 1024);
    std::vector<uint8_t> face(size_t(size) * size_t(size) * 3);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_CUBE_MAP, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int f = 0; f < 6; ++f) {
        for (int t = 0; t < size; ++t)
            for (int s = 0; s < size; ++s) {
                const SkyBoxPoint point =
                    skyBoxPointAlong(cubeFaceRay(f, (float(s) + 0.5f) / float(size), (float(t) + 0.5f) / float(size)));
                const SkyPicture& from = pictures[int(point.side)];
                const int x = std::clamp(int(point.u * float(from.width)), 0, from.width - 1);
                const int y = std::clamp(int(point.v * float(from.height)), 0, from.height - 1);
                std::copy_n(&from.rgb[(size_t(y) * size_t(from.width) + size_t(x)) * 3], 3,
                            &face[(size_t(t) * size_t(size) + size_t(s)) * 3]);
            }
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(f), 0, GL_RGB, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     face.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTexParameteri(GL_TEXTURE_CUBE_MAP, wrap, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    return id;
}

}  // namespace

void uploadLevelPictures(const Level& level, LevelTextures& textures) {
    textures.lightmapIds.assign(size_t(level.numLightmaps), 0);
    for (int32_t i = 0; i < level.numLightmaps; ++i)
        textures.lightmapIds[size_t(i)] =
            createTexture(GL_RGB, 128, 128, level.lightmapBytes.data() + size_t(i) * bspLightmapBytes);

    const uint8_t white[3] = {255, 255, 255};
    textures.whiteLightmapId = createTexture(GL_RGB, 1, 1, white);

    // Each picture is decoded into an image of its own, uploaded, and its
    // image let go: the texture is all the game draws with.
    textures.textureIds.assign(size_t(level.numTextures), 0);
    for (int32_t i = 0; i < level.numTextures; ++i) {
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        textures.textureIds[size_t(i)] = uploadPicture(level.textures[size_t(i)].name);
        ilDeleteImages(1, &image);
    }
}

LevelTextures uploadLevelTextures(const LoadedLevel& loaded) {
    LevelTextures textures;
    if (loaded.level.failed) return textures;
    uploadLevelPictures(loaded.level, textures);
    if (!loaded.look.skyBox.empty()) textures.skyBoxTexture = uploadSkyBox(loaded.look.skyBox);
    textures.stageTextures = uploadStages(loaded);
    if (loaded.look.skyLayer && !loaded.look.skyGlow.empty())
        textures.skyGlowTexture = uploadStagePicture(loaded.look.skyGlow);
    return textures;
}

void releaseLevelTextures(LevelTextures& textures) {
    for (GLuint texture : textures.textureIds) glDeleteTextures(1, &texture);
    for (GLuint lightmap : textures.lightmapIds) glDeleteTextures(1, &lightmap);
    if (textures.whiteLightmapId != 0) glDeleteTextures(1, &textures.whiteLightmapId);
    if (textures.skyBoxTexture != 0) glDeleteTextures(1, &textures.skyBoxTexture);
    if (textures.skyGlowTexture != 0) glDeleteTextures(1, &textures.skyGlowTexture);
    // Stages share their pictures' textures: each deleted once.
    std::set<GLuint> stagePictures;
    for (const StageTextures& stage : textures.stageTextures) {
        stagePictures.insert(stage.frames.begin(), stage.frames.end());
        stagePictures.insert(stage.glow);
    }
    for (GLuint texture : stagePictures)
        if (texture != 0) glDeleteTextures(1, &texture);
    textures = LevelTextures{};
}
