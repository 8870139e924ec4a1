// The game's own content: every generator in tools/ must make exactly the
// files committed under data/, and those files must suit the loaders that
// read them (the character through the model loader, the font and the
// pictures through the image library as the game loads them, the sounds
// through the game's sound file reader, sitting together in loudness).

#include <IL/il.h>
#include <algorithm>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "assets/model.h"
#include "assets/sound_clip.h"
#include "game/sound_effects.h"
#include "gfx/window.h"
#include "render/scene_programs.h"
#include "support/log_text.h"
#include "tools/lib/glyph_table.h"
#include "support/files.h"

namespace {

const std::string sourceDir = QX_SOURCE_DIR;
const std::string binaryDir = QX_BINARY_DIR;

// Names in a folder, without "." and "..".
std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Every file below `folder`, as paths relative to it.
void listFiles(const std::string& folder, const std::string& prefix, std::vector<std::string>& files) {
    for (const std::string& name : folderEntries(folder + "/" + prefix)) {
        std::string relative = prefix.empty() ? name : prefix + "/" + name;
        struct stat info;
        if (stat((folder + "/" + relative).c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode))
            listFiles(folder, relative, files);
        else
            files.push_back(relative);
    }
}

// The generators, one per tools/make_*.cpp.
std::vector<std::string> generatorNames() {
    std::vector<std::string> names;
    for (const std::string& name : folderEntries(sourceDir + "/tools"))
        if (name.rfind("make_", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".cpp") == 0)
            names.push_back(name.substr(0, name.size() - 4));
    return names;
}

// Removes a folder and everything in it.
void removeTree(const std::string& folder) {
    std::vector<std::string> files;
    listFiles(folder, "", files);
    for (const std::string& file : files) std::remove((folder + "/" + file).c_str());
    // Folders go deepest first: longer paths sort after their parents.
    std::vector<std::string> folders;
    for (const std::string& file : files)
        for (size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1))
            folders.push_back(folder + "/" + file.substr(0, slash));
    std::sort(folders.begin(), folders.end());
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) rmdir(it->c_str());
    rmdir(folder.c_str());
}

class GeneratorTest : public testing::TestWithParam<std::string> {};

// A generator run into a fresh folder writes files, each byte-identical to
// the committed one in data/.
TEST_P(GeneratorTest, WritesTheCommittedFiles) {
    std::string generator = binaryDir + "/tools/" + GetParam();
    struct stat info;
    ASSERT_EQ(stat(generator.c_str(), &info), 0) << "not built: " << generator;

    char folderTemplate[] = "/tmp/qx_content_XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    std::string folder = folderTemplate;
    std::string command = "'" + generator + "' '" + folder + "' > '" + folder + ".log' 2>&1";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFileText(folder + ".log");
    std::remove((folder + ".log").c_str());

    std::vector<std::string> files;
    listFiles(folder, "", files);
    EXPECT_FALSE(files.empty()) << GetParam() << " wrote nothing";
    for (const std::string& file : files) {
        bool committed = false;
        std::string expected = readFileText(sourceDir + "/data/" + file, &committed);
        EXPECT_TRUE(committed) << "data/" << file << " is not committed";
        EXPECT_TRUE(expected == readFileText(folder + "/" + file))
            << "data/" << file << " differs from what " << GetParam() << " makes now; run scripts/make-content";
    }
    removeTree(folder);
}

