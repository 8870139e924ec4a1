// The level's per-face arrays, the static level batch and the character
// frame buffer layout, all without a GL context.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "assets/model.h"
#include "render/buffers.h"
#include "render/level_gpu.h"
#include "support/files.h"
#include "support/level_records.h"
#include "support/log_text.h"
#include "support/real_maps.h"

namespace {

// One vertex with every field the conversion reads.
BspVertex fullVertex(float x, float y, float z, float nx, float ny, float nz, int r, int g, int b) {
    BspVertex v{};
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    v.normal[0] = nx;
    v.normal[1] = ny;
    v.normal[2] = nz;
    v.color[0] = r;
    v.color[1] = g;
    v.color[2] = b;
    v.color[3] = 255;
    v.texCoord[0] = 0.25f;
    v.texCoord[1] = 0.75f;
    v.lightmapCoord[0] = 0.125f;
    v.lightmapCoord[1] = 0.5f;
    return v;
}

// A level of `count` one-triangle faces of `type`, each with its own three vertices.
Level triangles(int count, int type) {
    std::vector<BspVertex> vertices;
    std::vector<int32_t> meshVerts;
    std::vector<BspFace> faces;
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k) vertices.push_back(fileVertex(float(i), float(k), 0.0f));
        meshVerts.insert(meshVerts.end(), {0, 2, 1});
        faces.push_back(makeFace(type, 0, 3 * i, 3, 3 * i, 3, -1));
    }
    return levelOf(vertices, meshVerts, faces);
}

// Four faces of one texture, face 2 a whole cell along the file's x from the
// rest; faces 1 and 2 make brush model 1, which moves when `moving`.
Level levelWithADoor(bool moving) {
    Level level = triangles(4, 1);
    for (int k = 0; k < 3; ++k) level.vertices[size_t(6 + k)].position[0] += batchCellSize;
    BspModel world{};
    world.numFaces = 4;
    BspModel door{};
    door.firstFace = 1;
    door.numFaces = 2;
    level.models = {world, door};
    level.numModels = 2;
    level.movingModels = {0, uint8_t(moving ? 1 : 0)};
    return level;
}

LevelBatch batchOf(const Level& level) {
    LevelTextures ids;
    ids.textureIds = {11};
    ids.whiteLightmapId = 99;
    std::vector<FaceArrays> table;
    fillFaceArrays(level, table);
    LevelBatch batch;
    fillLevelBatch(level, ids, table, batch);
    return batch;
}

}  // namespace

TEST(SceneBuffers, AVertexIsTurnedIntoTheYUpFrameWithColoursOver128) {
    Level level = levelOf({fullVertex(10, 20, 30, 0, 0, 1, 255, 128, 0)}, {0, 0, 0}, {makeFace(1, 0, 0, 1, 0, 3)});
    std::vector<FaceArrays> table;
    fillFaceArrays(level, table);
    ASSERT_EQ(table.size(), 1u);
    const FaceArrays& a = table[0];
    EXPECT_EQ(a.positions, (std::vector<float>{10, 30, -20, 1}));
    EXPECT_EQ(a.normals, (std::vector<float>{0, 1, -0.0f, 1}));
    EXPECT_EQ(a.colors, (std::vector<float>{255.0f / 128.0f, 1.0f, 0.0f}));
    EXPECT_EQ(a.texCoords, (std::vector<float>{0.25f, 0.75f}));
    EXPECT_EQ(a.lightmapCoords, (std::vector<float>{0.125f, 0.5f}));
}

