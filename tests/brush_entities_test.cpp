// Brush entities put in place after the load: a door, a lift and a trigger
// beside the world, their faces following the world's. The door and the
// lift join the drawn and solid faces (the lift lowered to rest), the
// trigger's faces are left out, and a level whose brush models do not
// follow the world's, or a broken face, changes nothing it cannot trust.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/brush_entities.h"
#include "game/collision.h"
#include "game/movers.h"
#include "support/level_records.h"

namespace {

// A flat square quad of the file's frame at height z, as one polygon face.
void addQuad(Level& level, float x0, float y0, float x1, float y1, float z) {
    const int32_t first = int32_t(level.vertices.size()), firstMesh = int32_t(level.meshVerts.size());
    for (auto [x, y] : {std::pair(x0, y0), std::pair(x1, y0), std::pair(x1, y1), std::pair(x0, y1)}) {
        BspVertex vertex{};
        vertex.position[0] = x;
        vertex.position[1] = y;
        vertex.position[2] = z;
        level.vertices.push_back(vertex);
    }
    for (int32_t k : {0, 1, 2, 0, 2, 3}) level.meshVerts.push_back(k);
    level.faces.push_back(makeFace(1, 0, first, 4, firstMesh, 6));
}

BspModel modelOf(int32_t firstFace, int32_t numFaces, float bottom, float top) {
    BspModel model{};
    model.firstFace = firstFace;
    model.numFaces = numFaces;
    model.mins[2] = bottom;
    model.maxs[2] = top;
    return model;
}

// The world's floor (face 0), a door (face 1, model 1), a trigger (face 2,
// model 2) and a lift 72 high (face 3, model 3, its top at 64).
Level levelWithBrushModels() {
    Level level = levelOf({}, {}, {});
    level.textures.push_back(BspTexture{"textures/floor", 0, contentsSolid});
    level.numTextures = 1;
    addQuad(level, -500, -500, 500, 500, 0);
    addQuad(level, 100, -10, 200, 10, 90);
    addQuad(level, 300, -10, 400, 10, 20);
    addQuad(level, -200, -50, -100, 50, 64);
    level.models = {modelOf(0, 1, -16, 0), modelOf(1, 1, 0, 96), modelOf(2, 1, 0, 40), modelOf(3, 1, -8, 64)};
    level.numModels = 4;
    level.numFaces = int32_t(level.faces.size());
    level.numVertices = int32_t(level.vertices.size());
    level.numMeshVerts = int32_t(level.meshVerts.size());
    level.lastFace = 0;
    level.entities = "{\n\"classname\" \"worldspawn\"\n}\n"
                     "{\n\"classname\" \"func_door\"\n\"model\" \"*1\"\n}\n"
                     "{\n\"classname\" \"trigger_multiple\"\n\"model\" \"*2\"\n}\n"
                     "{\n\"classname\" \"func_plat\"\n\"model\" \"*3\"\n}\n";
    return level;
}

}  // namespace