INSTANTIATE_TEST_SUITE_P(Content, GeneratorTest, testing::ValuesIn(generatorNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// The 17 model loads of the game, in its order: 11 frame slots, the collision
// model and the five enemies.
std::vector<std::string> gameModelLoads() {
    std::vector<std::string> names = {"char1"};
    for (int round = 0; round < 2; ++round)
        for (int n = 1; n <= 5; ++n) names.push_back("char1_f" + std::to_string(n));
    for (int i = 0; i < 6; ++i) names.push_back("char1");
    return names;
}

// Parses a committed model the way the game loads it.
Model parseCommittedModel(const std::string& base) {
    std::string folder = sourceDir + "/data/models/";
    bool objOk = false, mtlOk = false;
    std::string obj = readFileText(folder + base + ".obj", &objOk);
    std::string mtl = readFileText(folder + base + ".mtl", &mtlOk);
    Model model;
    captureOutput([&] {
        parseModel(mtlOk ? &mtl : nullptr, "models\\" + base + ".mtl", objOk ? &obj : nullptr,
                   "models\\" + base + ".obj", model);
    });
    return model;
}

TEST(CharacterModels, EveryLoadHasTheSameTrianglesAndALegalBox) {
    std::vector<std::string> loads = gameModelLoads();
    ASSERT_EQ(loads.size(), 17u);
    Model standing = parseCommittedModel("char1");
    ASSERT_GT(standing.numFaces, 100);
    for (const std::string& base : loads) {
        SCOPED_TRACE(base);
        Model model = parseCommittedModel(base);
        EXPECT_EQ(model.numFaces, standing.numFaces);
        EXPECT_EQ(model.indexCount, standing.numFaces * 3);
        EXPECT_GE(model.numMaterials, 4);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_LE(model.min[axis], 0.0f) << "axis " << axis;
            EXPECT_GE(model.max[axis], 0.0f) << "axis " << axis;
        }
        // Every index points into its array and every triangle has a material's colour.
        bool indicesInRange = true, coloured = true;
        for (const ObjFace& face : model.faces) {
            for (int c = 0; c < 3; ++c)
                indicesInRange = indicesInRange && face.positionIndex[c] >= 0 &&
                                 face.positionIndex[c] < model.numPositions && face.texCoordIndex[c] >= 0 &&
                                 face.texCoordIndex[c] < model.numTexCoords && face.normalIndex[c] >= 0 &&
                                 face.normalIndex[c] < model.numNormals;
            bool known = false;
            for (const Material& material : model.materials)
                known = known || (material.diffuse[0] == face.color[0] && material.diffuse[1] == face.color[1] &&
                                  material.diffuse[2] == face.color[2]);
            coloured = coloured && known;
        }
        EXPECT_TRUE(indicesInRange);
        EXPECT_TRUE(coloured);
    }
}

TEST(CharacterModels, StandingFigureKeepsTheAgreedSize) {
    Model model = parseCommittedModel("char1");
    // Soles a twentieth of a unit above the floor at the enemies' height of 48.
    EXPECT_NEAR(model.min[1], -47.95f, 1e-3);
    EXPECT_NEAR(model.max[1], 40.0f, 1e-3);
    EXPECT_GE(model.min[0], -14.0f);
    EXPECT_LE(model.max[0], 14.0f);
    EXPECT_GE(model.min[2], -10.0f);
    EXPECT_LE(model.max[2], 10.0f);
}

// The files use only the forms the loader reads exactly: triangles written
// v/vt/vn, plain numbers, single spaces.
TEST(CharacterModels, FilesUseOnlyTheLoadersForms) {
    for (std::string base : {"char1", "char1_f1", "char1_f2", "char1_f3", "char1_f4", "char1_f5"}) {
        SCOPED_TRACE(base);
        std::istringstream obj(readFileText(sourceDir + "/data/models/" + base + ".obj"));
        std::string line;
        int faces = 0, normals = 0, texCoords = 0;
        while (std::getline(obj, line)) {
            EXPECT_EQ(line.find("  "), std::string::npos) << line;
            EXPECT_EQ(line.find('\r'), std::string::npos) << line;
            bool numeric = line.rfind("v ", 0) == 0 || line.rfind("vt ", 0) == 0 || line.rfind("vn ", 0) == 0 ||
                           line.rfind("f ", 0) == 0;
            if (numeric) {
                EXPECT_EQ(line.find_first_not_of("0123456789.-/ ", line.find(' ')), std::string::npos) << line;
            }
            if (line.rfind("f ", 0) == 0) {
                ++faces;
                std::istringstream corners(line.substr(2));
                std::string corner;
                int count = 0;
                while (corners >> corner) {
                    ++count;
                    int a = 0, b = 0, c = 0;
                    char rest = 0;
                    EXPECT_EQ(std::sscanf(corner.c_str(), "%d/%d/%d%c", &a, &b, &c, &rest), 3) << line;
                }
                EXPECT_EQ(count, 3) << line;
            }
            if (line.rfind("vn ", 0) == 0) ++normals;
            if (line.rfind("vt ", 0) == 0) ++texCoords;
        }
        EXPECT_GT(faces, 0);
        EXPECT_GT(normals, 0);
        EXPECT_GT(texCoords, 0);
    }
}

// Loads a picture with the image library's default settings, as the game does.
struct LoadedImage {
    bool loaded = false;
    int width = 0, height = 0, bytesPerPixel = 0, format = 0, type = 0;
    std::vector<uint8_t> data;
};

LoadedImage loadImage(const std::string& path) {
    ilInit();
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    LoadedImage result;
    result.loaded = ilLoadImage(path.c_str()) == IL_TRUE;
    if (result.loaded) {
        result.width = ilGetInteger(IL_IMAGE_WIDTH);
        result.height = ilGetInteger(IL_IMAGE_HEIGHT);
        result.bytesPerPixel = ilGetInteger(IL_IMAGE_BPP);
        result.format = ilGetInteger(IL_IMAGE_FORMAT);
        result.type = ilGetInteger(IL_IMAGE_TYPE);
        const uint8_t* data = ilGetData();
        result.data.assign(data, data + static_cast<size_t>(result.width) * result.height * result.bytesPerPixel);
    }
    ilDeleteImages(1, &image);
    return result;
}

TEST(ConsoleFont, IsA256Square24BitPictureWithEveryGlyphUprightInItsCell) {
    LoadedImage font = loadImage(sourceDir + "/data/fonts/consolefont.tga");
    ASSERT_TRUE(font.loaded);
    EXPECT_EQ(font.width, 256);
    EXPECT_EQ(font.height, 256);
    ASSERT_EQ(font.bytesPerPixel, 3);
    EXPECT_EQ(font.type, IL_UNSIGNED_BYTE);
    // Row r of the data as the library delivers it holds cell row r, and a
    // cell's first data row is its glyph's top row.
    int mismatches = 0;
    for (int code = 0; code < 256; ++code) {
        GlyphBitmap glyph = glyphBitmap(static_cast<uint8_t>(code));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                size_t at = (static_cast<size_t>((code / 16) * 16 + y) * 256 + (code % 16) * 16 + x) * 3;
                bool ink = font.data[at] > 128 && font.data[at + 1] > 128 && font.data[at + 2] > 128;
                if (ink != glyphPixel(glyph, x, y)) ++mismatches;
            }
    }
    EXPECT_EQ(mismatches, 0);
}

