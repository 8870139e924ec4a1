// The scene pass on the shipped level, drawn by the game's own start-up and
// renderScene inside this process on a private X server: what a player sees
// at the start, the figure, culled and drawn enemies, wireframe, lightmaps,
// a bomb's cloud and fireball, and the freeze. Screenshots are kept under
// the build's screenshots/ folder for a person to look at.

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "assets/level.h"
#include "culling/frustum.h"
#include "game/camera.h"
#include "game/game_state.h"
#include "gfx/clock.h"
#include "gfx/matrices.h"
#include "gfx/options.h"
#include "gfx/shader.h"
#include "render/buffers.h"
#include "render/scene.h"
#include "render/scene_programs.h"
#include "render/texture_sampling.h"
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

namespace {

// A point `ahead` units along the player's heading and `right` units to its
// right, at eye height.
glm::vec3 inFrontOfPlayer(float ahead, float right) {
    const float s = sinDegrees(player.heading), c = cosDegrees(player.heading);
    return glm::vec3(player.x + s * ahead + c * right, player.y, player.z - c * ahead + s * right);
}

// Every enemy far out of the level (where killed ones go).
void sendEnemiesAway() {
    for (Enemy& enemy : enemies) {
        enemy.x = 0;
        enemy.z = -100000;
    }
}

// Mean of each channel inside a rectangle.
glm::vec3 meanColour(const Picture& p, int x0, int y0, int x1, int y1) {
    glm::dvec3 sum(0.0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t rgb = pixelAt(p, x, y);
            sum += glm::dvec3(redOf(rgb), greenOf(rgb), blueOf(rgb));
        }
    return glm::vec3(sum / double((x1 - x0) * (y1 - y0)));
}

// The bounding box of the pixels that differ from `base` by more than 40.
struct PixelBox {
    int x0 = 100000, y0 = 100000, x1 = -1, y1 = -1;
    long pixels = 0;
    int width() const { return x1 < x0 ? 0 : x1 - x0 + 1; }
};
PixelBox changedBox(const Picture& base, const Picture& p) {
    PixelBox box;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const uint32_t a = pixelAt(base, x, y), b = pixelAt(p, x, y);
            if (std::abs(redOf(a) - redOf(b)) + std::abs(greenOf(a) - greenOf(b)) + std::abs(blueOf(a) - blueOf(b)) <= 40)
                continue;
            ++box.pixels;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
    return box;
}

}  // namespace

TEST_F(SceneWindowTest, ThePlayerFigureStandsInFrontOfTheCamera) {
    sendEnemiesAway();
    const Picture withFigure = shot("figure");
    // The same frame with the figure's view moved behind the eye.
    figureViewOverride = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 500));
    const Picture without = shot("no_figure");
    const PixelBox figure = changedBox(without, withFigure);
    ASSERT_GT(figure.pixels, 5000);
    // Upright in the middle of the window, standing in its lower half.
    EXPECT_LT(std::abs((figure.x0 + figure.x1) / 2 - 512), 60);
    EXPECT_GT(figure.y1, 450);
    EXPECT_GT(figure.y1 - figure.y0, 2 * figure.width());
}

TEST_F(SceneWindowTest, AnEnemyInViewIsDrawnAndOneBehindTheCameraIsCulled) {
    sendEnemiesAway();
    const Picture empty = shot("no_enemies");
    const glm::vec3 ahead = inFrontOfPlayer(160, 70);
    enemies[0].x = ahead.x;
    enemies[0].z = ahead.z;
    const glm::vec3 behind = inFrontOfPlayer(-150, 0);
    enemies[1].x = behind.x;
    enemies[1].z = behind.z;
    FramePlan plan;
    planFrame(plan, world, sceneModels(), sceneOwner().renderer.frustum, clockNow());
    ASSERT_EQ(plan.enemyCount, 1);
    EXPECT_EQ(plan.enemies[0].enemy, 0);
    const Picture seen = shot("enemy_ahead");
    const PixelBox enemy = changedBox(empty, seen);
    EXPECT_GT(enemy.pixels, 1500);
    EXPECT_GT(enemy.x0, 512);  // to the right of the figure's middle
    // Drawn without culling, the enemy behind changes nothing either: it is
    // out of view; culling only saves the work.
    enemies[0].z = -100000;
    const Picture onlyBehind = shot("enemy_behind");
    // (The radar at the lower right does show it.)
    EXPECT_EQ(differingShare(empty, onlyBehind, 0, 0, 0, 1024, 560), 0.0);
}

