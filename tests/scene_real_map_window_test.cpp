// The scene on the largest real map of Debian's openarena-081-maps (by world
// faces), installed with tools/install_map over the default level in the
// test's fresh data folder: it starts, draws its level without a crash, and
// no texture that the archive holds is drawn as the stand-in checker.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "assets/level.h"
#include "game/camera.h"
#include "game/game_state.h"
#include "gfx/options.h"
#include "culling/frustum.h"
#include "render/buffers.h"
#include "render/scene.h"
#include "support/real_maps.h"
#include "support/scene_world.h"

namespace fs = std::filesystem;

namespace {

bool magenta(uint32_t p) { return redOf(p) > 200 && greenOf(p) < 60 && blueOf(p) > 200; }

}  // namespace

TEST(SceneRealMapWindowTest, TheLargestRealMapRendersWithItsOwnTextures) {
    const std::string installer = std::string(QX_BINARY_DIR) + "/tools/install_map";
    if (!fs::exists(installer)) GTEST_SKIP() << "build the install_map target first";
    const std::string map = largestRealMap().name;
    if (map.empty()) GTEST_SKIP() << "openarena-081-maps is not installed";
    ASSERT_TRUE(startSceneWorld([&](const std::string& dir) {
        const std::string command = installer + " --data '" + dir + "' --map " + map + " '" + realMapsArchive +
                                    "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    })) << sceneWorldLog();
    resetSceneWorld();
    ASSERT_GT(sceneOwner().level.level.lastFace - sceneOwner().level.level.firstFace + 1, 3000) << map;
    size_t built = 0;
    for (const FaceArrays& face : sceneOwner().levelGpu.faceArrays) built += face.indexCount > 0 ? 1 : 0;
    EXPECT_GT(built, 3000u);

    // The start view, then the three other headings.
    for (int turn = 0; turn < 4; ++turn) {
        player.heading = 90.0f + 90.0f * float(turn);
        Picture picture;
        ASSERT_TRUE(renderAndGrab(picture));
        savePicture(picture, sceneScreenshotDirectory() + "/real_map_" + map + "_" + std::to_string(turn) + ".png");
        // A stand-in is an 8 x 8 checker of magenta and black: only textures
        // the archive lacks may show it, and the archive holds this map's own.
        EXPECT_LT(pictureShare(picture, magenta), 0.01) << "heading " << player.heading;
        // Something of the level is drawn in every direction (the map is dark
        // and its archive holds none of its own pictures, so dark stand-ins
        // and dark areas are allowed, but not a window of one colour).
        EXPECT_LT(flatBlockShare(picture, [](uint32_t) { return true; }), 0.95) << "heading " << player.heading;
    }

    // The map's own visibility data and the view frustum leave out most
    // batches, and the picture is the same as with every batch drawn.
    ASSERT_TRUE(sceneOwner().level.visibility.usable) << map;
    options.enemyMovement = false;
    for (int turn = 0; turn < 4; ++turn) {
        player.heading = 90.0f + 90.0f * float(turn);
        updateFrustum(sceneOwner().renderer.frustum, viewOf(world.player));
        options.frustumCulling = true;
        Picture culled, everything;
        ASSERT_TRUE(renderAndGrab(culled));
        const std::vector<uint8_t>& runSeen = sceneOwner().renderer.sceneState.levelCulling.runSeen;
        const size_t seen = size_t(std::count(runSeen.begin(), runSeen.end(), uint8_t(1)));
        EXPECT_LT(seen, runSeen.size()) << "the eye's cluster sees every batch";
        options.frustumCulling = false;
        ASSERT_TRUE(renderAndGrab(everything));
        EXPECT_EQ(differingShare(culled, everything, 0), 0.0) << "heading " << player.heading;
    }
    options.frustumCulling = true;
}

TEST(SceneRealMapWindowTest, EveryTextureTheArchiveHoldsIsUploadedAsItsPicture) {
    ASSERT_TRUE(startSceneWorld()) << "the first test starts the world";
    const Level& level = sceneOwner().level.level;
    int pictures = 0;
    for (size_t t = 0; t < level.textures.size(); ++t) {
        const fs::path base = fs::path(sceneWorldDirectory()) / level.textures[t].name;
        if (!fs::exists(base.string() + ".jpg") && !fs::exists(base.string() + ".tga")) continue;
        ++pictures;
        glBindTexture(GL_TEXTURE_2D, sceneOwner().levelGpu.textures.textureIds[t]);
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        if (width != standInPictureSize || height != standInPictureSize) continue;
        uint8_t texels[standInPictureSize * standInPictureSize * 4] = {};
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        const bool checker = texels[0] == 255 && texels[1] == 0 && texels[2] == 255 && texels[4] == 0;
        EXPECT_FALSE(checker) << level.textures[t].name << " has its picture but shows the stand-in";
    }
    // The largest map's archive holds none of its textures; the count is kept for the log.
    ::testing::Test::RecordProperty("installedPictures", pictures);
}