TEST(BrushEntities, DoorsAndLiftsJoinTheWorldAndTriggersStayOut) {
    Level level = levelWithBrushModels();
    // Counting alone (the installer's line) counts the same and changes nothing.
    const BrushEntityCount counted = countBrushEntities(level);
    EXPECT_EQ(level.lastFace, 0);
    EXPECT_TRUE(isDrawnFace(level.faces[2]));
    const BrushEntityCount count = placeBrushEntities(level);
    EXPECT_EQ(counted.drawn, count.drawn);
    EXPECT_EQ(counted.lowered, count.lowered);
    EXPECT_EQ(counted.left, count.left);
    EXPECT_EQ(count.drawn, 2);
    EXPECT_EQ(count.lowered, 1);
    EXPECT_EQ(count.left, 1);
    EXPECT_EQ(level.lastFace, 3);
    EXPECT_TRUE(isDrawnFace(level.faces[1]));
    EXPECT_FALSE(isDrawnFace(level.faces[2]));
    // The lift rests lowered by its height less the lip of 8: 72 - 8 = 64, its top at 0.
    for (int32_t v = 12; v < 16; ++v) EXPECT_FLOAT_EQ(level.vertices[size_t(v)].position[2], 0.0f);
    // The door and the lift move: they are solid where their movers stand,
    // not in the static world; the trigger is solid nowhere.
    EXPECT_EQ(level.movingModels, (std::vector<uint8_t>{0, 1, 0, 1}));
    const CollisionWorld world = makeCollisionWorld(level);
    const Movers movers = makeMovers(level);
    ASSERT_EQ(movers.movers.size(), 2u);
    EXPECT_FALSE(boxHitsWorld(world, gamePointOf(glm::vec3(150, 0, 90)), glm::vec3(4.0f)));
    EXPECT_TRUE(boxHitsMovers(movers, gamePointOf(glm::vec3(150, 0, 90)), glm::vec3(4.0f)));
    // The lift where it rests, level with the floor.
    EXPECT_TRUE(boxHitsMovers(movers, gamePointOf(glm::vec3(-150, 0, 0)), glm::vec3(4.0f)));
    EXPECT_FALSE(boxHitsMovers(movers, gamePointOf(glm::vec3(-150, 0, 64)), glm::vec3(4.0f)));
    EXPECT_FALSE(boxHitsWorld(world, gamePointOf(glm::vec3(350, 0, 20)), glm::vec3(4.0f)));
    EXPECT_FALSE(boxHitsMovers(movers, gamePointOf(glm::vec3(350, 0, 20)), glm::vec3(4.0f)));
}

TEST(BrushEntities, ALiftsHeightKeySetsItsDrop) {
    Level level = levelWithBrushModels();
    level.entities.replace(level.entities.find("\"model\" \"*3\""), 12, "\"model\" \"*3\"\n\"height\" \"40\"");
    placeBrushEntities(level);
    EXPECT_FLOAT_EQ(level.vertices[12].position[2], 24.0f);
}

struct UntrustedCase {
    const char* name;
    void (*spoil)(Level&);
    int lastFace;      // after the step
    bool doorInRange;  // the door's face is drawn and inside the range
};

class UntrustedBrushModels : public ::testing::TestWithParam<UntrustedCase> {};

TEST_P(UntrustedBrushModels, ChangeOnlyWhatTheyCanBeTrustedWith) {
    Level level = levelWithBrushModels();
    GetParam().spoil(level);
    placeBrushEntities(level);
    EXPECT_EQ(level.lastFace, GetParam().lastFace);
    EXPECT_EQ(level.lastFace >= 1 && isDrawnFace(level.faces[1]), GetParam().doorInRange);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, UntrustedBrushModels,
    ::testing::Values(
        UntrustedCase{"Whole", [](Level&) {}, 3, true},
        UntrustedCase{"ModelsNotFollowingTheWorld", [](Level& l) { l.models[2].firstFace = 3; }, 0, false},
        UntrustedCase{"ModelsBeyondTheFaces", [](Level& l) { l.models[3].numFaces = 5; }, 0, false},
        UntrustedCase{"DoorWithATextureOutOfRange", [](Level& l) { l.faces[1].texture = 7; }, 3, false},
        UntrustedCase{"DoorWithVerticesOutOfRange", [](Level& l) { l.faces[1].firstVertex = 1000; }, 3, false},
        UntrustedCase{"DoorWithAMeshVertexOutsideItsVertices", [](Level& l) { l.meshVerts[6] = 9; }, 3, false},
        UntrustedCase{"ModelNameNotANumber",
                      [](Level& l) { l.entities.replace(l.entities.find("*1"), 2, "*x"); }, 3, false}),
    [](const ::testing::TestParamInfo<UntrustedCase>& info) { return std::string(info.param.name); });