// How many pixels of a glyph are set.
int inkOf(uint8_t code) {
    GlyphBitmap glyph = glyphBitmap(code);
    int ink = 0;
    for (int y = 0; y < glyphGridSize; ++y)
        for (int x = 0; x < glyphGridSize; ++x) ink += glyphPixel(glyph, x, y);
    return ink;
}

TEST(GlyphTable, EveryPrintableCharacterHasAShape) {
    for (int code = 0x21; code <= 0x7E; ++code) EXPECT_GT(inkOf(static_cast<uint8_t>(code)), 0) << code;
    for (int code = 0xA1; code <= 0xFF; ++code) EXPECT_GT(inkOf(static_cast<uint8_t>(code)), 0) << code;
    for (int code : {0x00, 0x20, 0x7F, 0x9F, 0xA0}) EXPECT_EQ(inkOf(static_cast<uint8_t>(code)), 0) << code;
    EXPECT_FALSE(glyphPixel(glyphBitmap('A'), -1, 0));
    EXPECT_FALSE(glyphPixel(glyphBitmap('A'), 0, glyphGridSize));
}

TEST(GlyphTable, UmlautIsTheLetterWithTwoDotsAbove) {
    GlyphBitmap a = glyphBitmap('a');
    GlyphBitmap umlaut = glyphBitmap(0xE4);
    for (int y = 4; y < glyphGridSize; ++y) EXPECT_EQ(umlaut.rows[y], a.rows[y]) << "row " << y;
    EXPECT_NE(umlaut.rows[0], 0);
    EXPECT_EQ(umlaut.rows[3], 0);  // a blank row keeps the dots off the letter
}

