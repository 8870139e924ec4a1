// Fog in a real window: the default level's stone floor put inside a fog
// volume without a surface (so the eye is always inside) comes out toward
// the fog's colour, the far floor more than the near, and nothing else
// changes; the program for faces drawn over the scene draws it as the scene
// program alone does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/level.h"
#include "gfx/clock.h"
#include "gfx/options.h"
#include "render/scene_programs.h"
#include "support/level_records.h"
#include "support/scene_world.h"

namespace {

double fogClock() { return 10.0; }

// The mean of green less red over a row's stretch left of the figure.
double greenExcess(const Picture& picture, int row) {
    double sum = 0.0;
    const int from = picture.width * 3 / 10, to = picture.width * 9 / 20;
    for (int x = from; x < to; ++x) {
        const size_t at = (size_t(row) * size_t(picture.width) + size_t(x)) * 3;
        sum += double(picture.rgb[at + 1]) - double(picture.rgb[at]);
    }
    return sum / (to - from);
}

TEST(SceneFogWindowTest, AFloorInsideAFogFadesIntoItsColourWithDistance) {
    ASSERT_TRUE(startSceneWorld()) << sceneWorldLog();
    resetSceneWorld();
    options.enemyMovement = false;
    setClockSource(fogClock);
    LoadedLevel& loaded = sceneOwner().level;
    const int32_t stone = levelTextureIndex(loaded.level, "textures/quendorax/stone");
    ASSERT_GE(stone, 0);
    Picture clear, fogged, alone;
    ASSERT_TRUE(renderAndGrab(clear));

    for (BspFace& face : loaded.level.faces)
        if (face.texture == stone) face.effect = 0;
    LevelFog fog;
    fog.effect = 0;
    fog.colour = glm::vec3(0.0f, 1.0f, 0.0f);
    fog.distance = 3000.0f;
    loaded.look.fogs = {fog};
    remakeSceneLevelGpu();
    ASSERT_TRUE(renderAndGrab(fogged));
    ScenePartPrograms& parts = sceneOwner().renderer.parts;
    parts.use = false;
    ASSERT_TRUE(renderAndGrab(alone));
    parts.use = true;
    for (BspFace& face : loaded.level.faces)
        if (face.texture == stone) face.effect = -1;
    loaded.look.fogs.clear();
    remakeSceneLevelGpu();
    setClockSource(nullptr);
    savePicture(fogged, sceneScreenshotDirectory() + "/fog_floor.png");

    const int w = clear.width, h = clear.height;
    EXPECT_EQ(differingShare(fogged, alone, 1), 0.0);
    // The floor fills the lower part of the start view; the ceiling and the
    // upper walls are no stone.
    EXPECT_GT(differingShare(fogged, clear, 8, 0, h * 3 / 4, w, h), 0.5);
    EXPECT_EQ(differingShare(fogged, clear, 0, w / 4, h / 8, w * 3 / 4, h / 4), 0.0);
    // Greener than before, and more so where the floor lies farther away.
    const int nearRow = h * 19 / 20, farRow = h * 13 / 20;
    const double nearGain = greenExcess(fogged, nearRow) - greenExcess(clear, nearRow);
    const double farGain = greenExcess(fogged, farRow) - greenExcess(clear, farRow);
    EXPECT_GT(nearGain, 5.0);
    EXPECT_GT(farGain, nearGain + 10.0);
}

}  // namespace
