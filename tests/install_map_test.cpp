// The map installer (tools/install_map) run as a player runs it, on copies of
// data/: a real map of openarena-081-maps with texture packs built here,
// hostile and broken archives that must leave data/ as it was, and the
// restore that must give back the committed default level byte for byte.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/wait.h>

#include "assets/level.h"
#include "support/log_text.h"
#include "support/window_harness.h"
#include "tests/support/real_maps.h"
#include "tools/lib/map_archive.h"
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

// Runs the installer with `args`, its output kept in files of `scratch`.
InstallRun runInstaller(const fs::path& scratch, const std::vector<std::string>& args) {
    if (!fs::exists(installer)) ADD_FAILURE() << installer << " is missing: build the install_map and make_level targets";
    std::string command = "'" + installer + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    const fs::path out = scratch / "installer.out", err = scratch / "installer.err";
    command += " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    InstallRun run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFileText(out.string());
    run.err = readFileText(err.string());
    std::error_code ec;
    fs::remove(out, ec);
    fs::remove(err, ec);
    return run;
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

// The bytes of the one-floor fixture level, which names textures/fixture/floor.
std::string fixtureLevel(const fs::path& scratch) {
    const fs::path path = scratch / "fixture.bsp";
    writeFixtureLevel(path.string());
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
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        std::map<std::string, std::string> pictures;
        readShaderScript(row.script, pictures);
        ASSERT_EQ(pictures.count(row.shader), 1u);
        EXPECT_EQ(pictures[row.shader], row.picture);
    }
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
    EXPECT_EQ(readFileText((data / "maps/q3dm1.bsp").string()), bsp);
    EXPECT_EQ(textureNames(readFileText((data / "maps/q3dm1.bsp").string())), names);
    for (const auto& [path, bytes] : expected) EXPECT_EQ(readFileText((data / path).string()), bytes) << path;
    for (const std::string& path : absent) EXPECT_FALSE(fs::exists(data / path)) << path;
    EXPECT_EQ(lineOf(run.out, "Textures: "),
              "Textures: " + std::to_string(distinct.size()) + " named, " + std::to_string(direct + scripted) +
                  " installed (" + std::to_string(direct) + " own pictures, " + std::to_string(scripted) +
                  " through scripts), " + std::to_string(unresolved.size()) + " unresolved")
        << run.out;
    EXPECT_EQ(unresolvedNames(run.out), unresolved);

    // The map alone again: the pictures of the install before go.
    run = runInstaller(scratch.root, {"--data", data.string(), "--map", mapName, realMapsArchive});
    ASSERT_EQ(run.code, 0) << run.err;
    for (const auto& [path, bytes] : expected) EXPECT_FALSE(fs::exists(data / path)) << path;
    EXPECT_EQ(readFileText((data / "maps/q3dm1.bsp").string()), bsp);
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

}  // namespace