TEST_F(SceneWindowTest, WireframeDrawsTheSceneAsLinesAndTheHudStaysFilled) {
    const Picture filled = shot("filled");
    options.wireframe = true;
    const Picture lines = shot("wireframe");
    // Between the lines the clear colour shows through over much of the window.
    const uint32_t haze = (uint32_t(hazeColor.r * 255 + 0.5f) << 16) | (uint32_t(hazeColor.g * 255 + 0.5f) << 8) |
                          uint32_t(hazeColor.b * 255 + 0.5f);
    const auto isHaze = [haze](uint32_t p) {
        return std::abs(redOf(p) - redOf(haze)) <= 2 && std::abs(greenOf(p) - greenOf(haze)) <= 2 &&
               std::abs(blueOf(p) - blueOf(haze)) <= 2;
    };
    EXPECT_GT(pictureShare(lines, isHaze), 0.3);
    EXPECT_LT(pictureShare(filled, isHaze), 0.01);
    // Lines are drawn everywhere, not just the outline of the window.
    EXPECT_GT(1.0 - pictureShare(lines, isHaze), 0.02);
    // The radar label's glyphs are the same solid pixels in both.
    const auto glyph = [](uint32_t p) { return redOf(p) > 170 && std::abs(redOf(p) - blueOf(p)) < 8; };
    long same = 0, inFilled = 0;
    for (int y = 700; y < 768; ++y)
        for (int x = 800; x < 1024; ++x) {
            if (!glyph(pixelAt(filled, x, y))) continue;
            ++inFilled;
            if (glyph(pixelAt(lines, x, y))) ++same;
        }
    ASSERT_GT(inFilled, 30);
    EXPECT_GT(double(same) / double(inFilled), 0.9);
}

TEST_F(SceneWindowTest, TheLightmapSwitchVisiblyChangesTheLevel) {
    sendEnemiesAway();
    const Picture lit = shot("lightmaps_on");
    options.lightmaps = false;
    const Picture unlit = shot("lightmaps_off");
    EXPECT_GT(differingShare(lit, unlit, 12), 0.3);
}

TEST_F(SceneWindowTest, ALaidBombShowsItsGlowingCloudAndThenTheFireball) {
    sendEnemiesAway();
    const Picture none = shot("no_bomb");
    const glm::vec3 at = inFrontOfPlayer(110, -45);
    bombs[0] = Bomb{true, int32_t(at.x), int32_t(at.y - 20), int32_t(at.z), 0.0, false, float(clockNow() - 2.0)};
    const Picture cloud = shot("bomb_fuse");
    bombs[0].laidAt = float(clockNow() - 5.6);
    bombs[0].exploded = true;
    const Picture fireball = shot("bomb_blast");
    const PixelBox fuseBox = changedBox(none, cloud);
    const PixelBox blastBox = changedBox(none, fireball);
    EXPECT_GT(fuseBox.pixels, 300);
    EXPECT_GT(fuseBox.width(), 30);
    EXPECT_GT(blastBox.width(), 2 * fuseBox.width());
    // The cloud glows warm: its changed pixels are redder than blue.
    const glm::vec3 glow = meanColour(cloud, fuseBox.x0, fuseBox.y0, fuseBox.x1 + 1, fuseBox.y1 + 1) -
                           meanColour(none, fuseBox.x0, fuseBox.y0, fuseBox.x1 + 1, fuseBox.y1 + 1);
    EXPECT_GT(glow.r, glow.b + 5);
    // Late in the blast the ball has faded to much less light than at its start.
    bombs[0].laidAt = float(clockNow() - 6.45);
    const Picture late = shot("bomb_blast_end");
    bombs[0].laidAt = float(clockNow() - 5.1);
    const Picture early = shot("bomb_blast_start");
    EXPECT_LT(changedBox(none, late).pixels, changedBox(none, early).pixels);
}

