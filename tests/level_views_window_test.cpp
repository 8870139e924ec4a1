// The shipped level seen from the start and from inside each of its five
// rooms, as a player standing there sees it: no view may show a hole of
// flat black or of bare haze, and each is lit. The pictures are kept under the
// build's screenshots/ folder (level_view_*.png) for a person to look at.

#include <gtest/gtest.h>

#include <string>

#include "culling/frustum.h"
#include "game/camera.h"
#include "game/game_state.h"
#include "support/scene_world.h"

namespace {

// Where a player stands (game frame, eye height from the level's start) and looks.
struct View {
    const char* name;
    float x;
    float z;
    float heading;
};

// The rooms lie in the file's plane at A (0..424, 336..1224), M (456..864),
// B (896..1320) in the south, C (0..1320, 1256..1760) and D (0..1320,
// 1792..2464); the game's z is the file's -y, heading 0 looks north.
const View views[] = {
    {"start", 0.0f, 0.0f, 90.0f},         // the start itself; x and z replaced below
    {"room_a_north", 212.0f, -400.0f, 0.0f},
    {"room_m_north", 660.0f, -420.0f, 0.0f},
    {"room_b_north", 1108.0f, -400.0f, 0.0f},
    {"hall_c_west", 1260.0f, -1500.0f, 270.0f},
    {"hall_d_north", 660.0f, -1850.0f, 0.0f},
    {"hall_d_south", 400.0f, -2400.0f, 180.0f},
};

bool nearBlack(uint32_t p) { return redOf(p) < 12 && greenOf(p) < 12 && blueOf(p) < 12; }

// The haze colour the scene fades into before the far plane.
bool bareHaze(uint32_t p) { return redOf(p) < 24 && greenOf(p) < 26 && blueOf(p) < 30; }

// Mean brightness of every fourth pixel in both directions.
double meanBrightness(const Picture& picture) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < picture.height; y += 4)
        for (int x = 0; x < picture.width; x += 4) {
            const uint32_t p = pixelAt(picture, x, y);
            sum += (redOf(p) + greenOf(p) + blueOf(p)) / 3.0;
            ++count;
        }
    return sum / count;
}

}  // namespace

TEST(LevelViewsWindowTest, EveryRoomIsClosedAndLitWhereThePlayerLooks) {
    ASSERT_TRUE(startSceneWorld()) << sceneWorldLog();
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        resetSceneWorld();
        // The enemies stay out of the picture: the level is judged. The item
        // shows the colour its first tick gives it in the game.
        for (Enemy& enemy : enemies) enemy.z = -100000.0f;
        game.itemColour = glm::vec4(0.005f, 0.995f, 0.0f, 1.0f);
        if (std::string(view.name) != "start") {
            player.x = view.x;
            player.z = view.z;
        }
        player.heading = view.heading;
        player.pitch = 0.0f;
        updateFrustum(sceneOwner().renderer.frustum, viewOf(world.player));
        Picture picture;
        ASSERT_TRUE(renderAndGrab(picture));
        savePicture(picture, sceneScreenshotDirectory() + "/level_view_" + view.name + ".png");
        EXPECT_LT(flatBlockShare(picture, nearBlack), 0.03);
        EXPECT_LT(flatBlockShare(picture, bareHaze), 0.03);
        EXPECT_GT(meanBrightness(picture), 40.0);
    }
}