TEST(SceneBuffers, PolygonsAndMeshesTakeTheirIndicesFromTheMeshVertexLumpOthersStayEmpty) {
    std::vector<BspVertex> vertices(8, fullVertex(1, 2, 3, 0, 0, 1, 128, 128, 128));
    // Face 0 polygon (offsets 0 1 2, 0 2 3), face 1 patch, face 2 mesh, face 3 billboard.
    Level level = levelOf(vertices, {0, 1, 2, 0, 2, 3, 2, 1, 0},
                          {makeFace(1, 0, 0, 4, 0, 6), makeFace(2, 0, 4, 3, 0, 0), makeFace(3, 0, 4, 3, 6, 3),
                           makeFace(4, 0, 7, 1, 0, 0)});
    std::vector<FaceArrays> table;
    fillFaceArrays(level, table);
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0].indices, (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(table[0].indexCount, 6);
    EXPECT_EQ(table[0].positions.size(), 16u);
    EXPECT_EQ(table[2].indices, (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(table[2].colors.size(), 9u);
    for (int empty : {1, 3}) {
        EXPECT_EQ(table[size_t(empty)].indexCount, 0);
        EXPECT_TRUE(table[size_t(empty)].indices.empty());
        EXPECT_TRUE(table[size_t(empty)].positions.empty());
    }
}

TEST(SceneBuffers, TheTableStartsAtTheWorldModelsFirstFace) {
    Level level = triangles(5, 1);
    level.firstFace = 2;
    level.lastFace = 3;
    std::vector<FaceArrays> table;
    fillFaceArrays(level, table);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].positions[0], 2.0f);  // face 2's first vertex has x = 2
    EXPECT_EQ(table[1].positions[0], 3.0f);
}

TEST(SceneBuffers, ALevelWithMoreThan3000WorldFacesGetsEveryFace) {
    const Level level = triangles(4500, 3);
    std::vector<FaceArrays> table;
    fillFaceArrays(level, table);
    ASSERT_EQ(table.size(), 4500u);
    for (size_t i = 0; i < table.size(); ++i) ASSERT_EQ(table[i].indexCount, 3) << i;
    EXPECT_EQ(table.back().positions[0], 4499.0f);
}

TEST(SceneBuffers, ALevelWithoutWorldFacesGetsAnEmptyTable) {
    Level level = triangles(3, 1);
    level.firstFace = 1;
    level.lastFace = 0;
    std::vector<FaceArrays> table(7);
    fillFaceArrays(level, table);
    EXPECT_TRUE(table.empty());
}

TEST(SceneBuffers, TheBatchesGroupFacesByTexturesInFaceOrderWithTheirBounds) {
    Level level = triangles(5, 1);
    LevelTextures ids;
    ids.textureIds = {11, 12};
    ids.lightmapIds = {21};
    ids.whiteLightmapId = 99;
    level.faces[2].type = 2;  // a patch: not drawn
    const int textures[5] = {0, 0, 0, 1, 0};
    for (int i = 0; i < 5; ++i) level.faces[size_t(i)].texture = textures[i];
    level.faces[1].lightmap = 0;
    std::vector<FaceArrays> table;
    fillFaceArrays(level, table);
    LevelBatch batch;
    fillLevelBatch(level, ids, table, batch);
    // Faces 0 and 4 share both textures and a cell | 1 (own lightmap) | 3
    // (texture 12): three batches, in the order of their first faces.
    ASSERT_EQ(batch.runs.size(), 3u);
    EXPECT_EQ(batch.runs[0].colorTexture, 11u);
    EXPECT_EQ(batch.runs[0].lightmapTexture, 99u);
    EXPECT_EQ(batch.runs[0].indexCount, 6);
    EXPECT_EQ(batch.runs[1].lightmapTexture, 21u);
    EXPECT_EQ(batch.runs[2].colorTexture, 12u);
    EXPECT_EQ(batch.positions.size(), 4u * 3 * 4);
    // Indices follow the batches' faces in order, offset by each face's first vertex in the batch.
    EXPECT_EQ(batch.indices, (std::vector<uint32_t>{0, 2, 1, 3, 5, 4, 6, 8, 7, 9, 11, 10}));
    EXPECT_EQ(batch.runs[1].firstIndex, 6);
    EXPECT_EQ(batch.runs[2].firstIndex, 9);
    // Triangle i has the corners (i, k, 0) in the y-up frame, k = 0, 1, 2.
    const Box& first = batch.runs[0].bounds;
    EXPECT_EQ(first.mins[0], 0.0f);
    EXPECT_EQ(first.maxs[0], 4.0f);
    EXPECT_EQ(first.mins[1], 0.0f);
    EXPECT_EQ(first.maxs[1], 2.0f);
    EXPECT_EQ(first.mins[2], 0.0f);
    EXPECT_EQ(first.maxs[2], 0.0f);
    const LevelBufferLayout layout = levelBufferLayoutOf(batch);
    EXPECT_EQ(layout.normals, 4u * 48);
    EXPECT_EQ(layout.colors, 4u * 96);
    EXPECT_EQ(layout.texCoords, 4u * (96 + 36));
    EXPECT_EQ(layout.total, 4u * (96 + 36 + 24 + 24));
}

