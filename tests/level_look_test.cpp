// How an installed map asks to be seen: the entity the installer writes is
// read back by the game; anything odd in it keeps the game's own view, and
// the default level (no such entity) keeps its lens and haze exactly.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "assets/level_look.h"
#include "gfx/matrices.h"
#include "tools/lib/map_view.h"

namespace {

struct LookCase {
    const char* name;
    const char* entities;
    float distance;
    const char* sky;
};

class LevelLookTest : public testing::TestWithParam<LookCase> {};

TEST_P(LevelLookTest, ReadsWhatTheInstallerWrote) {
    const LevelLook look = readLevelLook(GetParam().entities);
    EXPECT_EQ(look.viewDistance, GetParam().distance);
    EXPECT_EQ(look.skyBox, GetParam().sky);
    EXPECT_FALSE(look.skyLayer);
}

const char* const worldspawn = "{\n\"classname\" \"worldspawn\"\n\"distance\" \"9000\"\n}\n";

INSTANTIATE_TEST_SUITE_P(
    Entities, LevelLookTest,
    testing::Values(
        LookCase{"none", worldspawn, viewFarPlane, ""},
        LookCase{"farther", "{\"classname\" \"quendorax_view\" \"distance\" \"6128\" \"sky\" \"env/red_sky\"}",
                 6128.0f, "env/red_sky"},
        LookCase{"nearerKeepsTheGames", "{\"classname\" \"quendorax_view\" \"distance\" \"800\"}", viewFarPlane, ""},
        LookCase{"notANumber", "{\"classname\" \"quendorax_view\" \"distance\" \"nan\"}", viewFarPlane, ""},
        LookCase{"endless", "{\"classname\" \"quendorax_view\" \"distance\" \"inf\"}", viewFarPlane, ""},
        LookCase{"tooFar", "{\"classname\" \"quendorax_view\" \"distance\" \"1e9\"}", longestViewDistance, ""},
        LookCase{"skyOutsideTextures", "{\"classname\" \"quendorax_view\" \"sky\" \"../../etc/passwd\"}",
                 viewFarPlane, ""},
        LookCase{"skyFromTheRoot", "{\"classname\" \"quendorax_view\" \"sky\" \"/env/x\"}", viewFarPlane, ""},
        LookCase{"skyWithAWildcard", "{\"classname\" \"quendorax_view\" \"sky\" \"env/*\"}", viewFarPlane, ""},
        LookCase{"layerCutShort", "{\"classname\" \"quendorax_view\" \"sky_layer\" \"0.1 0.2 3\"}", viewFarPlane, ""}),
    [](const testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

TEST(LevelLook, TheGamesOwnViewKeepsItsLensAndHaze) {
    const LevelLook own;
    EXPECT_EQ(projectionOf(own), projectionMatrix);
    EXPECT_EQ(hazeScaleOf(own), 1.0f);
}

TEST(LevelLook, AFartherViewMovesOnlyTheFarPlane) {
    LevelLook far;
    far.viewDistance = 6000.0f;
    const glm::mat4 lens = projectionOf(far);
    EXPECT_EQ(lens[0][0], projectionMatrix[0][0]);
    EXPECT_EQ(lens[1][1], projectionMatrix[1][1]);
    // A point 5000 units ahead lies inside the depth range, and the haze ends
    // at the same fraction of the far plane as on the default level.
    const glm::vec4 clip = lens * glm::vec4(0.0f, 0.0f, -5000.0f, 1.0f);
    EXPECT_LT(clip.z / clip.w, 1.0f);
    EXPECT_FLOAT_EQ(viewHazeEnd / hazeScaleOf(far), viewHazeEnd * 4.0f);
}

TEST(MapView, TheDistanceIsTheWorldsDiagonal) {
    Level level;
    EXPECT_EQ(mapViewDistance(level), 0.0f);
    BspModel world{};
    world.mins[0] = -1000, world.mins[1] = -2000, world.mins[2] = 0;
    world.maxs[0] = 2000, world.maxs[1] = 2000, world.maxs[2] = 0;
    level.models.push_back(world);
    EXPECT_EQ(mapViewDistance(level), 5000.0f);
    level.models[0].maxs[0] = NAN;  // a size that is no number counts nothing
    EXPECT_EQ(mapViewDistance(level), 4000.0f);
    level.models[0].maxs[0] = -900, level.models[0].maxs[1] = -1000;  // a small map keeps the game's own
    EXPECT_EQ(mapViewDistance(level), viewFarPlane);
}

TEST(MapView, TheGameReadsWhatTheInstallerWrites) {
    MapSky box;
    box.box = "env/day";
    const LevelLook look = readLevelLook(std::string(worldspawn) + viewEntityText(7425.0f, box));
    EXPECT_EQ(look.viewDistance, 7425.0f);
    EXPECT_EQ(look.skyBox, "env/day");
    EXPECT_FALSE(look.skyLayer);
    MapSky layer;
    layer.layer = true;
    layer.scroll[0] = 0.02f, layer.scroll[1] = -0.07f, layer.scale[0] = 3.0f, layer.scale[1] = 2.5f;
    const LevelLook layered = readLevelLook(viewEntityText(7425.0f, layer));
    EXPECT_EQ(layered.skyBox, "");
    EXPECT_TRUE(layered.skyLayer);
    EXPECT_FLOAT_EQ(layered.skyScroll[0], 0.02f);
    EXPECT_FLOAT_EQ(layered.skyScroll[1], -0.07f);
    EXPECT_FLOAT_EQ(layered.skyScale[0], 3.0f);
    EXPECT_FLOAT_EQ(layered.skyScale[1], 2.5f);
}

// The stage table: each entity read back; a field of too few numbers or
// none keeps no move, frames beyond mostStageFrames are left out.
TEST(LevelLook, StagesAsTheInstallerWroteThem) {
    const LevelLook look = readLevelLook(
        "{\"classname\" \"quendorax_stage\" \"texture\" \"textures/a/lava\" \"scroll\" \"0.1 -0.2\" "
        "\"rotate\" \"15\" \"turb\" \"0.05 0 0.5\" \"stretch\" \"1 0.2 0 0.5\" \"scale\" \"2\"}\n"
        "{\"classname\" \"quendorax_stage\" \"texture\" \"textures/a/fire\" "
        "\"frames\" \"10 f1 f2 f3 f4 f5 f6 f7 f8 f9\" \"glow\" \"textures/a/glow\" \"glow_scroll\" \"0 1\"}\n"
        "{\"classname\" \"quendorax_stage\" \"scroll\" \"1 1\"}\n"
        "{\"classname\" \"quendorax_stage\" \"texture\" \"textures/a/still\" \"frames\" \"-3 a b\"}\n");
    ASSERT_EQ(look.stages.size(), 3u);  // the one without a texture is left out
    const SurfaceStage& lava = look.stages[0];
    EXPECT_EQ(lava.moves.scroll[1], -0.2f);
    EXPECT_EQ(lava.moves.rotate, 15.0f);
    EXPECT_EQ(lava.moves.turb[2], 0.5f);
    EXPECT_EQ(lava.moves.stretch[1], 0.2f);
    EXPECT_EQ(lava.moves.scale[0], 1.0f);
    const SurfaceStage& fire = look.stages[1];
    EXPECT_EQ(fire.frameRate, 10.0f);
    ASSERT_EQ(fire.frames.size(), mostStageFrames);
    EXPECT_EQ(fire.frames[7], "f8");
    EXPECT_EQ(fire.glow, "textures/a/glow");
    EXPECT_EQ(fire.glowMoves.scroll[1], 1.0f);
    EXPECT_EQ(stageFrameAt(fire, 0.35), 3u);
    EXPECT_EQ(stageFrameAt(fire, 1.05), 2u);
    EXPECT_EQ(look.stages[2].frameRate, 0.0f);
    EXPECT_EQ(stageFrameAt(look.stages[2], 5.0), 0u);
}

// The second picture's kind, reflection and colour scale; an unknown kind
// is a glow in its own light, a scale out of 0..4 or no number is held there.
TEST(LevelLook, TheSecondPictureAsWritten) {
    const LevelLook look = readLevelLook(
        "{\"classname\" \"quendorax_stage\" \"texture\" \"a\" \"glow\" \"e\" \"glow_kind\" \"under\" "
        "\"glow_reflects\" \"1\" \"glow_brightness\" \"0.5\"}\n"
        "{\"classname\" \"quendorax_stage\" \"texture\" \"b\" \"glow\" \"g\" \"glow_kind\" \"lit\" "
        "\"glow_brightness\" \"1e30\"}\n"
        "{\"classname\" \"quendorax_stage\" \"texture\" \"c\" \"glow\" \"g\" \"glow_kind\" \"sideways\" "
        "\"glow_reflects\" \"yes\" \"glow_brightness\" \"-2\"}\n"
        "{\"classname\" \"quendorax_stage\" \"texture\" \"d\" \"glow\" \"g\" \"glow_brightness\" \"nan\"}\n");
    ASSERT_EQ(look.stages.size(), 4u);
    EXPECT_EQ(look.stages[0].glowKind, GlowKind::under);
    EXPECT_TRUE(look.stages[0].glowReflects);
    EXPECT_EQ(look.stages[0].glowBrightness, 0.5f);
    EXPECT_EQ(look.stages[1].glowKind, GlowKind::lit);
    EXPECT_EQ(look.stages[1].glowBrightness, 4.0f);
    EXPECT_EQ(look.stages[2].glowKind, GlowKind::own);
    EXPECT_FALSE(look.stages[2].glowReflects);
    EXPECT_EQ(look.stages[2].glowBrightness, 0.0f);
    EXPECT_EQ(look.stages[3].glowBrightness, 1.0f);
}

// Fog volumes: colour and distance kept within range, the surface made a
// unit normal; one without an effect, a colour or a distance, or a second
// one for the same effect, is left out.
TEST(LevelLook, FogVolumesAsWritten) {
    const LevelLook look = readLevelLook(
        "{\"classname\" \"quendorax_fog\" \"effect\" \"2\" \"color\" \"0.5 2 -1\" \"distance\" \"0.2\" "
        "\"surface\" \"0 0 -2 -256\"}\n"
        "{\"classname\" \"quendorax_fog\" \"effect\" \"2\" \"color\" \"1 1 1\" \"distance\" \"100\"}\n"
        "{\"classname\" \"quendorax_fog\" \"effect\" \"3\" \"color\" \"1 1 1\" \"distance\" \"1e9\" "
        "\"surface\" \"0 0 0 5\"}\n"
        "{\"classname\" \"quendorax_fog\" \"effect\" \"-1\" \"color\" \"1 1 1\" \"distance\" \"100\"}\n"
        "{\"classname\" \"quendorax_fog\" \"effect\" \"1.5\" \"color\" \"1 1 1\" \"distance\" \"100\"}\n"
        "{\"classname\" \"quendorax_fog\" \"effect\" \"4\" \"color\" \"1 1\" \"distance\" \"100\"}\n"
        "{\"classname\" \"quendorax_fog\" \"effect\" \"5\" \"color\" \"1 1 1\"}\n");
    ASSERT_EQ(look.fogs.size(), 2u);
    EXPECT_EQ(look.fogs[0].effect, 2);
    EXPECT_EQ(look.fogs[0].colour, glm::vec3(0.5f, 1.0f, 0.0f));
    EXPECT_EQ(look.fogs[0].distance, 1.0f);
    ASSERT_TRUE(look.fogs[0].hasSurface);
    EXPECT_EQ(look.fogs[0].surface, glm::vec4(0.0f, 0.0f, -1.0f, -128.0f));
    EXPECT_EQ(look.fogs[1].effect, 3);
    EXPECT_EQ(look.fogs[1].distance, longestViewDistance);
    EXPECT_FALSE(look.fogs[1].hasSurface);
}

// The transform of moves at a time: still moves leave coordinates exactly
// as they are, a scroll keeps only the fraction, a turn goes about the middle.
TEST(LevelLook, StageMovesAsATransform) {
    const SurfaceMove still = stageMoveAt(StageMoves{}, 1234.5);
    const float identity[6] = {1, 0, 0, 0, 1, 0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(still.m[k], identity[k]) << k;
    EXPECT_EQ(still.turb[0], 0.0f);

    StageMoves scroll;
    scroll.scroll[0] = 0.5f, scroll.scroll[1] = -0.25f;
    const SurfaceMove scrolled = stageMoveAt(scroll, 10.3);
    EXPECT_NEAR(scrolled.m[2], 0.15f, 1e-5f);
    EXPECT_NEAR(scrolled.m[5], 0.425f, 1e-5f);

    StageMoves turn;
    turn.rotate = 90.0f;
    const SurfaceMove turned = stageMoveAt(turn, 1.0);
    // The middle stays; a quarter turn a second.
    EXPECT_NEAR(turned.m[0] * 0.5f + turned.m[1] * 0.5f + turned.m[2], 0.5f, 1e-5f);
    EXPECT_NEAR(turned.m[3] * 0.5f + turned.m[4] * 0.5f + turned.m[5], 0.5f, 1e-5f);
    EXPECT_NEAR(std::abs(turned.m[1]), 1.0f, 1e-5f);
    EXPECT_NEAR(turned.m[0], 0.0f, 1e-5f);

    StageMoves stretch;
    stretch.stretch[0] = 2.0f;  // twice as large: coordinates halved about the middle
    const SurfaceMove stretched = stageMoveAt(stretch, 0.0);
    EXPECT_FLOAT_EQ(stretched.m[0], 0.5f);
    EXPECT_FLOAT_EQ(stretched.m[2], 0.25f);

    StageMoves turb;
    turb.turb[0] = 0.1f, turb.turb[1] = 0.25f, turb.turb[2] = 1.0f;
    const SurfaceMove wavy = stageMoveAt(turb, 2.0);
    EXPECT_EQ(wavy.turb[0], 0.1f);
    EXPECT_NEAR(wavy.turb[1], 3.14159265f / 2.0f, 1e-5f);
    EXPECT_FALSE(stageStandsStill(turb));
    EXPECT_TRUE(stageStandsStill(StageMoves{}));
}

// The sky: a far box whose six pictures the archives hold, else the sky
// texture's own picture as a layer with its stage's moves, else none; a sky
// texture no drawn face uses does not count.
TEST(MapView, TheSkyTheMapsSkySurfacesAskFor) {
    const std::string archive =
        (std::filesystem::temp_directory_path() / ("sky_" + std::to_string(getpid()) + ".pk3")).string();
    std::vector<ArchiveFile> files;
    for (const std::string& name : skyBoxPictureNames("env/day/day")) files.push_back({name + ".jpg", "jpeg"});
    for (const char* side : {"rt", "bk", "lf", "ft", "up"}) files.push_back({std::string("env/half/half_") + side + ".tga", "tga"});
    files.push_back({"textures/s/clouds.tga", "tga"});
    ASSERT_TRUE(writeArchive(archive, files));
    ArchiveSet set;
    std::string error;
    ASSERT_TRUE(openArchives({archive}, set, error)) << error;

    Level level;
    level.textures = {BspTexture{"textures/s/unused", surfaceSky, 0}, BspTexture{"textures/s/sky", surfaceSky, 0}};
    BspFace face{};
    face.type = 1, face.texture = 1;
    level.faces = {face};
    std::map<std::string, ShaderLook> looks;
    looks["textures/s/unused"].sky = true;
    looks["textures/s/unused"].farBox = "env/day/day";
    ShaderLook& sky = looks["textures/s/sky"];
    sky.sky = true;
    sky.farBox = "env/day/day";
    sky.moves.scroll[0] = 0.25f, sky.moves.scale[1] = 3.0f;
    const std::map<std::string, std::string> pictures = {{"textures/s/sky", "textures/s/clouds.tga"}};

    MapSky chosen = chooseMapSky(level, looks, set, pictures);
    EXPECT_EQ(chosen.box, "env/day/day");
    ASSERT_EQ(chosen.pictures.size(), 6u);
    EXPECT_EQ(chosen.pictures[4].destination, "env/day/day_up.jpg");
    EXPECT_FALSE(chosen.layer);

    sky.farBox = "env/half/half";  // no dn picture: the layer instead
    chosen = chooseMapSky(level, looks, set, pictures);
    EXPECT_EQ(chosen.box, "");
    EXPECT_TRUE(chosen.pictures.empty());
    EXPECT_TRUE(chosen.layer);
    EXPECT_EQ(chosen.layerTexture, "textures/s/sky");
    EXPECT_EQ(chosen.scroll[0], 0.25f);
    EXPECT_EQ(chosen.scale[1], 3.0f);

    chosen = chooseMapSky(level, looks, set, {});
    EXPECT_FALSE(chosen.layer);
    EXPECT_EQ(chosen.box, "");
    closeArchives(set);
    std::filesystem::remove(archive);
}

}  // namespace
