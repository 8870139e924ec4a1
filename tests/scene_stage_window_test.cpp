// A moving picture in a real window: the default level with a stage table
// that scrolls its floor pictures (tiles and stone). Two frames at different clock times differ
// where the floor is and nowhere above it; two frames at the same time are
// the same picture to the pixel.

#include <gtest/gtest.h>

#include <string>

#include "assets/level.h"
#include "game/camera.h"
#include "gfx/clock.h"
#include "gfx/options.h"
#include "support/scene_world.h"

namespace {

double stageClockSeconds = 10.0;
double stageClock() { return stageClockSeconds; }

// The default level with its floors scrolling half a picture a second.
bool withScrollingFloor(const std::string& dir) {
    std::string stage;
    for (const char* floor : {"floor_tiles", "stone"})
        stage += std::string("{\n\"classname\" \"quendorax_stage\"\n\"texture\" \"textures/quendorax/") + floor +
                 "\"\n\"scroll\" \"0.5 0.25\"\n}\n";
    return withDefaultLevelEntities(dir, stage);
}

TEST(SceneStageWindowTest, AMovingFloorMovesAndNothingElseDoes) {
    ASSERT_TRUE(startSceneWorld(withScrollingFloor)) << sceneWorldLog();
    resetSceneWorld();
    ASSERT_EQ(sceneOwner().level.look.stages.size(), 2u);
    options.enemyMovement = false;
    setClockSource(stageClock);
    Picture first, later, again;
    stageClockSeconds = 10.0;
    ASSERT_TRUE(renderAndGrab(first));
    stageClockSeconds = 10.3;
    ASSERT_TRUE(renderAndGrab(later));
    stageClockSeconds = 10.0;
    ASSERT_TRUE(renderAndGrab(again));
    setClockSource(nullptr);
    savePicture(first, sceneScreenshotDirectory() + "/stage_floor_first.png");
    savePicture(later, sceneScreenshotDirectory() + "/stage_floor_later.png");

    EXPECT_EQ(differingShare(first, again, 0), 0.0);
    const int w = first.width, h = first.height;
    // The floor fills the lower part of the start view; the ceiling and the
    // upper walls stand still (the messages' corner, which fades with the
    // clock, and the rows near the moving stone, which the depth of field
    // blurs into, left out).
    EXPECT_GT(differingShare(first, later, 2, 0, h * 3 / 4, w, h), 0.2);
    EXPECT_EQ(differingShare(first, later, 0, w / 4, h / 8, w * 3 / 4, h / 4), 0.0);
}

}  // namespace