// Faces whose textures draw differently never share a run; hidden faces
// are left out; every way of drawing belongs to exactly its pass.
TEST(SceneBuffers, RunsBreakWhereTheWayOfDrawingChangesAndHiddenFacesAreLeftOut) {
    Level level = triangles(4, 1);
    LevelTextures ids;
    ids.textureIds = {11, 11, 11};
    ids.whiteLightmapId = 99;
    level.textures = {BspTexture{"a", 0, 1}, BspTexture{"b", surfaceAdd, 1}, BspTexture{"c", surfaceNoDraw, 1}};
    const int textures[4] = {0, 1, 2, 1};
    for (int i = 0; i < 4; ++i) level.faces[size_t(i)].texture = textures[i];
    std::vector<FaceArrays> table;
    fillFaceArrays(level, table);
    LevelBatch batch;
    fillLevelBatch(level, ids, table, batch);
    // Face 0 opaque | face 1 and 3 added (face 2 hidden, not a break): two runs.
    ASSERT_EQ(batch.runs.size(), 2u);
    EXPECT_EQ(batch.runs[0].draw, SurfaceDraw::opaque);
    EXPECT_EQ(batch.runs[1].draw, SurfaceDraw::add);
    EXPECT_EQ(batch.runs[1].indexCount, 6);
    EXPECT_EQ(batch.positions.size(), 3u * 3 * 4);

    struct Row {
        int32_t flags;
        SurfaceDraw draw;
        LevelPass pass;
    };
    const Row rows[] = {{0, SurfaceDraw::opaque, LevelPass::solid},
                        {surfaceCutOut, SurfaceDraw::cutOut, LevelPass::solid},
                        {surfaceSky | surfaceCutOut, SurfaceDraw::sky, LevelPass::sky},
                        {surfaceBlend, SurfaceDraw::blend, LevelPass::seeThrough},
                        {surfaceAdd | surfaceBlend, SurfaceDraw::add, LevelPass::seeThrough},
                        {surfaceMultiply, SurfaceDraw::multiply, LevelPass::seeThrough},
                        {surfaceBrighten | surfaceAdd, SurfaceDraw::brighten, LevelPass::seeThrough}};
    for (const Row& row : rows) {
        const SurfaceDraw draw = surfaceDrawOf(BspTexture{"t", row.flags, 1});
        EXPECT_EQ(draw, row.draw) << row.flags;
        for (const LevelPass pass : {LevelPass::solid, LevelPass::sky, LevelPass::seeThrough})
            EXPECT_EQ(drawnInPass(draw, pass), pass == row.pass) << row.flags;
    }
    EXPECT_EQ(surfaceDrawOf(BspTexture{"t", surfaceNoDraw | surfaceSky, 1}), SurfaceDraw::hidden);
    for (const LevelPass pass : {LevelPass::solid, LevelPass::sky, LevelPass::seeThrough})
        EXPECT_FALSE(drawnInPass(SurfaceDraw::hidden, pass));
}

