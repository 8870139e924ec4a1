// The game started on a real map of openarena-081-maps put in place by the
// map installer, with a texture pack built here (half of the pictures under
// their own names, half through a surface script): every file the game asks
// for is found, and the screen shows the pack's pictures, not stand-ins.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>

#include "assets/level.h"
#include "support/files.h"
#include "support/log_text.h"
#include "support/window_harness.h"
#include "tests/support/real_maps.h"
#include "tools/lib/image_file.h"
#include "tools/lib/map_archive.h"

namespace fs = std::filesystem;

namespace {

const char* const mapName = "oa_dm1";

// The 3D view without the status lines above and the counters below.
constexpr int viewLeft = 120, viewTop = 90, viewRight = 880, viewBottom = 580;

// A 64 x 64 picture in greens, striped, told apart by `seed`. Green is far
// from the stand-in's magenta in hue, and lightmaps darken but keep the hue.
std::string packPicture(int seed) {
    RgbImage image = makeImage(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = imagePixel(image, x, y);
            const bool stripe = ((x + y + seed) / 8) % 2 == 0;
            p[0] = uint8_t(20 + (seed * 37) % 90);
            p[1] = uint8_t(stripe ? 235 : 170);
            p[2] = uint8_t(10 + (seed * 53) % 60);
        }
    const std::vector<uint8_t> bytes = encodeTga(image);
    return std::string(bytes.begin(), bytes.end());
}

// The shares of the view's pixels that look like the stand-in checker
// (magenta, also darkened or blended with its black squares) and like the
// pack's greens; a black or unlit view counts as neither.
void viewShares(const Picture& screen, double& checker, double& pack) {
    int checkerCount = 0, packCount = 0, total = 0;
    for (int y = viewTop; y < viewBottom; ++y)
        for (int x = viewLeft; x < viewRight; ++x) {
            const uint32_t pixel = pixelAt(screen, x, y);
            const int r = int(pixel >> 16) & 255, g = int(pixel >> 8) & 255, b = int(pixel) & 255;
            // The level's own lightmaps leave much of it dark, so hue counts from a low floor.
            if (r >= 8 && b >= 8 && g * 2 < std::min(r, b) && std::abs(r - b) * 3 < std::max(r, b)) ++checkerCount;
            if (g >= 8 && g > 2 * r && g > 2 * b) ++packCount;
            ++total;
        }
    checker = double(checkerCount) / total;
    pack = double(packCount) / total;
}

// Installs the map from `archives` into a fresh game folder, starts the game
// there and measures its view; also checks that every file the game asked
// for was found and that it loaded the installed map.
void playInstalledMap(const std::vector<std::string>& archives, const std::string& levelLog, const std::string& shot,
                      double& checker, double& pack) {
    const std::string workDir = makeGameDirectory(LevelChoice::shipped);
    ASSERT_FALSE(workDir.empty());
    std::string command = "'" + std::string(QX_BINARY_DIR) + "/tools/install_map' --data '" + workDir + "' --map " + mapName;
    for (const std::string& archive : archives) command += " '" + archive + "'";
    const int status = std::system((command + " >/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

    GameRun run;
    ASSERT_TRUE(startGame(run, workDir));
    ASSERT_TRUE(waitForOutput(run, "MAXS: ", 90.0)) << gameOutput(run);
    // The title picture stays two seconds; a software-rendered frame of a real map is slow.
    std::this_thread::sleep_for(std::chrono::seconds(8));
    Picture screen;
    ASSERT_TRUE(grabScreen(screen));
    fs::create_directories(std::string(QX_BINARY_DIR) + "/screenshots");
    takeScreenshot(std::string(QX_BINARY_DIR) + "/screenshots/install_map_" + shot + ".png");
    EXPECT_EQ(endWithEscape(run, 60.0), 0);
    const std::string output = gameOutput(run);
    EXPECT_EQ(output.find("Error opening file"), std::string::npos) << output;
    EXPECT_NE(output.find(levelLog), std::string::npos) << "the game did not load the installed map:\n" << output;
    stopGame(run);
    viewShares(screen, checker, pack);
    std::cout << shot << ": " << checker * 100 << " % of the view stand-in checker, " << pack * 100
              << " % pack pictures" << std::endl;
}

// The map alone first: its view must be mostly checker, which shows that the
// checker is recognised; then with the pack, whose pictures must replace it.
TEST(InstallMapWindowTest, TheGameShowsTheInstalledMapWithItsPictures) {
    if (!fs::exists(realMapsArchive)) GTEST_SKIP() << realMapsArchive << " missing: openarena-081-maps not installed";
    std::string bsp;
    for (const std::string& path : realMapPaths())
        if (fs::path(path).stem() == mapName) bsp = readFileText(path);
    ASSERT_FALSE(bsp.empty());
    Level level;
    const std::string levelLog = captureOutput(
        [&] { parseLevel(reinterpret_cast<const uint8_t*>(bsp.data()), bsp.size(), "maps\\q3dm1.bsp", level); });
    ASSERT_FALSE(level.failed) << levelLog;

    // A picture for every name: even ones under their own name, odd ones
    // through a script whose first stage is the lightmap.
    std::vector<ArchiveFile> files;
    std::string script;
    std::set<std::string> names;
    for (const BspTexture& texture : level.textures) names.insert(texture.name);
    int index = 0;
    for (const std::string& name : names) {
        const std::string picture = packPicture(index);
        if (index % 2 == 0) {
            files.push_back({name + ".tga", picture});
        } else {
            const std::string path = "textures/pack/p" + std::to_string(index) + ".tga";
            files.push_back({path, picture});
            script += name + "\n{\n\t{\n\t\tmap $lightmap\n\t}\n\t{\n\t\tmap " + path + "\n\t}\n}\n";
        }
        ++index;
    }
    files.push_back({"scripts/pack.shader", script});
    const std::string pack = std::string(QX_BINARY_DIR) + "/install_map_window_pack.pk3";
    ASSERT_TRUE(writeArchive(pack, files));

    double checker = 0, packShare = 0;
    playInstalledMap({realMapsArchive}, levelLog, std::string(mapName) + "_alone", checker, packShare);
    EXPECT_GT(checker, 0.5);
    playInstalledMap({realMapsArchive, pack}, levelLog, std::string(mapName) + "_pack", checker, packShare);
    EXPECT_LT(checker, 0.05);
    EXPECT_GT(packShare, 0.3);
    fs::remove(pack);
}

}  // namespace