TEST(Pictures, AreTruecolour800By600) {
    for (const char* name : {"title.png", "win.png"}) {
        SCOPED_TRACE(name);
        LoadedImage picture = loadImage(sourceDir + "/data/fonts/" + name);
        ASSERT_TRUE(picture.loaded);
        EXPECT_EQ(picture.width, 800);
        EXPECT_EQ(picture.height, 600);
        EXPECT_EQ(picture.bytesPerPixel, 3);
        EXPECT_EQ(picture.format, IL_RGB);
        EXPECT_EQ(picture.type, IL_UNSIGNED_BYTE);
    }
}

// The code that decides what the player can see far away and the projection
// rely on the scene shader's haze and far plane: the shader takes them from
// the lines defined before its build, which carry the code's own values.
TEST(SceneShader, HazeAndFarPlaneAreTheOnesTheCodeUses) {
    const std::string shader = readFileText(sourceDir + "/data/shader/simple_shader.frag");
    const std::string defines = sceneShaderDefines();
    auto constant = [&](const std::string& name, const std::string& defined) {
        if (shader.find("const float " + name + " = " + defined + ";") == std::string::npos) return -1.0f;
        const std::string line = "#define " + defined + " ";
        const size_t at = defines.find(line);
        return at == std::string::npos ? -1.0f : std::stof(defines.substr(at + line.size()));
    };
    EXPECT_EQ(constant("hazeEnd", "HAZE_END"), viewHazeEnd);
    EXPECT_EQ(constant("farPlane", "FAR_PLANE"), viewFarPlane);
}

// Loudness of a committed sound, as fractions of full scale.
struct SoundLevels {
    double peak = 0.0;
    double rms = 0.0;
    double largestStep = 0.0;  // between neighbouring samples
    double meanStep = 0.0;
};

SoundLevels levelsOf(const SoundClip& clip) {
    SoundLevels levels;
    double sum = 0.0;
    for (size_t i = 0; i < clip.samples.size(); ++i) {
        const double v = clip.samples[i] / 32768.0;
        levels.peak = std::max(levels.peak, std::fabs(v));
        sum += v * v;
        if (i > 0) {
            const double step = std::fabs(v - clip.samples[i - 1] / 32768.0);
            levels.largestStep = std::max(levels.largestStep, step);
            levels.meanStep += step;
        }
    }
    levels.rms = std::sqrt(sum / double(clip.samples.size()));
    levels.meanStep /= double(clip.samples.size() - 1);
    return levels;
}

class SoundFile : public testing::TestWithParam<int> {};