// The planned batches come nearest first: the solid and sky passes keep that
// order, the see-through pass draws them farthest first.
TEST(SceneBuffers, OnlyTheSeeThroughPassDrawsTheBatchesFarthestFirst) {
    for (const LevelPass pass : {LevelPass::solid, LevelPass::sky, LevelPass::seeThrough}) {
        std::vector<int32_t> steps;
        for (int32_t k = 0; k < 4; ++k) steps.push_back(plannedBatchAt(pass, k, 4));
        const std::vector<int32_t> want =
            pass == LevelPass::seeThrough ? std::vector<int32_t>{3, 2, 1, 0} : std::vector<int32_t>{0, 1, 2, 3};
        EXPECT_EQ(steps, want);
    }
}

TEST(SceneBuffers, FacesOfTheSameTexturesFarApartGoIntoBatchesOfTheirOwn) {
    Level level = triangles(3, 1);
    LevelTextures ids;
    ids.textureIds = {11};
    ids.whiteLightmapId = 99;
    // Face 1 moved a whole cell along the file's x.
    for (int k = 0; k < 3; ++k) level.vertices[size_t(3 + k)].position[0] += batchCellSize;
    std::vector<FaceArrays> table;
    fillFaceArrays(level, table);
    LevelBatch batch;
    fillLevelBatch(level, ids, table, batch);
    ASSERT_EQ(batch.runs.size(), 2u);
    EXPECT_EQ(batch.runs[0].indexCount, 6);  // faces 0 and 2
    EXPECT_EQ(batch.runs[1].indexCount, 3);  // face 1
    EXPECT_EQ(batch.runs[1].bounds.mins[0], 1.0f + batchCellSize);
    EXPECT_EQ(batch.runs[0].bounds.maxs[0], 2.0f);
}

// A moving model's faces are drawn where its mover is, so they never share
// a batch with the static world; they share one whatever cells they lie in.
TEST(SceneBuffers, TheFacesOfAMovingModelGoIntoBatchesOfTheirOwn) {
    const LevelBatch batch = batchOf(levelWithADoor(true));
    ASSERT_EQ(batch.runs.size(), 2u);
    EXPECT_EQ(batch.runs[0].brushModel, 0);
    EXPECT_EQ(batch.runs[1].brushModel, 1);
    EXPECT_EQ(batch.faces, (std::vector<int32_t>{0, 3, 1, 2}));
    EXPECT_EQ(batch.runs[1].firstFace, 2);
    EXPECT_EQ(batch.runs[1].faceCount, 2);
    EXPECT_EQ(batch.runs[1].indexCount, 6);
    EXPECT_EQ(batch.runs[1].bounds.mins[0], 1.0f);
    EXPECT_EQ(batch.runs[1].bounds.maxs[0], 2.0f + batchCellSize);
    EXPECT_EQ(batch.runs[0].bounds.maxs[0], 3.0f);
}

// Brush models that stay put change nothing: the same batches, arrays and
// indices as a level that names no models at all.
TEST(SceneBuffers, ALevelWithoutMovingModelsIsBatchedAsBefore) {
    Level plain = levelWithADoor(false);
    const LevelBatch still = batchOf(plain);
    plain.models.clear();
    plain.numModels = 0;
    plain.movingModels.clear();
    const LevelBatch before = batchOf(plain);
    ASSERT_EQ(still.runs.size(), 2u);  // faces 0, 1, 3 | face 2, a cell away
    ASSERT_EQ(still.runs.size(), before.runs.size());
    for (size_t r = 0; r < still.runs.size(); ++r) {
        EXPECT_EQ(still.runs[r].brushModel, 0);
        EXPECT_EQ(still.runs[r].firstIndex, before.runs[r].firstIndex);
        EXPECT_EQ(still.runs[r].indexCount, before.runs[r].indexCount);
        EXPECT_EQ(still.runs[r].firstFace, before.runs[r].firstFace);
        EXPECT_EQ(still.runs[r].faceCount, before.runs[r].faceCount);
        EXPECT_EQ(still.runs[r].bounds.mins, before.runs[r].bounds.mins);
        EXPECT_EQ(still.runs[r].bounds.maxs, before.runs[r].bounds.maxs);
    }
    EXPECT_EQ(still.faces, before.faces);
    EXPECT_EQ(still.indices, before.indices);
    EXPECT_EQ(still.positions, before.positions);
}