TEST_F(SceneWindowTest, TheFreezeTintsEnemiesAndLevelBlueButNotTheFigure) {
    sendEnemiesAway();
    const glm::vec3 ahead = inFrontOfPlayer(160, 70);
    enemies[0].x = ahead.x;
    enemies[0].z = ahead.z;
    const Picture normal = shot("unfrozen");
    game.freezeActive = true;
    const Picture frozen = shot("frozen");
    // The level: bluer than red overall, and clearly bluer than before.
    const glm::vec3 levelBefore = meanColour(normal, 0, 0, 1024, 200);
    const glm::vec3 levelAfter = meanColour(frozen, 0, 0, 1024, 200);
    EXPECT_GT(levelAfter.b, levelAfter.r + 10);
    EXPECT_GT(levelAfter.b - levelAfter.r, levelBefore.b - levelBefore.r + 10);
    // The figure is the same, pixel for pixel.
    figureViewOverride = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 500));
    const Picture noFigure = shot("frozen_no_figure");
    const PixelBox figure = changedBox(noFigure, frozen);
    ASSERT_GT(figure.pixels, 5000);
    long figurePixels = 0, changed = 0;
    for (int y = figure.y0; y <= figure.y1; ++y)
        for (int x = figure.x0; x <= figure.x1; ++x) {
            const uint32_t f = pixelAt(frozen, x, y), n = pixelAt(noFigure, x, y);
            if (std::abs(redOf(f) - redOf(n)) + std::abs(greenOf(f) - greenOf(n)) + std::abs(blueOf(f) - blueOf(n)) <= 40)
                continue;
            ++figurePixels;
            if (pixelAt(normal, x, y) != f) ++changed;
        }
    EXPECT_LT(double(changed) / double(figurePixels), 0.02);
    // The enemy: take it away to find it, then compare its colours.
    game.freezeActive = false;
    enemies[0].z = -100000;
    figureViewOverride.reset();
    const Picture noEnemy = shot("unfrozen_no_enemy");
    const PixelBox enemy = changedBox(noEnemy, normal);
    ASSERT_GT(enemy.pixels, 1500);
    const glm::vec3 enemyBefore = meanColour(normal, enemy.x0, enemy.y0, enemy.x1 + 1, enemy.y1 + 1);
    const glm::vec3 enemyAfter = meanColour(frozen, enemy.x0, enemy.y0, enemy.x1 + 1, enemy.y1 + 1);
    EXPECT_LT(enemyAfter.r, enemyBefore.r - 5);
    EXPECT_GT(enemyAfter.b - enemyAfter.r, enemyBefore.b - enemyBefore.r + 5);
}

TEST_F(SceneWindowTest, TheLevelFromOneStaticBufferLooksExactlyLikeTheClientArrays) {
    for (const bool wireframe : {false, true}) {
        options.wireframe = wireframe;
        sceneOwner().levelGpu.drawFromBuffer = true;
        const Picture fromBuffer = shot(wireframe ? "level_buffer_wireframe" : "level_buffer");
        sceneOwner().levelGpu.drawFromBuffer = false;
        const Picture fromMemory = shot(wireframe ? "level_client_wireframe" : "level_client");
        EXPECT_EQ(differingShare(fromBuffer, fromMemory, 0), 0.0) << "wireframe " << wireframe;
    }
}

TEST_F(SceneWindowTest, TheSamplingOptionsChangeOnlyTheSurfaceTextures) {
    const Picture trilinear = shot("sampling_default");
    options.bilinearFiltering = false;
    applyTextureSampling(sceneOwner().level.level, sceneOwner().levelGpu.textures);
    const Picture nearest = shot("sampling_nearest");
    EXPECT_GT(differingShare(trilinear, nearest, 8), 0.02);
    GLint minFilter = 0;
    const LevelTextures& textures = sceneOwner().levelGpu.textures;
    glBindTexture(GL_TEXTURE_2D, textures.lightmapIds.empty() ? textures.whiteLightmapId : textures.lightmapIds[0]);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
    options.bilinearFiltering = true;
    applyTextureSampling(sceneOwner().level.level, sceneOwner().levelGpu.textures);
    const Picture back = shot("sampling_back");
    EXPECT_EQ(differingShare(trilinear, back, 0), 0.0);
}

