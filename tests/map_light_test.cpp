// An installed map's light: doubled colours keep their hue, stored at half
// for the game's shading to double back, and each kind of face (lightmapped,
// vertex-lit, full-bright) gets its vertex colours and lightmap as the map's
// own engine would show them, each vertex once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/level.h"
#include "tools/lib/map_light.h"

namespace {

// Both keep the hue; doubled at half is what the shading doubles back.
struct ColourCase {
    const char* name;
    void (*change)(uint8_t rgb[3]);
    uint8_t in[3];
    uint8_t out[3];
};

class ColourTest : public testing::TestWithParam<ColourCase> {};

TEST_P(ColourTest, KeepsTheHue) {
    uint8_t rgb[3] = {GetParam().in[0], GetParam().in[1], GetParam().in[2]};
    GetParam().change(rgb);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(rgb[k], GetParam().out[k]) << k;
}

INSTANTIATE_TEST_SUITE_P(
    Colours, ColourTest,
    testing::Values(ColourCase{"doubledBlack", doubleColour, {0, 0, 0}, {0, 0, 0}},
                    ColourCase{"doubledDark", doubleColour, {10, 60, 127}, {20, 120, 254}},
                    ColourCase{"doubledFull", doubleColour, {255, 128, 0}, {255, 128, 0}},
                    ColourCase{"doubledBright", doubleColour, {200, 100, 50}, {255, 127, 63}},
                    ColourCase{"atHalfBlack", doubleColourAtHalf, {0, 0, 0}, {0, 0, 0}},
                    ColourCase{"atHalfDark", doubleColourAtHalf, {10, 60, 127}, {10, 60, 127}},
                    ColourCase{"atHalfFull", doubleColourAtHalf, {255, 128, 0}, {128, 64, 0}},
                    ColourCase{"atHalfBright", doubleColourAtHalf, {200, 100, 50}, {128, 64, 32}}),
    [](const testing::TestParamInfo<ColourCase>& info) { return std::string(info.param.name); });

BspVertex colouredVertex(int32_t r, int32_t g, int32_t b) {
    BspVertex v{};
    v.color[0] = r;
    v.color[1] = g;
    v.color[2] = b;
    v.color[3] = 77;
    return v;
}

TEST(MapLight, EachKindOfFaceGetsItsEnginesLight) {
    Level level;
    level.numLightmaps = 1;
    level.lightmapBytes.assign(bspLightmapBytes, 100);
    // One texel too bright to double whole.
    level.lightmapBytes[3] = 200, level.lightmapBytes[4] = 100, level.lightmapBytes[5] = 50;
    for (int i = 0; i < 7; ++i) level.vertices.push_back(colouredVertex(40, 80, 120));
    level.vertices[4] = colouredVertex(250, 50, 0);
    BspFace lit{}, vertexLit{}, bright{}, patch{};
    lit.type = 1, lit.texture = 0, lit.lightmap = 0, lit.firstVertex = 0, lit.numVertices = 3;
    vertexLit.type = 3, vertexLit.texture = 0, vertexLit.lightmap = -1, vertexLit.firstVertex = 3, vertexLit.numVertices = 2;
    bright.type = 1, bright.texture = 1, bright.lightmap = 0, bright.firstVertex = 5, bright.numVertices = 2;
    patch.type = 2, patch.texture = 0, patch.lightmap = 0, patch.firstVertex = 0, patch.numVertices = 7;
    level.faces = {lit, vertexLit, bright, patch};

    const Relighting done = relightLevel(level, {false, true});
    EXPECT_EQ(done.lightmapped, 1);
    EXPECT_EQ(done.vertexLit, 1);
    EXPECT_EQ(done.fullBright, 1);
    // Doubled at half: the shading doubles them back.
    EXPECT_EQ(level.lightmapBytes[0], 100);
    EXPECT_EQ(level.lightmapBytes[bspLightmapBytes - 1], 100);
    EXPECT_EQ(level.lightmapBytes[3], 128);
    EXPECT_EQ(level.lightmapBytes[4], 64);
    EXPECT_EQ(level.lightmapBytes[5], 32);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(level.vertices[size_t(i)].color[0], 255) << i;
    EXPECT_EQ(level.vertices[3].color[0], 40);
    EXPECT_EQ(level.vertices[3].color[2], 120);
    EXPECT_EQ(level.vertices[4].color[0], 128);
    EXPECT_EQ(level.vertices[4].color[1], 26);
    EXPECT_EQ(level.vertices[4].color[2], 0);
    for (int i = 5; i < 7; ++i) EXPECT_EQ(level.vertices[size_t(i)].color[1], 128) << i;
    EXPECT_EQ(level.faces[2].lightmap, -1);
    EXPECT_EQ(level.faces[0].lightmap, 0);
    for (const BspVertex& v : level.vertices) EXPECT_EQ(v.color[3], 77);
    // A patch the game does not draw is left to the curves; its face keeps its lightmap.
    EXPECT_EQ(level.faces[3].lightmap, 0);
}

}  // namespace