// Each frame the moving batches take their mover's matrix and are culled
// where it puts them; the static ones keep their bounds, and a mover naming
// a model the level does not move is passed over.
TEST(SceneBuffers, AMovingBatchIsCulledWhereItsMoverIs) {
    LevelGpu gpu;
    gpu.runs.resize(2);
    gpu.runs[1].brushModel = 1;
    gpu.runBounds = {Box{glm::vec3(0.0f), glm::vec3(1.0f)}, Box{glm::vec3(0.0f), glm::vec3(2.0f, 4.0f, 1.0f)}};
    gpu.movingRuns = {1};
    gpu.brushModelCount = 2;
    LevelCulling culling;
    fitLevelCulling(culling, gpu);
    ASSERT_EQ(culling.modelMatrices.size(), 2u);
    placeMovingBatches(culling, gpu, Movers{});
    EXPECT_EQ(culling.modelMatrices[1], glm::mat4(1.0f));
    EXPECT_EQ(culling.runBounds[1].maxs, glm::vec3(2.0f, 4.0f, 1.0f));

    Movers movers;
    movers.movers.resize(3);
    movers.movers[0].model = 1;
    movers.movers[0].place.offset = glm::vec3(0.0f, 64.0f, -8.0f);
    movers.movers[1].model = 9;
    movers.movers[1].place.offset = glm::vec3(1000.0f);
    movers.movers[2].model = -3;
    placeMovingBatches(culling, gpu, movers);
    EXPECT_EQ(culling.modelMatrices[1], moverMatrix(movers.movers[0]));
    EXPECT_EQ(culling.modelMatrices[0], glm::mat4(1.0f));
    EXPECT_EQ(culling.runBounds[1].mins, glm::vec3(0.0f, 64.0f, -8.0f));
    EXPECT_EQ(culling.runBounds[1].maxs, glm::vec3(2.0f, 68.0f, -7.0f));
    EXPECT_EQ(culling.runBounds[0].maxs, glm::vec3(1.0f));
    // Without its mover the model is back at rest.
    placeMovingBatches(culling, gpu, Movers{});
    EXPECT_EQ(culling.modelMatrices[1], glm::mat4(1.0f));
    EXPECT_EQ(culling.runBounds[1].mins, glm::vec3(0.0f));
}

TEST(SceneBuffers, AFrameBufferHoldsPositionsNormalsAndColoursBackToBack) {
    const FrameBufferLayout layout = frameBufferLayout(36, 36, 27);
    EXPECT_EQ(layout.totalBytes, 396u);
    EXPECT_EQ(layout.normalsOffset, 144u);
    EXPECT_EQ(layout.colorsOffset, 288u);
}

namespace {

// Corner c of a welded frame, as the loader's 11 floats.
std::vector<float> weldedCorner(const WeldedFrame& frame, uint32_t v) {
    std::vector<float> corner(frame.positions.begin() + 4 * v, frame.positions.begin() + 4 * v + 4);
    corner.insert(corner.end(), frame.normals.begin() + 4 * v, frame.normals.begin() + 4 * v + 4);
    corner.insert(corner.end(), frame.colors.begin() + 3 * v, frame.colors.begin() + 3 * v + 3);
    return corner;
}

std::vector<float> modelCorner(const Model& model, int32_t c) {
    std::vector<float> corner(model.vertexArray.begin() + 4 * c, model.vertexArray.begin() + 4 * c + 4);
    corner.insert(corner.end(), model.normalArray.begin() + 4 * c, model.normalArray.begin() + 4 * c + 4);
    corner.insert(corner.end(), model.colorArray.begin() + 3 * c, model.colorArray.begin() + 3 * c + 3);
    return corner;
}

// Every corner of the welded frame is the model's corner, in the model's order.
void expectSameCorners(const Model& model, const WeldedFrame& welded) {
    ASSERT_EQ(welded.indices.size(), model.indexArray.size());
    for (size_t i = 0; i < welded.indices.size(); ++i)
        ASSERT_EQ(weldedCorner(welded, welded.indices[i]), modelCorner(model, model.indexArray[i])) << i;
}

}  // namespace

