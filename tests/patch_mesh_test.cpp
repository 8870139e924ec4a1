// Curved surfaces made into meshes: the steps a curve needs, a flat and a
// bent patch, two parts meeting without a crack, damaged grids left alone,
// and the level file written back with every other lump as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assets/level.h"
#include "assets/frame_turn.h"
#include "game/collision.h"
#include "support/files.h"
#include "tests/support/real_maps.h"
#include "support/log_text.h"
#include "tools/lib/bsp_writer.h"
#include "tools/lib/patch_mesh.h"

namespace {

BspVertex controlPoint(float x, float y, float z, float s, float t) {
    BspVertex v{};
    v.position[0] = x;
    v.position[1] = y;
    v.position[2] = z;
    v.texCoord[0] = s;
    v.texCoord[1] = t;
    v.lightmapCoord[0] = s * 0.5f;
    v.lightmapCoord[1] = t * 0.5f;
    v.normal[2] = 1.0f;
    for (int32_t& c : v.color) c = 200;
    return v;
}

// A patch face over `w` x `h` control points from `first`.
BspFace patchFace(int32_t first, int32_t w, int32_t h) {
    BspFace face{};
    face.type = 2;
    face.texture = 0;
    face.effect = -1;
    face.lightmap = 3;
    face.firstVertex = first;
    face.numVertices = w * h;
    face.patchSize[0] = w;
    face.patchSize[1] = h;
    return face;
}

// A w x h grid over 0..64 in x and y, lifted by `bend` at its middle column
// of each 3 x 3 part (a ridge along y).
void addGrid(Level& level, int32_t w, int32_t h, float bend) {
    const int32_t first = int32_t(level.vertices.size());
    for (int32_t row = 0; row < h; ++row)
        for (int32_t column = 0; column < w; ++column)
            level.vertices.push_back(controlPoint(32.0f * float(column), 32.0f * float(row),
                                                  column % 2 == 1 ? bend : 0.0f, float(column), float(row)));
    level.faces.push_back(patchFace(first, w, h));
}

struct CurveCase {
    float stray;  // how far the middle of the curve lies from its chord
    int steps;
};

class CurveStepsTest : public testing::TestWithParam<CurveCase> {};

TEST_P(CurveStepsTest, StayWithinTheTolerance) {
    // Middle control point lifted by 2 x stray: the curve's middle lies stray off the chord.
    const float p0[3] = {0, 0, 0}, p1[3] = {50, 0, 2.0f * GetParam().stray}, p2[3] = {100, 0, 0};
    EXPECT_EQ(curveSteps(p0, p1, p2, 1.0f), GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(Curves, CurveStepsTest,
                         testing::Values(CurveCase{0.0f, 1}, CurveCase{1.0f, 1}, CurveCase{1.5f, 2},
                                         CurveCase{4.0f, 2}, CurveCase{4.5f, 4}, CurveCase{60.0f, 8},
                                         CurveCase{1000.0f, 16}, CurveCase{NAN, 16}));

TEST(PatchMesh, AFlatPatchIsTwoTrianglesWithItsCornersAttributes) {
    Level level;
    addGrid(level, 3, 3, 0.0f);
    const PatchTessellation done = tessellatePatches(level);
    EXPECT_EQ(done.patches, 1);
    EXPECT_EQ(done.triangles, 2);
    const BspFace& face = level.faces[0];
    EXPECT_EQ(face.type, 3);
    EXPECT_EQ(face.lightmap, 3);
    ASSERT_EQ(face.numVertices, 4);
    ASSERT_EQ(face.numMeshVerts, 6);
    const BspVertex& far = level.vertices[size_t(face.firstVertex) + 3];
    EXPECT_FLOAT_EQ(far.position[0], 64.0f);
    EXPECT_FLOAT_EQ(far.position[1], 64.0f);
    EXPECT_FLOAT_EQ(far.texCoord[0], 2.0f);
    EXPECT_FLOAT_EQ(far.lightmapCoord[1], 1.0f);
    EXPECT_EQ(far.color[0], 200);
    for (int k = 0; k < 6; ++k) {
        const int32_t index = level.meshVerts[size_t(face.firstMeshVert) + size_t(k)];
        EXPECT_GE(index, 0);
        EXPECT_LT(index, face.numVertices);
    }
}

// A ridge 40 high in the control points (20 on the surface): every vertex on
// the surface's profile, the middle where the curve peaks, and two parts
// sharing their middle column on the same points.
TEST(PatchMesh, ABentPatchFollowsItsCurveAndItsPartsShareTheirEdge) {
    Level level;
    addGrid(level, 5, 3, 40.0f);
    const PatchTessellation done = tessellatePatches(level);
    ASSERT_EQ(done.patches, 1);
    const BspFace& face = level.faces[0];
    // The curve strays 20 from its chord: 8 steps per part keep it within a unit
    // (4 would leave 1.25); straight along y, one step.
    const int columns = 2 * 8 + 1, rows = 1 + 1;
    ASSERT_EQ(face.numVertices, columns * rows);
    for (int i = 0; i < face.numVertices; ++i) {
        const BspVertex& v = level.vertices[size_t(face.firstVertex + i)];
        // Along x each part is the quadratic 0, 40, 0 over 64 units: z = 80 t (1 - t).
        const float t = std::fmod(v.position[0], 64.0f) / 64.0f;
        EXPECT_NEAR(v.position[2], 80.0f * t * (1.0f - t), 1e-3f) << i;
    }
    const BspVertex& peak = level.vertices[size_t(face.firstVertex) + 4];
    EXPECT_FLOAT_EQ(peak.position[0], 32.0f);
    EXPECT_FLOAT_EQ(peak.position[2], 20.0f);
    // The shared column x = 64 is one column of vertices, reached by both parts' triangles.
    int shared = 0;
    for (int i = 0; i < face.numVertices; ++i) shared += level.vertices[size_t(face.firstVertex + i)].position[0] == 64.0f;
    EXPECT_EQ(shared, rows);
    EXPECT_EQ(done.triangles, (columns - 1) * (rows - 1) * 2);
}

struct DamagedGrid {
    const char* what;
    int32_t w, h, numVertices, firstVertex;
};

class DamagedPatchTest : public testing::TestWithParam<DamagedGrid> {};

TEST_P(DamagedPatchTest, IsLeftAsItIs) {
    Level level;
    addGrid(level, 3, 3, 10.0f);
    BspFace& face = level.faces[0];
    face.patchSize[0] = GetParam().w;
    face.patchSize[1] = GetParam().h;
    face.numVertices = GetParam().numVertices;
    face.firstVertex = GetParam().firstVertex;
    const BspFace before = face;
    const size_t vertices = level.vertices.size();
    const PatchTessellation done = tessellatePatches(level);
    EXPECT_EQ(done.patches, 0);
    EXPECT_EQ(done.refused, 1);
    EXPECT_EQ(level.faces[0].type, 2);
    EXPECT_EQ(level.faces[0].firstVertex, before.firstVertex);
    EXPECT_EQ(level.vertices.size(), vertices);
}

INSTANTIATE_TEST_SUITE_P(Grids, DamagedPatchTest,
                         testing::Values(DamagedGrid{"even", 4, 3, 12, 0}, DamagedGrid{"too_small", 1, 3, 3, 0},
                                         DamagedGrid{"count_mismatch", 3, 3, 8, 0},
                                         DamagedGrid{"past_the_array", 3, 3, 9, 1},
                                         DamagedGrid{"negative_first", 3, 3, 9, -9},
                                         DamagedGrid{"huge", 99999, 99999, 9, 0},
                                         DamagedGrid{"overflowing_product", 65537, 65537, 1, 0}),
                         [](const testing::TestParamInfo<DamagedGrid>& info) { return std::string(info.param.what); });

// Written back: the patch is a mesh in the file, the world draws it, and
// every lump but faces, vertices and mesh vertices keeps its bytes.
TEST(PatchMesh, TheLevelFileHoldsTheMeshAndItsOtherLumpsAsTheyWere) {
    BspFileRecords records;
    records.entities = "{\n\"classname\" \"worldspawn\"\n}\n";
    records.textures.push_back(BspTexture{"textures/a/b", 0, 1});
    Level source;
    addGrid(source, 5, 5, 16.0f);
    records.vertices = source.vertices;
    records.faces = source.faces;
    BspModel world{};
    world.numFaces = 1;
    records.models.push_back(world);
    records.lightmaps.assign(49152, 9);
    const std::vector<uint8_t> bytes = writeBsp(records);
    const std::string file(bytes.begin(), bytes.end());
    Level level;
    captureOutput([&] { parseLevel(bytes.data(), bytes.size(), "patch.bsp", level); });
    ASSERT_FALSE(level.failed);
    ASSERT_EQ(tessellatePatches(level).patches, 1);
    const std::string written = withLevelLumps(file, level, {lumpVertices, lumpMeshVerts, lumpFaces});

    Level reread;
    const std::string log = captureOutput(
        [&] { parseLevel(reinterpret_cast<const uint8_t*>(written.data()), written.size(), "written.bsp", reread); });
    ASSERT_FALSE(reread.failed) << log;
    EXPECT_NE(log.find("\tType 1: 0, Type 2: 0\n\tType 3: 1, Type 4: 0\n"), std::string::npos) << log;
    EXPECT_EQ(reread.vertices.size(), level.vertices.size());
    EXPECT_EQ(reread.meshVerts, level.meshVerts);
    for (int lump = 0; lump < bspLumpCount; ++lump) {
        if (lump == lumpFaces || lump == lumpVertices || lump == lumpMeshVerts) continue;
        EXPECT_EQ(reread.lumpOffsets[lump], level.lumpOffsets[lump]) << lump;
        EXPECT_TRUE(written.compare(size_t(level.lumpOffsets[lump]), size_t(level.lumpLengths[lump]), file,
                                    size_t(level.lumpOffsets[lump]), size_t(level.lumpLengths[lump])) == 0)
            << lump;
    }
}


// A real map's curves, made into meshes as the installer does: no curved
// surface is left, and a point on each former curve is solid to a box there,
// where before most of them let it through.
TEST(PatchMesh, ARealMapsCurvesBecomeSolidMeshes) {
    std::string path;
    for (const std::string& candidate : realMapPaths())
        if (candidate.size() >= 11 && candidate.compare(candidate.size() - 11, 11, "/oa_dm3.bsp") == 0) path = candidate;
    if (path.empty()) GTEST_SKIP() << "openarena-081-maps is not installed";
    const std::string file = readFileText(path);
    Level level;
    captureOutput([&] { parseLevel(reinterpret_cast<const uint8_t*>(file.data()), file.size(), path, level); });
    ASSERT_FALSE(level.failed);
    std::vector<size_t> curves;
    // The world's curves whose surfaces are solid; those of moving parts and
    // of non-solid surfaces never stop anyone.
    for (size_t f = size_t(level.firstFace); f <= size_t(level.lastFace) && f < level.faces.size(); ++f) {
        const BspFace& face = level.faces[f];
        if (face.type == faceTypePatch && size_t(face.texture) < level.textures.size() &&
            textureIsSolid(level.textures[size_t(face.texture)]))
            curves.push_back(f);
    }
    ASSERT_GT(curves.size(), 100u);
    const CollisionWorld before = makeCollisionWorld(level);
    ASSERT_GE(tessellatePatches(level).patches, int(curves.size()));
    const std::string written = withLevelLumps(file, level, {lumpVertices, lumpMeshVerts, lumpFaces});
    Level installed;
    const std::string log = captureOutput(
        [&] { parseLevel(reinterpret_cast<const uint8_t*>(written.data()), written.size(), path, installed); });
    ASSERT_FALSE(installed.failed);
    EXPECT_NE(log.find(", Type 2: 0\n"), std::string::npos) << log;
    const CollisionWorld after = makeCollisionWorld(installed);
    int solidBefore = 0, solidAfter = 0;
    for (const size_t f : curves) {
        const BspFace& face = installed.faces[f];
        ASSERT_EQ(face.type, 3);
        ASSERT_GE(face.numMeshVerts, 3);
        // The middle of the mesh's middle triangle, away from the walls a
        // curve often leans on, in the game's frame (y up).
        const int32_t first = face.firstMeshVert + (face.numMeshVerts / 3 / 2) * 3;
        glm::vec3 middle(0.0f);
        for (int k = 0; k < 3; ++k) {
            const float* p = installed.vertices[size_t(face.firstVertex + installed.meshVerts[size_t(first + k)])].position;
            middle += gamePointOf(p) / 3.0f;
        }
        const glm::vec3 half(1.0f);
        solidBefore += boxHitsWorld(before, middle, half);
        solidAfter += boxHitsWorld(after, middle, half);
    }
    EXPECT_EQ(solidAfter, int(curves.size()));
    EXPECT_LT(solidBefore, int(curves.size()) * 3 / 4) << "before, many curves let the box through";
}

}  // namespace