namespace {

// Gives every texture of the level `flags` and builds the level's buffers anew.
void markEveryTexture(int32_t flags) {
    for (BspTexture& texture : sceneOwner().level.level.textures) texture.flags = flags;
    remakeSceneLevelGpu();
}

double meanBrightness(const Picture& p, int x0, int y0, int x1, int y1) {
    const glm::vec3 mean = meanColour(p, x0, y0, x1, y1);
    return (mean.r + mean.g + mean.b) / 3.0;
}

}  // namespace

// The same level drawn as sky, added, multiplied: the texture flags decide
// the pass and the mode, the static buffer and the client arrays agree, and
// without flags the level is exactly as before. The upper left of the start
// view shows walls and ceiling only (no figure, no text).
TEST_F(SceneWindowTest, TextureFlagsDrawTheLevelAsSkyOrSeeThrough) {
    const int x1 = 400, y1 = 250;
    const Picture normal = shot("surfaces_none");
    struct Mode {
        const char* name;
        int32_t flags;
    };
    for (const Mode& mode : {Mode{"sky", surfaceSky}, Mode{"add", surfaceAdd}, Mode{"multiply", surfaceMultiply}}) {
        SCOPED_TRACE(mode.name);
        markEveryTexture(mode.flags);
        sceneOwner().levelGpu.drawFromBuffer = true;
        const Picture picture = shot(std::string("surfaces_") + mode.name);
        sceneOwner().levelGpu.drawFromBuffer = false;
        EXPECT_EQ(differingShare(picture, shot(std::string("surfaces_") + mode.name + "_client"), 0), 0.0);
        sceneOwner().levelGpu.drawFromBuffer = true;
        EXPECT_GT(differingShare(picture, normal, 24, 0, 0, x1, y1), 0.5);
        const double brightness = meanBrightness(picture, 0, 0, x1, y1);
        if (mode.flags == surfaceSky) {
            // A dark night sky, bluer than it is red, with a few stars.
            const glm::vec3 mean = meanColour(picture, 0, 0, x1, y1);
            EXPECT_LT(brightness, 25.0);
            EXPECT_GT(mean.b, mean.r + 3.0f);
            double stars = 0;
            for (int y = 0; y < y1; ++y)
                for (int x = 0; x < x1; ++x) stars += redOf(pixelAt(picture, x, y)) > 90;
            EXPECT_GT(stars, 10.0);
            EXPECT_LT(stars / (x1 * y1), 0.05);
        } else if (mode.flags == surfaceAdd) {
            // Every wall behind the first one shows through and adds to it.
            EXPECT_GT(brightness, meanBrightness(normal, 0, 0, x1, y1) + 10.0);
        } else {
            // Multiplied onto the dark clear colour, the walls vanish into it.
            EXPECT_LT(brightness, 12.0);
        }
    }
    markEveryTexture(0);
    EXPECT_EQ(differingShare(shot("surfaces_none_again"), normal, 0), 0.0);
}

TEST_F(SceneWindowTest, CullingTheLevelsBatchesChangesNoPixelAndLeavesMostOutBehindTheEye) {
    options.enemyMovement = false;
    const Player start = player;
    for (const float turn : {0.0f, 90.0f, 180.0f, 270.0f}) {
        player = start;
        player.heading = start.heading + turn;
        updateFrustum(sceneOwner().renderer.frustum, viewOf(world.player));
        options.frustumCulling = true;
        const Picture culled = shot("culled_" + std::to_string(int(turn)));
        options.frustumCulling = false;
        const Picture everything = shot("unculled_" + std::to_string(int(turn)));
        EXPECT_EQ(differingShare(culled, everything, 0), 0.0) << "turned " << turn;
    }
    // Looking one way, the batches behind the eye are skipped.
    options.frustumCulling = true;
    player = start;
    updateFrustum(sceneOwner().renderer.frustum, viewOf(world.player));
    const Frustum view = frustumOf(projectionMatrix * viewOf(player));
    size_t kept = 0;
    const std::vector<Box>& runBounds = sceneOwner().levelGpu.runBounds;
    for (const Box& box : runBounds) kept += boxMayBeVisible(view, box);
    EXPECT_LT(kept, runBounds.size() * 3 / 4) << "of " << runBounds.size();
    EXPECT_GT(kept, 0u);
    player = start;
    updateFrustum(sceneOwner().renderer.frustum, viewOf(world.player));
}