// Same loudness range, no clipping, and no click where a sound starts, ends or loops.
TEST_P(SoundFile, LoadsAsTheGameLoadsItAndSitsWithTheOthers) {
    const SoundEffect effect = static_cast<SoundEffect>(GetParam());
    const SoundClip clip = loadSoundClip(sourceDir + "/data/sounds/" + soundFileName(effect));
    ASSERT_FALSE(clip.failed);
    EXPECT_EQ(clip.channels, 1);
    EXPECT_EQ(clip.sampleRate, soundSampleRate);
    const SoundLevels levels = levelsOf(clip);
    const double seconds = double(clip.samples.size()) / soundSampleRate;
    EXPECT_GT(seconds, 0.05);
    EXPECT_LT(seconds, 3.0);
    EXPECT_LE(levels.peak, 0.9) << "clipping risk";
    EXPECT_GE(levels.peak, 0.25);
    EXPECT_GE(20.0 * std::log10(levels.rms), -30.0);
    EXPECT_LE(20.0 * std::log10(levels.rms), -6.0);
    const double first = clip.samples.front() / 32768.0;
    const double last = clip.samples.back() / 32768.0;
    if (effect == SoundEffect::Fuse || effect == SoundEffect::MoverRun) {
        // The loop's seam is a step like any other in the hiss or the hum.
        EXPECT_LE(std::fabs(first - last), 4.0 * levels.meanStep);
    } else {
        EXPECT_LE(std::fabs(first), 0.002);
        EXPECT_LE(std::fabs(last), 0.002);
    }
    if (effect == SoundEffect::Blast) {
        EXPECT_NEAR(seconds, 1.5, 0.2);
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, SoundFile, testing::Range(0, soundEffectCount),
                         [](const testing::TestParamInfo<int>& info) {
                             const std::string file = soundFileName(static_cast<SoundEffect>(info.param));
                             return file.substr(0, file.size() - 4);
                         });

// The blast is the loudest sound of the game, the footsteps and the fuse among the quietest.
TEST(Sounds, TheBlastIsTheLoudest) {
    auto rmsOf = [](SoundEffect effect) {
        return levelsOf(loadSoundClip(sourceDir + "/data/sounds/" + soundFileName(effect))).rms;
    };
    const double blast = rmsOf(SoundEffect::Blast);
    for (int i = 0; i < soundEffectCount; ++i) {
        if (static_cast<SoundEffect>(i) == SoundEffect::Blast) continue;
        EXPECT_LT(rmsOf(static_cast<SoundEffect>(i)), blast) << soundFileName(static_cast<SoundEffect>(i));
    }
    EXPECT_LT(rmsOf(SoundEffect::Fuse), rmsOf(SoundEffect::BombLaid));
    EXPECT_LT(rmsOf(SoundEffect::PlayerStep), rmsOf(SoundEffect::EnemyKilled));
    // A moving door's hum sits under its clunks, as the fuse sits under the bomb's sounds.
    EXPECT_LT(rmsOf(SoundEffect::MoverRun), rmsOf(SoundEffect::MoverStart));
    EXPECT_LT(rmsOf(SoundEffect::MoverRun), rmsOf(SoundEffect::MoverStop));
}

// The movers' sounds: a clunk that winds up, a hum held in the low register,
// a thud to rest and a short bright click.
TEST(Sounds, TheMoversSoundsHaveTheirShapes) {
    auto clipOf = [](SoundEffect effect) { return loadSoundClip(sourceDir + "/data/sounds/" + soundFileName(effect)); };
    auto secondsOf = [](const SoundClip& clip) { return double(clip.samples.size()) / soundSampleRate; };
    const SoundClip start = clipOf(SoundEffect::MoverStart);
    const SoundClip run = clipOf(SoundEffect::MoverRun);
    const SoundClip stop = clipOf(SoundEffect::MoverStop);
    const SoundClip click = clipOf(SoundEffect::ButtonClick);
    EXPECT_NEAR(secondsOf(run), 1.0, 0.01);
    EXPECT_GT(secondsOf(start), 0.5);
    EXPECT_GT(secondsOf(stop), 0.3);
    EXPECT_LT(secondsOf(click), 0.2);
    // The hum is low: its mean step between samples is small against its loudness,
    // the click's large (a crude measure of the pitch, with no transform).
    const SoundLevels hum = levelsOf(run);
    const SoundLevels bright = levelsOf(click);
    EXPECT_LT(hum.meanStep / hum.rms, 0.1);
    EXPECT_GT(bright.meanStep / bright.rms, 0.3);
}

}  // namespace