// Two triangles sharing an edge: the shared corners become one vertex each,
// a corner that differs only in its normal or colour stays apart.
TEST(SceneBuffers, WeldingJoinsOnlyCornersThatAgreeInEverything) {
    Model model;
    const float p[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    for (int c = 0; c < 6; ++c) {
        model.vertexArray.insert(model.vertexArray.end(), {p[c][0], p[c][1], p[c][2], 1});
        model.normalArray.insert(model.normalArray.end(), {0, 0, 1, 1});
        model.colorArray.insert(model.colorArray.end(), {0.5f, 0.5f, 0.5f});
        model.indexArray.push_back(c);
    }
    EXPECT_EQ(weldCorners(model).positions.size(), 4u * 4);
    expectSameCorners(model, weldCorners(model));
    model.normalArray[4 * 3 + 2] = -1;  // corner 3 faces the other way
    model.colorArray[3 * 4] = 1;        // corner 4 is redder
    EXPECT_EQ(weldCorners(model).positions.size(), 6u * 4);
    expectSameCorners(model, weldCorners(model));
    // An index past the arrays welds nothing (the frame goes up unwelded).
    model.indexArray.push_back(6);
    EXPECT_TRUE(weldCorners(model).indices.empty());
}

TEST(SceneBuffers, TheCharacterWeldedKeepsEveryCornerWithAFractionOfTheVertices) {
    const std::string dir = std::string(QX_SOURCE_DIR) + "/data/models/";
    const std::string mtl = readFileText(dir + "char1.mtl"), obj = readFileText(dir + "char1.obj");
    Model model;
    captureOutput([&] { parseModel(&mtl, "char1.mtl", &obj, "char1.obj", model); });
    ASSERT_GT(model.indexCount, 3000);
    const WeldedFrame welded = weldCorners(model);
    expectSameCorners(model, welded);
    EXPECT_LT(welded.positions.size() / 4, model.indexArray.size() / 2);
}

TEST(SceneBuffers, EveryWorldFaceOfTheLargestRealMapIsBuilt) {
    if (realMapPaths().empty()) GTEST_SKIP() << "openarena-081-maps is not installed";
    const LargestRealMap largest = largestRealMap();
    const int32_t mostFaces = largest.worldFaces;
    ASSERT_GT(mostFaces, 3000) << largest.path;
    const std::vector<uint8_t> bytes = readFileBytes(largest.path);
    Level level;
    captureOutput([&] { parseLevel(bytes.data(), bytes.size(), largest.path, level); });
    std::vector<FaceArrays> table;
    fillFaceArrays(level, table);
    ASSERT_EQ(table.size(), size_t(mostFaces));
    size_t drawn = 0;
    for (int32_t i = level.firstFace; i <= level.lastFace; ++i) {
        const BspFace& face = level.faces[size_t(i)];
        const FaceArrays& a = table[size_t(i - level.firstFace)];
        if (!isDrawnFace(face)) continue;
        ++drawn;
        ASSERT_EQ(a.indexCount, face.numMeshVerts);
        ASSERT_EQ(a.positions.size(), size_t(face.numVertices) * 4);
        for (int32_t index : a.indices) ASSERT_LT(index, face.numVertices);
    }
    EXPECT_GT(drawn, 3000u);
}
