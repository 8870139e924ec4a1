// The map installer (tools/install_map) run as a player runs it, on copies of
// data/: a real map of openarena-081-maps with texture packs built here,
// hostile and broken archives that must leave data/ as it was, hostile names
// and huge scripts that must leave nothing behind that a restore cannot undo,
// the installer killed at chosen moments of a real install, two installs at
// once, and the restore that must give back the committed default level byte
// for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "assets/entities.h"
#include "assets/level.h"
#include "support/log_text.h"
#include "support/window_harness.h"
#include "tests/support/real_maps.h"
#include "tools/lib/bsp_writer.h"
#include "tools/lib/map_archive.h"
#include "tools/lib/map_fog.h"
#include "tools/lib/map_view.h"
#include "tools/lib/surface_marks.h"
#include "support/files.h"

namespace fs = std::filesystem;

namespace {

const std::string sourceData = std::string(QX_SOURCE_DIR) + "/data";
const std::string installer = std::string(QX_BINARY_DIR) + "/tools/install_map";

// A temporary folder that goes away with the test.
struct Scratch {
    fs::path root;
    Scratch() {
        std::string pattern = "/tmp/quendorax-install-XXXXXX";
        if (mkdtemp(&pattern[0])) root = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }
};

// What one run of the installer gave.
struct InstallRun {
    int code = -1;
    std::string out;
    std::string err;
};

// The shell command that runs the installer with `args`, its output into
// `tag`.out and `tag`.err in `scratch`; `prefix` goes before it (a ulimit, or
// variables for the preloaded step hook).
std::string installerCommand(const fs::path& scratch, const std::vector<std::string>& args, const std::string& prefix,
                             const std::string& tag) {
    if (!fs::exists(installer)) ADD_FAILURE() << installer << " is missing: build the install_map and make_level targets";
    std::string command = prefix + "'" + installer + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    return command + " >'" + (scratch / (tag + ".out")).string() + "' 2>'" + (scratch / (tag + ".err")).string() + "'";
}

// What a finished run left in its output files, which then go.
InstallRun collectRun(const fs::path& scratch, int status, const std::string& tag) {
    InstallRun run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const fs::path out = scratch / (tag + ".out"), err = scratch / (tag + ".err");
    run.out = readFileText(out.string());
    run.err = readFileText(err.string());
    std::error_code ec;
    fs::remove(out, ec);
    fs::remove(err, ec);
    return run;
}

// Runs the installer with `args`, its output kept in files of `scratch`.
InstallRun runInstaller(const fs::path& scratch, const std::vector<std::string>& args, const std::string& prefix = "") {
    const int status = std::system(installerCommand(scratch, args, prefix, "installer").c_str());
    return collectRun(scratch, status, "installer");
}

// Starts the installer without waiting for it.
pid_t startInstaller(const fs::path& scratch, const std::vector<std::string>& args, const std::string& prefix,
                     const std::string& tag) {
    const std::string command = installerCommand(scratch, args, prefix, tag);
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits for an installer started by startInstaller.
InstallRun finishInstaller(const fs::path& scratch, pid_t pid, const std::string& tag) {
    int status = -1;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) status = -1;
    return collectRun(scratch, status, tag);
}

// Every file, folder and link below `dir` with its content or target.
std::map<std::string, std::string> snapshot(const fs::path& dir, const std::string& skip = "") {
    std::map<std::string, std::string> tree;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string rel = fs::relative(it->path(), dir).generic_string();
        if (!skip.empty() && (rel == skip || rel.rfind(skip + "/", 0) == 0)) continue;
        if (it->is_symlink())
            tree[rel] = "link " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            tree[rel] = "folder";
        else
            tree[rel] = readFileText(it->path().string());
    }
    return tree;
}

// The paths whose entry differs between two trees, so a failure names files
// rather than printing their bytes.
std::vector<std::string> differences(const std::map<std::string, std::string>& a,
                                     const std::map<std::string, std::string>& b) {
    std::set<std::string> paths;
    for (const auto& [path, content] : a)
        if (!b.count(path) || b.at(path) != content) paths.insert(path);
    for (const auto& [path, content] : b)
        if (!a.count(path)) paths.insert(path);
    return std::vector<std::string>(paths.begin(), paths.end());
}

// A fresh copy of the committed data/ at `scratch`/data.
fs::path copyData(const fs::path& scratch) {
    const fs::path data = scratch / "data";
    fs::copy(sourceData, data, fs::copy_options::recursive);
    return data;
}

// The bytes of the one-floor fixture level, which names textures/fixture/floor
// and then `moreTextures`.
std::string fixtureLevel(const fs::path& scratch, const std::vector<std::string>& moreTextures = {}) {
    const fs::path path = scratch / "fixture.bsp";
    writeFixtureLevel(path.string(), moreTextures);
    const std::string bytes = readFileText(path.string());
    fs::remove(path);
    return bytes;
}

// The texture names of a level, in its order; empty when it does not parse.
std::vector<std::string> textureNames(const std::string& bytes) {
    Level level;
    captureOutput([&] { parseLevel(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "m", level); });
    std::vector<std::string> names;
    for (const BspTexture& texture : level.textures) names.push_back(texture.name);
    return level.failed ? std::vector<std::string>{} : names;
}