// The level's faces, the sky, the models and the faces drawn over the scene
// each have a program of their own, built from the scene program's sources;
// they draw what the scene program draws on its own, with the freeze's
// light, an enemy, the item, and sky faces and every kind of see-through
// face among the level's (so the frame switches programs back and forth).
TEST_F(SceneWindowTest, ThePartProgramsDrawWhatTheSceneProgramDrawsAlone) {
    shot("part_programs_built");
    ASSERT_NE(programForPart(sceneOwner().renderer.parts, ScenePart::levelFaces), sceneOwner().renderer.sceneProgram.program);
    ASSERT_NE(programForPart(sceneOwner().renderer.parts, ScenePart::sky), sceneOwner().renderer.sceneProgram.program);
    ASSERT_NE(programForPart(sceneOwner().renderer.parts, ScenePart::models), sceneOwner().renderer.sceneProgram.program);
    ASSERT_NE(programForPart(sceneOwner().renderer.parts, ScenePart::seenThrough),
              sceneOwner().renderer.sceneProgram.program);
    sendEnemiesAway();
    const glm::vec3 ahead = inFrontOfPlayer(160, 70);
    enemies[0].x = ahead.x;
    enemies[0].z = ahead.z;
    // Every other texture sky, and of the rest every other one seen through
    // in one of the ways in turn.
    const int32_t seenThrough[] = {surfaceBlend, surfaceAdd, surfaceMultiply, surfaceBrighten, surfaceLiquid};
    std::vector<BspTexture>& textures = sceneOwner().level.level.textures;
    for (size_t t = 0; t < textures.size(); t += 2) textures[t].flags = surfaceSky;
    for (size_t t = 1; t < textures.size(); t += 4) textures[t].flags = seenThrough[(t / 4) % 5];
    remakeSceneLevelGpu();
    // The frame with the part programs, checked against the whole program's.
    auto partsLikeAlone = [&](const std::string& name) {
        sceneOwner().renderer.parts.use = true;
        const Picture parts = shot("part_programs_" + name);
        sceneOwner().renderer.parts.use = false;
        const Picture alone = shot("scene_program_alone_" + name);
        sceneOwner().renderer.parts.use = true;
        EXPECT_EQ(differingShare(parts, alone, 1), 0.0) << name;
        return parts;
    };
    Picture nightSky;
    for (const bool frozen : {false, true}) {
        game.freezeActive = frozen;
        const Picture parts = partsLikeAlone(frozen ? "frozen" : "normal");
        if (!frozen) nightSky = parts;
    }
    game.freezeActive = false;
    // The sky's program is built for the level's kind of sky: a layer of the
    // sky faces' own picture, then a box (a cube of six plain colours).
    LoadedLevel& level = sceneOwner().level;
    GLuint box = 0;
    glGenTextures(1, &box);
    glBindTexture(GL_TEXTURE_CUBE_MAP, box);
    const uint8_t sides[6][3] = {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {200, 200, 40}, {40, 200, 200}, {200, 40, 200}};
    for (int side = 0; side < 6; ++side)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + side, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, sides[side]);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    for (const int kind : {1, 2}) {
        level.look.skyLayer = kind == 1;
        sceneOwner().levelGpu.textures.skyBoxTexture = kind == 2 ? box : 0;
        const std::string name = kind == 1 ? "sky_layer" : "sky_box";
        const Picture parts = partsLikeAlone(name);
        EXPECT_GT(differingShare(parts, nightSky, 8), 0.01) << name << ": the sky is drawn as it was";
    }
    level.look.skyLayer = false;
    sceneOwner().levelGpu.textures.skyBoxTexture = 0;
    glDeleteTextures(1, &box);
    markEveryTexture(0);
}
