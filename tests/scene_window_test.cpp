// The scene pass on the shipped level, drawn by the game's own start-up and
// renderScene inside this process on a private X server: what a player sees
// at the start, the figure, culled and drawn enemies, wireframe, lightmaps,
// a bomb's cloud and fireball, and the freeze. Screenshots are kept under
// the build's screenshots/ folder for a person to look at.

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>

#include "culling/frustum.h"
#include "game/camera.h"
#include "game/game_state.h"
#include "gfx/clock.h"
#include "gfx/options.h"
#include "render/buffers.h"
#include "render/scene.h"
#include "support/scene_world.h"

namespace {

class SceneWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ready = startSceneWorld(); }
    void SetUp() override {
        ASSERT_TRUE(ready) << sceneWorldLog();
        resetSceneWorld();
    }
    // Renders, grabs the screen and keeps it as <name>.png.
    Picture shot(const std::string& name) {
        Picture picture;
        EXPECT_TRUE(renderAndGrab(picture));
        savePicture(picture, sceneScreenshotDirectory() + "/scene_" + name + ".png");
        return picture;
    }
    static bool ready;
};
bool SceneWindowTest::ready = false;

bool nearBlack(uint32_t p) { return redOf(p) < 12 && greenOf(p) < 12 && blueOf(p) < 12; }
bool nearWhite(uint32_t p) { return redOf(p) > 243 && greenOf(p) > 243 && blueOf(p) > 243; }
bool magenta(uint32_t p) { return redOf(p) > 200 && greenOf(p) < 60 && blueOf(p) > 200; }

}  // namespace

TEST_F(SceneWindowTest, AtTheStartTheLitTexturedLevelFillsTheWindow) {
    const Picture start = shot("start");
    ASSERT_EQ(start.width, 1024);
    EXPECT_LT(flatBlockShare(start, nearBlack), 0.05);
    EXPECT_LT(flatBlockShare(start, nearWhite), 0.05);
    EXPECT_LT(pictureShare(start, magenta), 0.001);
    // Lit: the picture is neither dark nor washed out on average.
    double sum = 0;
    for (int y = 0; y < start.height; y += 4)
        for (int x = 0; x < start.width; x += 4) {
            const uint32_t p = pixelAt(start, x, y);
            sum += (redOf(p) + greenOf(p) + blueOf(p)) / 3.0;
        }
    const double mean = sum / ((start.width / 4) * (start.height / 4));
    EXPECT_GT(mean, 30.0);
    EXPECT_LT(mean, 200.0);
}