// The installed level is the archive's but for what the installer changes:
// the entity text gains the enemies' and the item's places, the light is
// brought to the map's own engine (lightmaps, vertex colours, the lightmap
// of full-bright faces) and curved surfaces become meshes. Every other lump
// keeps its bytes, the map's own entities are all still there, and every
// vertex keeps its place.
// The map's own entities, each as its fields in one line, sorted; spawns of
// any class count as one class, and entities of ours are left out.
std::vector<std::string> keptEntities(const std::string& text) {
    std::vector<std::string> kept;
    for (const LevelEntity& entity : parseEntities(text)) {
        std::string line;
        bool ours = false;
        for (const auto& [key, value] : entity.fields) {
            const bool spawn = key == "classname" && (value.rfind("info_player_", 0) == 0 || value.rfind("team_CTF_", 0) == 0);
            ours = ours || (key == "classname" && value.rfind("quendorax_", 0) == 0);
            line += key + "=" + (spawn ? std::string("spawn") : value) + ";";
        }
        if (!ours) kept.push_back(line);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

void expectTheMapsLumps(const std::string& installed, const std::string& original) {
    Level a, b;
    captureOutput([&] {
        parseLevel(reinterpret_cast<const uint8_t*>(installed.data()), installed.size(), "installed", a);
        parseLevel(reinterpret_cast<const uint8_t*>(original.data()), original.size(), "original", b);
    });
    ASSERT_FALSE(a.failed);
    ASSERT_FALSE(b.failed);
    const std::set<int> rewritten = {lumpEntities, lumpTextures, lumpVertices, lumpMeshVerts, lumpFaces, lumpLightmaps};
    for (int lump = 0; lump < bspLumpCount; ++lump) {
        if (rewritten.count(lump)) continue;
        EXPECT_TRUE(installed.substr(size_t(a.lumpOffsets[lump]), size_t(a.lumpLengths[lump])) ==
                    original.substr(size_t(b.lumpOffsets[lump]), size_t(b.lumpLengths[lump])))
            << "lump " << lump << " differs";
    }
    ASSERT_GE(a.vertices.size(), b.vertices.size());
    for (size_t i = 0; i < b.vertices.size(); ++i)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(a.vertices[i].position[k], b.vertices[i].position[k]) << i;
    ASSERT_EQ(a.faces.size(), b.faces.size());
    EXPECT_EQ(a.numLightmaps, b.numLightmaps);
    // The texture records keep their names and contents; their flags gain
    // only the marks of how they are drawn.
    ASSERT_EQ(a.textures.size(), b.textures.size());
    for (size_t t = 0; t < a.textures.size(); ++t) {
        EXPECT_EQ(a.textures[t].name, b.textures[t].name);
        EXPECT_EQ(a.textures[t].contents, b.textures[t].contents);
        EXPECT_EQ(a.textures[t].flags & ~(surfaceDrawMarks | surfaceSky), b.textures[t].flags & ~surfaceDrawMarks) << t;
    }
    // Every entity of the map is kept with its fields; only the start may
    // have moved to the front, under the class the loader starts at.
    EXPECT_EQ(keptEntities(a.entities), keptEntities(b.entities)) << "the map's own entities are not kept";
    EXPECT_NE(a.entities.find("\"quendorax_enemy\""), std::string::npos);
}

// The one line of `text` starting with `prefix`, or empty.
std::string lineOf(const std::string& text, const std::string& prefix) {
    const std::vector<std::string> lines = linesStartingWith(text, prefix);
    return lines.size() == 1 ? lines[0] : std::string();
}

// The names of the "Unresolved:" line.
std::set<std::string> unresolvedNames(const std::string& out) {
    std::set<std::string> names;
    std::string line = lineOf(out, "Unresolved: ");
    std::istringstream words(line.empty() ? "" : line.substr(12));
    for (std::string word; words >> word;) names.insert(word);
    return names;
}

TEST(InstallMapTest, ShaderScriptsNameTheFirstPictureOfTheirStages) {
    struct Row {
        const char* script;
        const char* shader;
        const char* picture;  // "" when the shader names none
    };
    const Row rows[] = {
        {"textures/a/wall\n{\n qer_editorimage textures/a/ed.tga\n {\n  map $lightmap\n }\n"
         " {\n  map textures/a/wall_d.tga\n  blendFunc filter\n }\n}\n",
         "textures/a/wall", "textures/a/wall_d.tga"},
        {"Textures/A/Lamp { { clampMap textures/a/glow.jpg } { map textures/a/late.tga } }", "textures/a/lamp",
         "textures/a/glow.jpg"},
        {"textures/a/fire { surfaceparm trans { animMap 10 textures/a/f1.tga textures/a/f2.tga } }",
         "textures/a/fire", "textures/a/f1.tga"},
        {"// sky: no picture stage\ntextures/skies/night { skyparms - 512 - surfaceparm sky }", "textures/skies/night",
         ""},
        {"textures/fog/red { fogparms ( 1 0 0 ) 300 { map $whiteimage } }", "textures/fog/red", ""},
        {"/* both */ textures/b/x { { map \"textures/b/first.tga\" } }\ntextures/b/x { { map textures/b/second.tga } }",
         "textures/b/x", "textures/b/first.tga"},
        {"textures/c/next{{map textures/c/n.tga}}textures/c/other{{map textures/c/o.jpg}}", "textures/c/other",
         "textures/c/o.jpg"},
        // A stage that reflects the surroundings is not the surface's picture,
        // unless no other stage has one.
        {"textures/l/lamp { { map textures/l/env.tga tcGen environment } { map $lightmap } "
         "{ map textures/l/tube.tga blendFunc add } }",
         "textures/l/lamp", "textures/l/tube.tga"},
        {"textures/l/chrome { { tcGen environment map textures/l/env.tga } }", "textures/l/chrome", "textures/l/env.tga"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        std::map<std::string, std::string> pictures;
        readShaderScript(row.script, pictures);
        ASSERT_EQ(pictures.count(row.shader), 1u);
        EXPECT_EQ(pictures[row.shader], row.picture);
    }
}

// The sky's far box, and how the stage that carries the picture moves it.
TEST(InstallMapTest, TheSkysFarBoxAndThePictureStagesMoves) {
    std::map<std::string, std::string> pictures;
    std::map<std::string, ShaderLook> looks;
    readShaderScript("textures/s/box { skyParms env/day/day 512 - { map textures/s/c.tga tcMod scroll 0.5 1 } }\n"
                     "textures/s/full { skyparms full 512 - { map textures/s/clouds.tga tcMod scale 3 2 "
                     "tcMod scroll 0.02 -0.07 } { map textures/s/late.tga tcMod scroll 9 9 } }\n"
                     "textures/s/none { skyparms - 512 - }\n"
                     "textures/s/env { { map textures/s/e.tga tcGen environment tcMod scroll 5 5 } "
                     "{ map textures/s/w.tga tcMod scroll nan x } }",
                     pictures, nullptr, &looks);
    EXPECT_EQ(looks["textures/s/box"].farBox, "env/day/day");
    EXPECT_EQ(looks["textures/s/box"].moves.scroll[1], 1.0f);
    EXPECT_EQ(looks["textures/s/full"].farBox, "");
    EXPECT_EQ(looks["textures/s/full"].moves.scale[0], 3.0f);
    EXPECT_EQ(looks["textures/s/full"].moves.scale[1], 2.0f);
    EXPECT_EQ(looks["textures/s/full"].moves.scroll[0], 0.02f);
    EXPECT_EQ(looks["textures/s/full"].moves.scroll[1], -0.07f);
    EXPECT_EQ(looks["textures/s/none"].farBox, "");
    EXPECT_TRUE(looks["textures/s/none"].sky);
    // Numbers that are none stay as they were.
    EXPECT_EQ(pictures["textures/s/env"], "textures/s/w.tga");
    EXPECT_EQ(looks["textures/s/env"].moves.scroll[0], 0.0f);
    EXPECT_EQ(looks["textures/s/env"].moves.scroll[1], 0.0f);
}

// What a script makes of its shader textures/a/s: its look and picture.
bool readLookOfS(const char* script, ShaderLook& look, std::string* picture = nullptr) {
    std::map<std::string, std::string> pictures;
    std::map<std::string, ShaderLook> looks;
    readShaderScript(script, pictures, nullptr, &looks);
    if (looks.count("textures/a/s") != 1) return false;
    look = looks["textures/a/s"];
    if (picture != nullptr) *picture = pictures["textures/a/s"];
    return true;
}

// A level with one drawn face for each of these textures.
Level levelDrawing(const std::vector<std::string>& textures) {
    Level level;
    for (const std::string& name : textures) {
        level.textures.push_back(BspTexture{name, 0, 1});
        BspFace face{};
        face.type = 1, face.texture = int32_t(level.textures.size()) - 1;
        level.faces.push_back(face);
    }
    return level;
}

// What moves a picture, the frames it cycles through, and a glow added over
// it: read from the stage that carries the picture and the added one after.
TEST(InstallMapTest, TheStagesBeyondThePicture) {
    std::map<std::string, std::string> pictures;
    std::map<std::string, ShaderLook> looks;
    readShaderScript("textures/m/lava { { map textures/m/lava.tga tcMod turb 0 0.25 0 0.1 // a wave\n"
                     " tcMod rotate 12 tcMod stretch sin 0.8 0.2 0 0.5\n tcMod stretch square 1 1 0 1 } }\n"
                     "textures/m/fire { { animMap 10 textures/m/f1.tga textures/m/f2.tga\n blendFunc add }\n"
                     " { map textures/m/glow.tga blendFunc GL_ONE GL_ONE tcMod scroll 0 1 } }\n"
                     "textures/m/lamp { { map $lightmap } { map textures/m/lamp.tga blendFunc filter } "
                     "{ map textures/m/env.tga blendFunc add tcGen environment } "
                     "{ map textures/m/lamp.blend.tga blendFunc add } }",
                     pictures, nullptr, &looks);
    const ShaderLook& lava = looks["textures/m/lava"];
    EXPECT_EQ(lava.moves.turb[0], 0.25f);
    EXPECT_EQ(lava.moves.turb[2], 0.1f);
    EXPECT_EQ(lava.moves.rotate, 12.0f);
    EXPECT_EQ(lava.moves.stretch[0], 0.8f);  // the square wave is left out
    EXPECT_EQ(lava.moves.stretch[3], 0.5f);
    const ShaderLook& fire = looks["textures/m/fire"];
    EXPECT_EQ(pictures["textures/m/fire"], "textures/m/f1.tga");
    EXPECT_EQ(fire.frameRate, 10.0f);
    EXPECT_EQ(fire.frames, (std::vector<std::string>{"textures/m/f1.tga", "textures/m/f2.tga"}));
    EXPECT_EQ(fire.glow, "textures/m/glow.tga");
    EXPECT_EQ(fire.glowMoves.scroll[1], 1.0f);
    EXPECT_EQ(looks["textures/m/lamp"].glow, "textures/m/lamp.blend.tga");

    // The table the game reads: one entity a texture drawn faces use, and
    // the pictures to install without their extension.
    const Level level = levelDrawing({"textures/m/fire", "textures/m/lava", "textures/m/plain", "textures/m/bad\"name"});
    looks["textures/m/bad\"name"] = fire;
    const MapStages stages = mapStages(level, looks);
    EXPECT_EQ(stages.moving, 1);
    EXPECT_EQ(stages.animated, 1);
    EXPECT_EQ(stages.glowing, 1);
    EXPECT_EQ(stages.pictures, (std::vector<std::string>{"textures/m/f1", "textures/m/f2", "textures/m/glow"}));
    const LevelLook read = readLevelLook(stages.text);
    ASSERT_EQ(read.stages.size(), 2u);
    EXPECT_EQ(read.stages[0].texture, "textures/m/fire");
    EXPECT_EQ(read.stages[0].frames, (std::vector<std::string>{"stages/textures/m/f1", "stages/textures/m/f2"}));
    EXPECT_EQ(read.stages[0].glow, "stages/textures/m/glow");
    EXPECT_EQ(read.stages[0].glowMoves.scroll[1], 1.0f);
    EXPECT_EQ(read.stages[1].moves.rotate, 12.0f);
    EXPECT_EQ(read.stages[1].moves.turb[0], 0.25f);
}

// The second picture: under the picture where a later stage draws the
// picture over it again, lit by the lightmap stage after them; an added
// stage lit when the lightmap multiplies after it, a glow in its own light
// when it comes after the lightmap.
struct SecondRow {
    const char* script;
    const char* glow;
    GlowKind kind;
    bool reflects;
    float brightness;
};

class SecondPictureTest : public testing::TestWithParam<SecondRow> {};

TEST_P(SecondPictureTest, TheStagesAfterThePictureDecide) {
    const SecondRow& row = GetParam();
    ShaderLook look;
    std::string picture;
    ASSERT_TRUE(readLookOfS(row.script, look, &picture));
    EXPECT_EQ(picture, "textures/a/p.tga");
    EXPECT_EQ(look.glow, row.glow);
    if (*row.glow == '\0') return;
    EXPECT_EQ(look.glowKind, row.kind);
    EXPECT_EQ(look.glowReflects, row.reflects);
    EXPECT_EQ(look.glowBrightness, row.brightness);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, SecondPictureTest,
    testing::Values(
        // A shiny metal: a reflection where the picture's alpha lets it through.
        SecondRow{"textures/a/s { { map textures/a/p.tga rgbgen identity } "
                  "{ map textures/a/env.tga tcgen environment rgbGen identity } "
                  "{ map textures/a/p.tga blendfunc blend } { map $lightmap blendfunc filter } }",
                  "textures/a/env.tga", GlowKind::under, true, 1.0f},
        // A floor whose lines show a moving pattern below.
        SecondRow{"textures/a/s { { map textures/a/p.tga } { map textures/a/lines.jpg tcmod scroll 0 1 } "
                  "{ map textures/a/p.tga blendFunc GL_SRC_ALPHA GL_ONE_MINUS_SRC_ALPHA } "
                  "{ map $lightmap blendfunc GL_DST_COLOR GL_ZERO } }",
                  "textures/a/lines.jpg", GlowKind::under, false, 0.5f},
        // The picture added over a reflection in vertex light, a blended
        // stage between, then the lightmap: both lit.
        SecondRow{"textures/a/s { { map textures/a/p.tga rgbgen identity } "
                  "{ map textures/a/env.tga tcgen environment rgbgen vertex } "
                  "{ map textures/a/p.tga blendfunc add rgbgen identity } "
                  "{ map textures/a/pulse.tga blendfunc blend rgbGen wave sin 0 1 0 1 } "
                  "{ map $lightmap blendfunc filter rgbgen identity } }",
                  "textures/a/env.tga", GlowKind::lit, true, 0.5f},
        SecondRow{"textures/a/s { { map textures/a/p.tga } { map textures/a/g.tga blendfunc add } "
                  "{ map $lightmap blendfunc filter } }",
                  "textures/a/g.tga", GlowKind::lit, false, 0.5f},
        SecondRow{"textures/a/s { { map $lightmap } { map textures/a/p.tga blendfunc filter } "
                  "{ map textures/a/g.tga blendfunc add rgbgen wave sin 0 1 0 1 } }",
                  "textures/a/g.tga", GlowKind::own, false, 1.0f},
        // No lightmap multiplies after them, or another picture goes over:
        // nothing under.
        SecondRow{"textures/a/s { { map textures/a/p.tga } { map textures/a/u.tga } "
                  "{ map textures/a/p.tga blendfunc blend } }",
                  "", GlowKind::own, false, 1.0f},
        SecondRow{"textures/a/s { { map textures/a/p.tga } { map textures/a/u.tga } "
                  "{ map textures/a/q.tga blendfunc blend } { map $lightmap blendfunc filter } }",
                  "", GlowKind::own, false, 1.0f}));

// How the second picture goes with the first reaches the game.
TEST(InstallMapTest, TheSecondPicturesKindReachesTheGame) {
    ShaderLook look;
    look.glow = "textures/a/env.tga";
    look.glowKind = GlowKind::under;
    look.glowReflects = true;
    look.glowBrightness = 0.5f;
    std::map<std::string, ShaderLook> looks{{"textures/a/shiny", look}};
    look.glowKind = GlowKind::own;
    look.glowReflects = false;
    look.glowBrightness = 1.0f;
    looks["textures/a/lamp"] = look;
    const Level level = levelDrawing({"textures/a/shiny", "textures/a/lamp"});
    const MapStages stages = mapStages(level, looks);
    EXPECT_EQ(stages.glowing, 1);
    EXPECT_EQ(stages.litSecond, 1);
    const LevelLook read = readLevelLook(stages.text);
    ASSERT_EQ(read.stages.size(), 2u);
    EXPECT_EQ(read.stages[0].glowKind, GlowKind::under);
    EXPECT_TRUE(read.stages[0].glowReflects);
    EXPECT_EQ(read.stages[0].glowBrightness, 0.5f);
    EXPECT_EQ(read.stages[1].glowKind, GlowKind::own);
    EXPECT_FALSE(read.stages[1].glowReflects);
    EXPECT_EQ(read.stages[1].glowBrightness, 1.0f);
}

// A fog volume's script: its colour and distance, the brackets alone or
// against the numbers; a distance of 0 or a word where a number belongs
// gives none.
TEST(InstallMapTest, FogParmsGiveTheFogsColourAndDistance) {
    ShaderLook look;
    ASSERT_TRUE(readLookOfS("textures/a/s { surfaceparm fog fogparms ( 0.6 0.1 0.1 ) 500 }", look));
    EXPECT_TRUE(look.fog);
    EXPECT_EQ(look.fogColour[0], 0.6f);
    EXPECT_EQ(look.fogColour[2], 0.1f);
    EXPECT_EQ(look.fogDistance, 500.0f);
    ASSERT_TRUE(readLookOfS("textures/a/s { fogparms (0.2 0.3 0.4) 64 }", look));
    EXPECT_EQ(look.fogColour[1], 0.3f);
    EXPECT_EQ(look.fogDistance, 64.0f);
    for (const char* bad : {"textures/a/s { fogparms ( 0.2 0.3 0.4 ) 0 }", "textures/a/s { fogparms ( 0.2 x 0.4 ) 64 }",
                            "textures/a/s { fogparms ( 0.2 0.3 ) }"}) {
        ASSERT_TRUE(readLookOfS(bad, look)) << bad;
        EXPECT_TRUE(look.fog) << bad;
        EXPECT_EQ(look.fogDistance, 0.0f) << bad;
    }
}

// The fog table: one entity for each fog volume whose script gives
// fogparms, with the plane of its visible side turned to grow inward;
// a side or brush index outside its lump leaves the volume without one.
TEST(InstallMapTest, TheFogVolumesForTheGame) {
    BspFileRecords file;
    file.planes = {DiskPlane{{0.0f, 0.0f, 1.0f}, -128.0f}, DiskPlane{{1.0f, 0.0f, 0.0f}, 64.0f}};
    file.brushes = {DiskBrush{0, 2, 0}};
    file.brushSides = {DiskBrushSide{1, 0}, DiskBrushSide{0, 0}};
    file.effects = {DiskEffect{"textures/f/lava", 0, 1}, DiskEffect{"textures/f/plain", 0, 1},
                    DiskEffect{"textures/f/mist", 0, 7}, DiskEffect{"textures/f/mist", 5, 0},
                    DiskEffect{"textures/f/mist", 0, -1}};
    const std::vector<uint8_t> bytes = writeBsp(file);
    std::map<std::string, ShaderLook> looks;
    std::map<std::string, std::string> pictures;
    readShaderScript("textures/f/lava { fogparms ( 0.9 0.4 0.2 ) 900 }\n"
                     "textures/f/mist { surfaceparm fog fogparms ( 0.5 0.5 0.5 ) 300 }\n"
                     "textures/f/plain { { map textures/f/p.tga } }",
                     pictures, nullptr, &looks);
    const MapFogs fogs = mapFogs(std::string(bytes.begin(), bytes.end()), looks);
    EXPECT_EQ(fogs.volumes, 4);
    const LevelLook read = readLevelLook(fogs.text);
    ASSERT_EQ(read.fogs.size(), 4u);
    EXPECT_EQ(read.fogs[0].effect, 0);
    EXPECT_EQ(read.fogs[0].colour, glm::vec3(0.9f, 0.4f, 0.2f));
    EXPECT_EQ(read.fogs[0].distance, 900.0f);
    ASSERT_TRUE(read.fogs[0].hasSurface);
    EXPECT_EQ(read.fogs[0].surface, glm::vec4(0.0f, 0.0f, -1.0f, -128.0f));
    for (size_t k = 1; k < 4; ++k) {
        EXPECT_EQ(read.fogs[k].effect, int32_t(k) + 1);
        EXPECT_FALSE(read.fogs[k].hasSurface) << k;
    }
    // A file too short for its directory, or no effects lump: no fog.
    EXPECT_EQ(mapFogs("IBSP", looks).volumes, 0);
    EXPECT_EQ(mapFogs(std::string(writeBsp(BspFileRecords{}).size(), '\0'), looks).volumes, 0);
}

// Water whose last stage multiplies what lies behind by the lightmap.
TEST(InstallMapTest, WaterLitByItsLightmap) {
    std::map<std::string, std::string> pictures;
    std::map<std::string, ShaderLook> looks;
    readShaderScript("textures/w/lit { surfaceparm water { map textures/w/a.jpg blendFunc gl_dst_color gl_one } "
                     "{ map $lightmap blendFunc gl_dst_color gl_zero } }\n"
                     "textures/w/bright { { map textures/w/a.jpg blendFunc gl_dst_color gl_one } }\n"
                     "textures/w/wall { { map $lightmap } { map textures/w/b.jpg blendFunc filter } }",
                     pictures, nullptr, &looks);
    EXPECT_EQ(looks["textures/w/lit"].draw, SurfaceDraw::brighten);
    EXPECT_TRUE(looks["textures/w/lit"].lightsWhatLiesBehind);
    EXPECT_FALSE(looks["textures/w/bright"].lightsWhatLiesBehind);
    EXPECT_FALSE(looks["textures/w/wall"].lightsWhatLiesBehind);
}

// The first stage's blend function or alpha test says how a surface covers
// what lies behind it; later stages (a lightmap's filter) do not.
struct DrawRow {
    const char* script;
    SurfaceDraw draw;
    bool sky;
    bool fog = false;
};

class ShaderDrawTest : public testing::TestWithParam<DrawRow> {};

TEST_P(ShaderDrawTest, TheFirstStageDecides) {
    const DrawRow& row = GetParam();
    ShaderLook look;
    ASSERT_TRUE(readLookOfS(row.script, look));
    EXPECT_EQ(look.draw, row.draw);
    EXPECT_EQ(look.sky, row.sky);
    EXPECT_EQ(look.fog, row.fog);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, ShaderDrawTest,
    testing::Values(
        DrawRow{"textures/a/s { { map $lightmap } { map textures/a/w.tga blendFunc filter } }", SurfaceDraw::opaque, false},
        DrawRow{"textures/a/s { { map textures/a/beam.tga blendFunc add } }", SurfaceDraw::add, false},
        DrawRow{"textures/a/s { { map textures/a/b.tga blendfunc GL_ONE GL_ONE } }", SurfaceDraw::add, false},
        DrawRow{"textures/a/s { { map textures/a/w.tga blendFunc GL_SRC_ALPHA GL_ONE_MINUS_SRC_ALPHA } }",
                SurfaceDraw::blend, false},
        DrawRow{"textures/a/s { { map textures/a/g.tga blendFunc blend } }", SurfaceDraw::blend, false},
        DrawRow{"textures/a/s { { map textures/a/g.tga blendFunc GL_DST_COLOR GL_ZERO } }", SurfaceDraw::multiply,
                false},
        DrawRow{"textures/a/s { { map textures/a/g.tga blendFunc GL_ONE GL_ZERO } }", SurfaceDraw::opaque, false},
        // Water: what lies behind, brightened by the picture.
        DrawRow{"textures/a/s { surfaceparm water { map textures/a/pool.jpg blendFunc GL_DST_COLOR GL_ONE } }",
                SurfaceDraw::brighten, false},
        DrawRow{"textures/a/s { fogparms ( .5 .5 .5 ) 512 surfaceparm trans }", SurfaceDraw::opaque, false, true},
        DrawRow{"textures/a/s { surfaceparm Fog { map textures/a/mist.tga blendFunc add } }", SurfaceDraw::add, false,
                true},
        DrawRow{"textures/a/s { cull none { map textures/a/grate.tga alphaFunc GE128 depthWrite } "
                "{ map $lightmap blendFunc filter depthFunc equal } }",
                SurfaceDraw::cutOut, false},
        DrawRow{"textures/a/s { qer_editorimage textures/a/e.tga skyparms env/x 512 - surfaceparm noimpact }",
                SurfaceDraw::opaque, true}));

// Marks go into the texture flags by the scripts; an earlier tool's marks go.
TEST(InstallMapTest, SurfaceMarksFollowTheScripts) {
    Level level;
    level.textures = {BspTexture{"textures/a/beam", surfaceCutOut, 0}, BspTexture{"textures/a/sky", 0, 1},
                      BspTexture{"textures/a/plain", 0, 1}, BspTexture{"textures/a/compiled_sky", surfaceSky, 1},
                      BspTexture{"textures/a/water", surfaceAdd, 0}, BspTexture{"textures/a/fog", 0, 0},
                      BspTexture{"textures/a/pool", 0, 0}};
    std::map<std::string, ShaderLook> looks;
    looks["textures/a/beam"].draw = SurfaceDraw::add;
    looks["textures/a/sky"].sky = true;
    looks["textures/a/water"].draw = SurfaceDraw::brighten;
    looks["textures/a/fog"].fog = true;
    looks["textures/a/pool"].draw = SurfaceDraw::brighten;
    looks["textures/a/pool"].lightsWhatLiesBehind = true;
    const SurfaceMarking marking = markSurfaces(level, looks);
    EXPECT_EQ(level.textures[0].flags, surfaceAdd);
    EXPECT_EQ(level.textures[1].flags, surfaceSky);
    EXPECT_EQ(level.textures[2].flags, 0);
    EXPECT_EQ(level.textures[3].flags, surfaceSky);
    EXPECT_EQ(level.textures[4].flags, surfaceBrighten);
    // A fog volume's surface is not drawn.
    EXPECT_EQ(surfaceDrawOf(level.textures[5]), SurfaceDraw::hidden);
    EXPECT_EQ(marking.sky, 2);
    EXPECT_EQ(marking.cutOut, 0);
    EXPECT_EQ(surfaceDrawOf(level.textures[6]), SurfaceDraw::liquid);
    EXPECT_EQ(marking.blended, 3);
}

// A real map with two texture packs built here: pictures of their own name
// (.tga and .jpg, in any case), pictures through scripts (map after
// $lightmap, clampMap, animMap), a script that wins over a picture of the
// name, a later pack that overrides an earlier one, and names that stay
// without a picture. A later install of the map alone takes the pictures away.
TEST(InstallMapTest, RealMapGetsEveryPictureTheArchivesHold) {
    if (!fs::exists(realMapsArchive)) GTEST_SKIP() << realMapsArchive << " missing: openarena-081-maps not installed";
    const std::string mapName = "oa_dm1";
    std::string bsp;
    for (const std::string& path : realMapPaths())
        if (fs::path(path).stem() == mapName) bsp = readFileText(path);
    ASSERT_FALSE(bsp.empty());
    std::vector<std::string> names = textureNames(bsp);
    ASSERT_GT(names.size(), 20u);
    const std::set<std::string> distinct(names.begin(), names.end());

    Scratch scratch;
    const fs::path data = copyData(scratch.root);
    const std::string early = (scratch.root / "early.pk3").string(), late = (scratch.root / "late.pk3").string();

    // Install the map alone: the archive holds maps and level shots only.
    InstallRun run = runInstaller(scratch.root, {"--data", data.string(), "--map", mapName, realMapsArchive});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(lineOf(run.out, "Textures: "), "Textures: " + std::to_string(distinct.size()) + " named, 0 installed (0 own "
                                             "pictures, 0 through scripts), " + std::to_string(distinct.size()) +
                                             " unresolved");
    EXPECT_EQ(unresolvedNames(run.out), distinct);

    std::vector<ArchiveFile> earlyFiles, lateFiles;
    std::string script;
    std::map<std::string, std::string> expected;  // installed path below data/ -> bytes
    std::set<std::string> unresolved, absent;  // absent: paths below data/ that must not be there
    int direct = 0, scripted = 0, index = 0;
    for (const std::string& name : distinct) {
        const std::string tag = std::to_string(index);
        const std::string picture = "picture " + tag;
        switch (index++ % 6) {
        case 0:  // its own picture, stored in upper case, overriding an earlier pack's
            earlyFiles.push_back({name + ".tga", "old " + tag});
            lateFiles.push_back({lookupKey(name) == name ? name + ".TGA" : name + ".tga", picture});
            expected[name + ".tga"] = picture;
            ++direct;
            break;
        case 1:  // its own JPG
            lateFiles.push_back({name + ".jpg", picture});
            expected[name + ".jpg"] = picture;
            ++direct;
            break;
        case 2:  // through a script after the lightmap stage; the script wins over its own picture
            script += name + "\n{\n\t{\n\t\tmap $lightmap\n\t}\n\t{\n\t\tmap textures/pack/p" + tag +
                      ".tga\n\t}\n}\n";
            lateFiles.push_back({"textures/pack/p" + tag + ".tga", picture});
            lateFiles.push_back({name + ".jpg", "not this one"});
            absent.insert(name + ".jpg");
            expected[name + ".tga"] = picture;
            ++scripted;
            break;
        case 3:  // through animMap's first frame, a JPG
            script += name + " { { animMap 4 textures/pack/a" + tag + ".jpg textures/pack/b" + tag + ".jpg } }\n";
            earlyFiles.push_back({"textures/pack/a" + tag + ".jpg", picture});
            expected[name + ".jpg"] = picture;
            ++scripted;
            break;
        case 4:  // a sky-like script without a picture stage
            script += name + " { surfaceparm sky skyparms - 512 - }\n";
            unresolved.insert(name);
            absent.insert(name + ".jpg");
            absent.insert(name + ".tga");
            break;
        default:  // a script naming a picture nobody has
            script += name + " { { clampmap textures/pack/missing" + tag + ".tga } }\n";
            unresolved.insert(name);
            absent.insert(name + ".jpg");
            absent.insert(name + ".tga");
        }
    }
    lateFiles.push_back({"scripts/pack.shader", script});
    earlyFiles.push_back({"scripts/pack.shader", "// replaced by the later pack's script of the same name\n"});
    ASSERT_TRUE(writeArchive(early, earlyFiles));
    ASSERT_TRUE(writeArchive(late, lateFiles));

    run = runInstaller(scratch.root, {"--data", data.string(), "--map", "maps/" + mapName + ".bsp", realMapsArchive, early, late});
    ASSERT_EQ(run.code, 0) << run.err;
    expectTheMapsLumps(readFileText((data / "maps/q3dm1.bsp").string()), bsp);
    EXPECT_EQ(textureNames(readFileText((data / "maps/q3dm1.bsp").string())), names);
    for (const auto& [path, bytes] : expected) EXPECT_EQ(readFileText((data / path).string()), bytes) << path;
    for (const std::string& path : absent) EXPECT_FALSE(fs::exists(data / path)) << path;
    EXPECT_EQ(lineOf(run.out, "Textures: "),
              "Textures: " + std::to_string(distinct.size()) + " named, " + std::to_string(direct + scripted) +
                  " installed (" + std::to_string(direct) + " own pictures, " + std::to_string(scripted) +
                  " through scripts), " + std::to_string(unresolved.size()) + " unresolved")
        << run.out;
    EXPECT_EQ(unresolvedNames(run.out), unresolved);
    EXPECT_EQ(lineOf(run.out, "Places: ").rfind("Places: 5 enemies and 2 item places chosen among the map's ", 0), 0u)
        << run.out;

    // The map alone again: the pictures of the install before go.
    run = runInstaller(scratch.root, {"--data", data.string(), "--map", mapName, realMapsArchive});
    ASSERT_EQ(run.code, 0) << run.err;
    for (const auto& [path, bytes] : expected) EXPECT_FALSE(fs::exists(data / path)) << path;
    expectTheMapsLumps(readFileText((data / "maps/q3dm1.bsp").string()), bsp);
}

// Each archive set is refused with one clear line and exit code 1, and
// neither data/ nor anything beside it changes. Every hostile archive also
// holds a good map, so a tool that skipped only the bad entry would fail.
TEST(InstallMapTest, HostileOrBrokenArchivesChangeNothing) {
    Scratch scratch;
    const fs::path outside = scratch.root / "outside";
    fs::create_directories(outside);
    const std::string level = fixtureLevel(scratch.root);
    const std::vector<ArchiveFile> good = {{"maps/good.bsp", level}, {"textures/fixture/floor.tga", "floor"}};
    // A good archive whose central directory is cut: once at the end of the
    // file, once in its middle with the end record kept.
    const std::string goodPath = (scratch.root / "good.zip").string();
    ASSERT_TRUE(writeArchive(goodPath, good));
    const std::string whole = readFileText(goodPath);
    const size_t endRecord = whole.rfind(std::string("PK\5\6", 4));
    const size_t directory = whole.find(std::string("PK\1\2", 4));
    ASSERT_NE(endRecord, std::string::npos);
    ASSERT_NE(directory, std::string::npos);
    // Only these two rows need anything but a plain archive.
    enum Setup { plain, cutAtEnd, cutInside, notZip, dataLinkedOut };
    std::vector<ArchiveFile> crowd;
    for (int i = 0; i < 65536; ++i) crowd.push_back({"crowd/" + std::to_string(i), ""});
    struct Row {
        const char* what;
        std::vector<ArchiveFile> extra;  // added to the good map's files
        Setup setup;
        const char* map;
        const char* message;
    };
    const Row rows[] = {
        {"absolute path", {{(outside / "abs.tga").string(), "x"}}, plain, "good", "is an absolute path"},
        {"dot-dot path", {{"textures/../../outside/up.tga", "x"}}, plain, "good", "has a \"..\" component"},
        {"symbolic link", {{"textures/link", outside.string(), true}, {"textures/link/through.tga", "x"}}, plain,
         "good", "is a symbolic link"},
        {"central directory cut at the end", {}, cutAtEnd, "good", "not a readable zip archive"},
        {"central directory cut inside", {}, cutInside, "good", "not a readable zip archive"},
        {"not a zip file", {}, notZip, "good", "not a readable zip archive"},
        {"map name not there", {}, plain, "elsewhere", "no map \"elsewhere\" in the archives; they hold: good"},
        {"level the loader rejects", {{"maps/bad.bsp", "IBSP" + std::string(60, '\x7f')}}, plain, "bad",
         "maps/bad.bsp is refused by the game's level loader: maps/bad.bsp is shorter than"},
        {"data folder linked outside", {}, dataLinkedOut, "good", "through a link; nothing was installed"},
        {"more entries than a zip file holds without zip64", crowd, plain, "good",
         "65538 entries, more than the 65535 an archive may have"},
        {"entry name with a line feed", {{"textures/fixture/floor\nshader\n.tga", "x"}}, plain, "good",
         "entry \"textures/fixture/floor\\x0Ashader\\x0A.tga\" refused, it holds a control character"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path data = copyData(scratch.root);
        if (row.setup == dataLinkedOut) {
            fs::remove_all(data / "textures");
            fs::create_directory_symlink(outside, data / "textures");
        }
        const std::string path = (scratch.root / "hostile.pk3").string();
        std::vector<ArchiveFile> files = good;
        files.insert(files.end(), row.extra.begin(), row.extra.end());
        ASSERT_TRUE(writeArchive(path, files));
        if (row.setup == cutAtEnd) std::ofstream(path, std::ios::binary) << whole.substr(0, whole.size() - 30);
        if (row.setup == cutInside)
            std::ofstream(path, std::ios::binary)
                << whole.substr(0, directory + (endRecord - directory) / 2) << whole.substr(endRecord);
        if (row.setup == notZip) std::ofstream(path, std::ios::binary) << "just some text, no archive\n";

        const auto before = snapshot(scratch.root);
        const InstallRun run = runInstaller(scratch.root, {"--data", data.string(), "--map", row.map, path});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(linesStartingWith(run.err, "install_map: ").size(), 1u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
        EXPECT_EQ(differences(snapshot(scratch.root), before), std::vector<std::string>{});
        fs::remove_all(data);
    }
}

// After an install, the restore gives back data/ exactly as committed: the
// generated level and its textures, and nothing of the installed map.
TEST(InstallMapTest, RestoreGivesBackTheCommittedLevel) {
    Scratch scratch;
    const fs::path data = copyData(scratch.root);
    const std::string archive = (scratch.root / "fixture.pk3").string();
    ASSERT_TRUE(writeArchive(archive, {{"maps/fixture.bsp", fixtureLevel(scratch.root)},
                                       {"textures/fixture/floor.tga", "floor"}}));
    const auto committed = snapshot(sourceData);
    const InstallRun install = runInstaller(scratch.root, {"--data", data.string(), "--map", "fixture", archive});
    ASSERT_EQ(install.code, 0) << install.err;
    ASSERT_NE(differences(snapshot(data), committed), std::vector<std::string>{});
    ASSERT_TRUE(fs::exists(data / "textures/fixture/floor.tga"));

    const InstallRun restore = runInstaller(scratch.root, {"--data", data.string(), "--restore"});
    ASSERT_EQ(restore.code, 0) << restore.err;
    EXPECT_EQ(differences(snapshot(data), committed), std::vector<std::string>{});
}

// True when `text` holds a control character other than the line ends.
bool holdsRawControl(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F;
    });
}

// No staging folder or journal of the installer below `data`.
std::vector<std::string> installerLeftovers(const fs::path& data) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename().string().rfind(".install-map", 0) == 0) names.push_back(entry.path().filename());
    return names;
}

// An archive entry of `size` bytes, all `fill`.
struct FilledFile {
    const char* name;
    size_t size;
    char fill;
};

// One hostile install that succeeds or fails with a clear line, after which
// --restore must give back data/ as it was before (the committed one, plus
// any file placed by hand) byte for byte.
struct HostileInstall {
    const char* what;
    std::vector<std::string> moreTextures;      // level texture names after the floor's
    std::vector<ArchiveFile> files;             // besides maps/good.bsp
    const char* archiveName;                    // the archive's own file name
    const char* map;                            // the --map argument
    const char* prefix;                         // before the command (an address-space limit)
    std::map<std::string, std::string> placed;  // files put into data/ by hand first
    int code;
    const char* expected;                       // in the output, or in the error line for code 1
    std::vector<FilledFile> filled = {};        // large entries, made only when the row runs
};

class InstallMapHostileTest : public testing::TestWithParam<HostileInstall> {};

TEST_P(InstallMapHostileTest, RestoreGivesBackDataWhole) {
    const HostileInstall& row = GetParam();
    Scratch scratch;
    const fs::path data = copyData(scratch.root);
    for (const auto& [rel, bytes] : row.placed) {
        fs::create_directories((data / rel).parent_path());
        std::ofstream(data / rel, std::ios::binary) << bytes;
    }
    const auto before = snapshot(data);
    std::vector<ArchiveFile> files = {{"maps/good.bsp", fixtureLevel(scratch.root, row.moreTextures)}};
    files.insert(files.end(), row.files.begin(), row.files.end());
    for (const FilledFile& file : row.filled) files.push_back({file.name, std::string(file.size, file.fill)});
    const std::string archive = (scratch.root / row.archiveName).string();
    ASSERT_TRUE(writeArchive(archive, files));

    const InstallRun run = runInstaller(scratch.root, {"--data", data.string(), "--map", row.map, archive}, row.prefix);
    EXPECT_EQ(run.code, row.code) << run.out << run.err;
    EXPECT_NE((row.code == 0 ? run.out : run.err).find(row.expected), std::string::npos) << run.out << run.err;
    EXPECT_FALSE(holdsRawControl(run.out + run.err)) << run.out << run.err;
    for (const auto& [rel, bytes] : row.placed) EXPECT_EQ(readFileText((data / rel).string()), bytes) << rel;

    const InstallRun restore = runInstaller(scratch.root, {"--data", data.string(), "--restore"});
    ASSERT_EQ(restore.code, 0) << restore.err;
    EXPECT_EQ(differences(snapshot(data), before), std::vector<std::string>{});
}

void PrintTo(const HostileInstall& row, std::ostream* out) {
    *out << row.what;
}


// 18 textures whose script stages all name one 60 MiB picture: 1080 MiB to write.
std::vector<std::string> bigTextures() {
    std::vector<std::string> names;
    for (int i = 0; i < 18; ++i) names.push_back("textures/big/" + std::to_string(i));
    return names;
}
std::string bigScript() {
    std::string script;
    for (const std::string& name : bigTextures()) script += name + " { { map textures/big.tga } }\n";
    return script;
}
constexpr size_t hugeScriptBytes = 64 << 20;

INSTANTIATE_TEST_SUITE_P(
    Rows, InstallMapHostileTest,
    testing::Values(
        HostileInstall{"scripted texture whose name holds line feeds around a folder",
                       {"x\nshader\ny"},
                       {{"scripts/evil.shader", "\"x\nshader\ny\" { { map textures/ok.tga } }"},
                        {"textures/ok.tga", "ok"}},
                       "evil.pk3", "good", "", {}, 0,
                       "Refused names (they hold control characters): x\\x0Ashader\\x0Ay"},
        HostileInstall{"scripted texture whose name holds line feeds around a dot",
                       {"x\n.\ny"},
                       {{"scripts/evil.shader", "\"x\n.\ny\" { { map textures/ok.tga } }"}, {"textures/ok.tga", "ok"}},
                       "evil.pk3", "good", "", {}, 0, "Refused names (they hold control characters): x\\x0A.\\x0Ay"},
        HostileInstall{"texture name holding a terminal escape",
                       {"textures/\x1b[2Jx"},
                       {{"scripts/evil.shader", "\"textures/\x1b[2Jx\" { { map textures/ok.tga } }"},
                        {"textures/ok.tga", "ok"}},
                       "escape.pk3", "good", "", {}, 0,
                       "Refused names (they hold control characters): textures/\\x1B[2Jx"},
        HostileInstall{"archive file name holding line feeds", {}, {{"textures/fixture/floor.tga", "floor"}},
                       "evil\nshader\n.pk3", "good", "", {}, 0, "evil\\x0Ashader\\x0A.pk3"},
        HostileInstall{"texture that is the game's font",
                       {"fonts/consolefont"},
                       {{"fonts/consolefont.tga", "not a font"}},
                       "font.pk3", "good", "", {}, 0,
                       "Not installed (each would replace a file of the game or one no install wrote): "
                       "fonts/consolefont"},
        HostileInstall{"texture that is one of the default level's own",
                       {"textures/quendorax/./bricks"},
                       {{"textures/quendorax/bricks.jpg", "not bricks"}},
                       "bricks.pk3", "good", "", {}, 0, "textures/quendorax/./bricks"},
        HostileInstall{"picture that a player put into data/ by hand",
                       {},
                       {{"textures/fixture/floor.tga", "the archive's"}},
                       "floor.pk3", "good", "", {{"textures/fixture/floor.tga", "my own"}}, 0,
                       "Not installed (each would replace a file of the game or one no install wrote): "
                       "textures/fixture/floor"},
        HostileInstall{"huge scripts under a 256 MiB address-space limit",
                       {},
                       {},
                       "scripts.pk3", "good", "ulimit -v 262144; ", {}, 0,
                       "Textures: 1 named, 0 installed (0 own pictures, 0 through scripts), 1 unresolved",
                       {{"scripts/deep.shader", (4 << 20) - 1, '{'}, {"scripts/huge.shader", hugeScriptBytes, '{'}}},
        HostileInstall{"pictures adding up to over 1 GiB", bigTextures(),
                       {{"scripts/big.shader", bigScript()}},
                       "big.pk3", "good", "", {}, 1,
                       "the level and its pictures come to 1080 MiB, more than the 1024 MiB one install may write; "
                       "nothing was installed",
                       {{"textures/big.tga", 60 << 20, '\0'}}},
        HostileInstall{"empty map name", {}, {}, "empty.pk3", "", "", {}, 1, "--map needs a map name"}),
    [](const testing::TestParamInfo<HostileInstall>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// A skipped script says so in one warning line.
TEST(InstallMapTest, HugeScriptIsSkippedWithOneLine) {
    Scratch scratch;
    const fs::path data = copyData(scratch.root);
    const std::string archive = (scratch.root / "scripts.pk3").string();
    ASSERT_TRUE(writeArchive(archive, {{"maps/good.bsp", fixtureLevel(scratch.root)},
                                       {"scripts/huge.shader", std::string(hugeScriptBytes, '{')},
                                       {"scripts/fixture.shader", "textures/fixture/floor { { map textures/f.tga } }"},
                                       {"textures/f.tga", "floor"}}));
    const InstallRun run = runInstaller(scratch.root, {"--data", data.string(), "--map", "good", archive});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(linesStartingWith(run.err, "install_map: warning: skipped "),
              std::vector<std::string>{"install_map: warning: skipped " + archive +
                                       ": scripts/huge.shader, 67108864 bytes, larger than the 4 MiB a surface "
                                       "script may have"});
    EXPECT_EQ(readFileText((data / "textures/fixture/floor.tga").string()), "floor");
}

// On a full disk the error line gives the system's reason, and data/ stays
// exactly as it was. The disk is a 4 MiB tmpfs in a mount namespace of its
// own, holding a copy of data/ (2.4 MiB) and nothing else.
TEST(InstallMapTest, FullDiskSaysWhyAndChangesNothing) {
    Scratch scratch;
    const fs::path disk = scratch.root / "disk";
    fs::create_directories(disk);
    const std::string archive = (scratch.root / "big.pk3").string();
    ASSERT_TRUE(writeArchive(archive, {{"maps/good.bsp", fixtureLevel(scratch.root)},
                                       {"textures/fixture/floor.tga", std::string(3 << 20, 'x')}}));
    const std::string data = (disk / "data").string(), out = (scratch.root / "out").string();
    const std::string script = "mount -t tmpfs -o size=4m tmpfs '" + disk.string() + "' || exit 3; cp -r '" +
                               sourceData + "' '" + data + "' || exit 3; '" + installer + "' --data '" + data +
                               "' --map good '" + archive + "' >'" + out + ".out' 2>'" + out + ".err'; echo \\$? >'" +
                               out + ".code'; diff -r '" + sourceData + "' '" + data + "' >'" + out + ".diff' 2>&1";
    const int status = std::system(("unshare -m sh -c \"" + script + "\" 2>/dev/null").c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 3 || !fs::exists(out + ".code"))
        GTEST_SKIP() << "no mount namespace with a tmpfs here (needs root)";
    EXPECT_EQ(readFileText(out + ".code"), "1\n");
    EXPECT_EQ(readFileText(out + ".err"),
              "install_map: cannot write textures/fixture/floor.tga (No space left on device); nothing was installed\n");
    EXPECT_EQ(readFileText(out + ".diff"), "");
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Debian's packs after the map archive, as a player would name them.
const std::string packFolder = "/usr/share/games/openarena/baseoa/";
std::vector<std::string> realArchives() {
    return {realMapsArchive, packFolder + "pak0.pk3", packFolder + "pak4-textures.pk3"};
}

bool realPacksInstalled() {
    for (const std::string& path : realArchives())
        if (!fs::exists(path)) return false;
    return true;
}

// A copy of `from` at `to`, replacing whatever was there.
void copyTree(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// The steps the hook saw, one "N call path" line each.
std::vector<std::string> traceLines(const fs::path& trace) {
    std::vector<std::string> lines;
    std::istringstream in(readFileText(trace.string()));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The step numbers to kill at: the first and last steps, staging, the
// journal written, every few moves, the journal gone, and the cleanup after.
std::vector<size_t> killMoments(const std::vector<std::string>& trace) {
    size_t journalWritten = 0, journalGone = 0;
    for (size_t i = 0; i < trace.size(); ++i) {
        const bool journal = trace[i].size() > 20 && trace[i].compare(trace[i].size() - 20, 20, ".install-map.journal") == 0;
        if (journal && trace[i].find(" rename ") != std::string::npos) journalWritten = i + 1;
        if (journal && trace[i].find(" unlink ") != std::string::npos) journalGone = i + 1;
    }
    std::set<size_t> moments = {1, journalWritten / 2, journalWritten, journalWritten + 1, journalGone,
                                journalGone + 1, trace.size()};
    for (size_t step = journalWritten + 2; step < journalGone; step += std::max<size_t>(1, (journalGone - journalWritten) / 10))
        moments.insert(step);
    moments.erase(0);
    if (journalWritten == 0 || journalGone <= journalWritten) ADD_FAILURE() << "the trace shows no journal";
    return std::vector<size_t>(moments.begin(), moments.end());
}

// A real install (oa_dm2 over an installed oa_dm1, with Debian's texture
// packs), and a restore over oa_dm1, each killed as kill -9 would at chosen
// moments. The next run of the installer, here a listing, leaves data/
// exactly as before the killed run or exactly as after a whole one, with no
// staging left; --restore then gives back the committed data/ byte for byte.
TEST(InstallMapTest, KilledAtAnyMomentDataComesBackWhole) {
    if (!realPacksInstalled()) GTEST_SKIP() << "openarena-081-maps, -textures or openarena-data missing";
    Scratch scratch;
    const fs::path data = scratch.root / "data", base = scratch.root / "base", done = scratch.root / "done";
    const auto committed = snapshot(sourceData);
    copyData(scratch.root);
    std::vector<std::string> installA = {"--data", data.string(), "--map", "oa_dm1"}, installB = installA;
    installB[3] = "oa_dm2";
    for (const std::string& archive : realArchives()) {
        installA.push_back(archive);
        installB.push_back(archive);
    }
    InstallRun run = runInstaller(scratch.root, installA);
    ASSERT_EQ(run.code, 0) << run.err;
    copyTree(data, base);
    const auto before = snapshot(base);
    const std::string hook = "LD_PRELOAD='" + std::string(QX_STEP_HOOK) + "' ";
    const std::vector<std::string> listing = {"--data", data.string(), realMapsArchive};

    for (const auto& killed : {installB, std::vector<std::string>{"--data", data.string(), "--restore"}}) {
        SCOPED_TRACE(killed[2]);
        // A whole run, traced, gives the state after it and the steps to kill at.
        const fs::path trace = scratch.root / "trace.txt";
        fs::remove(trace);
        run = runInstaller(scratch.root, killed, hook + "QX_STEP_TRACE='" + trace.string() + "' ");
        ASSERT_EQ(run.code, 0) << run.err;
        const auto after = snapshot(data);
        const std::vector<size_t> moments = killMoments(traceLines(trace));
        for (size_t moment : moments) {
            SCOPED_TRACE("killed before step " + std::to_string(moment));
            copyTree(base, data);
            run = runInstaller(scratch.root, killed, hook + "QX_STEP_KILL_AT=" + std::to_string(moment) + " ");
            EXPECT_EQ(run.code, 128 + SIGKILL) << "not killed: " << run.out << run.err;
            run = runInstaller(scratch.root, listing);
            ASSERT_EQ(run.code, 0) << run.err;
            EXPECT_FALSE(holdsRawControl(run.out)) << run.out;
            const auto recovered = snapshot(data);
            EXPECT_TRUE(differences(recovered, before).empty() || differences(recovered, after).empty())
                << "neither as before nor as after: " << testing::PrintToString(differences(recovered, before));
            EXPECT_EQ(installerLeftovers(data), std::vector<std::string>{});
            run = runInstaller(scratch.root, {"--data", data.string(), "--restore"});
            ASSERT_EQ(run.code, 0) << run.err;
            EXPECT_EQ(differences(snapshot(data), committed), std::vector<std::string>{});
        }
    }
}

// A second install while the first is at work says so in one line and
// exits 1, and changes nothing; the first completes. Started at the same
// instant, each either completes or fails cleanly, and data/ holds one whole
// install that --restore undoes.
TEST(InstallMapTest, TwoInstallsAtOnceNeverMix) {
    if (!realPacksInstalled()) GTEST_SKIP() << "openarena-081-maps, -textures or openarena-data missing";
    Scratch scratch;
    const fs::path data = scratch.root / "data";
    const auto committed = snapshot(sourceData);
    std::map<std::string, std::map<std::string, std::string>> whole;  // map -> data/ after its install alone
    auto install = [&](const std::string& map) {
        std::vector<std::string> args = {"--data", data.string(), "--map", map};
        for (const std::string& archive : realArchives()) args.push_back(archive);
        return args;
    };
    for (const char* map : {"oa_dm1", "oa_dm2"}) {
        copyTree(sourceData, data);
        const InstallRun run = runInstaller(scratch.root, install(map));
        ASSERT_EQ(run.code, 0) << run.err;
        whole[map] = snapshot(data);
    }

    // The first held in the middle of its work.
    copyTree(sourceData, data);
    const fs::path paused = scratch.root / "paused";
    const pid_t first = startInstaller(scratch.root, install("oa_dm1"),
                                       "LD_PRELOAD='" + std::string(QX_STEP_HOOK) + "' QX_STEP_PAUSE_AT=20 QX_STEP_PAUSE_FILE='" +
                                           paused.string() + "' ",
                                       "first");
    for (int i = 0; i < 200 && !fs::exists(paused); ++i) usleep(50000);
    ASSERT_TRUE(fs::exists(paused)) << "the first install never reached its pause";
    const InstallRun second = runInstaller(scratch.root, install("oa_dm2"));
    EXPECT_EQ(second.code, 1);
    EXPECT_EQ(second.err, "install_map: another install is running in " + data.string() + "; nothing was changed\n");
    const InstallRun firstRun = finishInstaller(scratch.root, first, "first");
    EXPECT_EQ(firstRun.code, 0) << firstRun.err;
    EXPECT_EQ(differences(snapshot(data), whole["oa_dm1"]), std::vector<std::string>{});

    // Both at the same instant, a few times over.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        copyTree(sourceData, data);
        const pid_t a = startInstaller(scratch.root, install("oa_dm1"), "", "a");
        const pid_t b = startInstaller(scratch.root, install("oa_dm2"), "", "b");
        const InstallRun runA = finishInstaller(scratch.root, a, "a"), runB = finishInstaller(scratch.root, b, "b");
        for (const InstallRun* run : {&runA, &runB}) {
            EXPECT_TRUE(run->code == 0 || run->code == 1) << run->err;
            if (run->code == 1) {
                EXPECT_NE(run->err.find("another install is running"), std::string::npos) << run->err;
            }
        }
        EXPECT_TRUE(runA.code == 0 || runB.code == 0);
        const auto result = snapshot(data);
        EXPECT_TRUE(differences(result, whole["oa_dm1"]).empty() || differences(result, whole["oa_dm2"]).empty());
        const InstallRun restore = runInstaller(scratch.root, {"--data", data.string(), "--restore"});
        ASSERT_EQ(restore.code, 0) << restore.err;
        EXPECT_EQ(differences(snapshot(data), committed), std::vector<std::string>{});
    }
}

}  // namespace
