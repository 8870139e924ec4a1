// A second picture under a face's picture, in a real window: the default
// level's floor picture made wholly see-through (alpha 0, red) with the
// bricks under it shows exactly the bricks, as if they were the floor's own
// picture; without the second picture the floor shows its own red; added to
// the picture instead, the floor is neither. The program for such faces
// draws what the scene program draws alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "assets/level.h"
#include "gfx/clock.h"
#include "gfx/options.h"
#include "render/scene_programs.h"
#include "support/level_records.h"
#include "support/scene_world.h"

namespace {

double secondClock() { return 10.0; }

// An uncompressed 32-bit TGA of one colour, `alpha` everywhere.
bool writeFlatTga(const std::string& path, int size, uint8_t red, uint8_t alpha) {
    std::string bytes(18, '\0');
    bytes[2] = 2;  // true colour, uncompressed
    bytes[12] = char(size & 0xFF), bytes[13] = char(size >> 8);
    bytes[14] = char(size & 0xFF), bytes[15] = char(size >> 8);
    bytes[16] = 32;
    bytes[17] = 8;  // alpha bits
    for (int i = 0; i < size * size; ++i) bytes += std::string{char(0), char(0), char(red), char(alpha)};
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return bool(out);
}

const char* const floorName = "textures/quendorax/stone";
const char* const bricksName = "textures/quendorax/bricks";

// The floor's picture red and see-through, the bricks under it.
bool withSeeThroughFloor(const std::string& dir) {
    std::filesystem::remove(dir + "/" + floorName + ".jpg");
    if (!writeFlatTga(dir + "/" + floorName + ".tga", 64, 200, 0)) return false;
    return withDefaultLevelEntities(dir, std::string("{\n\"classname\" \"quendorax_stage\"\n\"texture\" \"") +
                                             floorName + "\"\n\"glow\" \"" + bricksName +
                                             "\"\n\"glow_kind\" \"under\"\n}\n");
}

TEST(SceneSecondPictureWindowTest, ASeeThroughPictureShowsTheOneUnderItInItsLight) {
    ASSERT_TRUE(startSceneWorld(withSeeThroughFloor)) << sceneWorldLog();
    resetSceneWorld();
    options.enemyMovement = false;
    setClockSource(secondClock);
    LoadedLevel& loaded = sceneOwner().level;
    ASSERT_EQ(loaded.look.stages.size(), 1u);
    ASSERT_EQ(loaded.look.stages[0].glowKind, GlowKind::under);
    const int32_t floor = levelTextureIndex(loaded.level, floorName), bricks = levelTextureIndex(loaded.level, bricksName);
    ASSERT_GE(floor, 0);
    ASSERT_GE(bricks, 0);
    LevelTextures& levelTextures = sceneOwner().levelGpu.textures;
    StageTextures& stage = levelTextures.stageTextures[0];
    ASSERT_NE(stage.glow, 0u);
    std::vector<uint32_t>& textures = levelTextures.textureIds;

    Picture under, own, red, alone, added, addedAlone;
    ASSERT_TRUE(renderAndGrab(under));
    ScenePartPrograms& parts = sceneOwner().renderer.parts;
    parts.use = false;
    ASSERT_TRUE(renderAndGrab(alone));
    loaded.look.stages[0].glowKind = GlowKind::lit;
    ASSERT_TRUE(renderAndGrab(addedAlone));
    parts.use = true;
    ASSERT_TRUE(renderAndGrab(added));
    loaded.look.stages[0].glowKind = GlowKind::under;
    // The bricks as the floor's own picture, and no second picture.
    const uint32_t floorTexture = textures[size_t(floor)], bricksOnFloor = stage.glow;
    textures[size_t(floor)] = textures[size_t(bricks)];
    stage.glow = 0;
    remakeSceneLevelGpu();
    ASSERT_TRUE(renderAndGrab(own));
    // The floor's own picture alone: red.
    textures[size_t(floor)] = floorTexture;
    remakeSceneLevelGpu();
    ASSERT_TRUE(renderAndGrab(red));
    stage.glow = bricksOnFloor;
    remakeSceneLevelGpu();
    setClockSource(nullptr);
    savePicture(under, sceneScreenshotDirectory() + "/second_picture_under.png");
    savePicture(red, sceneScreenshotDirectory() + "/second_picture_none.png");

    const int w = under.width, h = under.height;
    EXPECT_LE(differingShare(under, own, 1), 0.0005);
    EXPECT_EQ(differingShare(under, alone, 1), 0.0);
    EXPECT_EQ(differingShare(added, addedAlone, 1), 0.0);
    EXPECT_GT(differingShare(added, under, 8, 0, h * 3 / 4, w, h), 0.5);
    EXPECT_GT(differingShare(added, red, 8, 0, h * 3 / 4, w, h), 0.5);
    // The floor fills the lower part of the start view.
    EXPECT_GT(differingShare(under, red, 8, 0, h * 3 / 4, w, h), 0.5);
    EXPECT_EQ(differingShare(under, red, 0, w / 4, h / 8, w * 3 / 4, h / 4), 0.0);
}

}  // namespace
