// Edge rules of the collision tests: reach, touching boxes, degenerate
// triangles, the player's look-ahead box and which faces give triangles.
// Every level case is asked of the reference walk and of the fast query.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include <vector>

#include "assets/level.h"
#include "game/collision.h"
#include "game/world.h"
#include "game/game_state.h"
#include "support/level_records.h"

namespace {

// Both queries must agree; returns their answer.
bool hits(const Level& level, glm::vec3 centre, glm::vec3 half) {
    // The reference walk reads the level itself, while the fast query gets a collision world built
    // anew on each call. A test may therefore change its level between two calls and both queries
    // see the change. A disagreement fails the test but does not stop it, and the reference's
    // answer is the one returned.
    const bool reference = boxHitsLevelReference(level, centre, half);
    EXPECT_EQ(reference, boxHitsWorld(makeCollisionWorld(level), centre, half));
    return reference;
}

// Reads exactly the first three corners, so a case must list at least three. It asks the triangle
// test directly, with no level or collision world in between.
bool overlaps(const std::vector<glm::vec3>& corners, glm::vec3 centre, glm::vec3 half) {
    const float triangle[3][3] = {{corners[0].x, corners[0].y, corners[0].z},
                                  {corners[1].x, corners[1].y, corners[1].z},
                                  {corners[2].x, corners[2].y, corners[2].z}};
    return triangleBoxOverlap(triangle, centre, half);
}

// `level` as the collision world, the records at their start and the player
// given a box 20 wide with the given half height.
void standPlayerIn(World& world, const Level& level, float halfHeight) {
    buildCollisionWorld(world, level);
    // This puts the records at their start, so a test that needs its own player position sets it
    // after standPlayerIn.
    resetGameRecords(world);
    world.rules.playerBox = ModelBox{};
    // Half sizes: 10 to each side. Index 1 is the height, from which the flat look-ahead box is
    // derived.
    world.rules.playerBox.half[0] = 10.0f;
    world.rules.playerBox.half[1] = halfHeight;
    world.rules.playerBox.half[2] = 10.0f;
}

}  // namespace

TEST(WithinRange, ReachIsHundredInclusive) {
    struct Case { glm::vec3 a, b; bool within; };
    // The limit cases use whole numbers, so their differences are exact in float and the distance
    // is not blurred by rounding. Going from 80 to 81 on one side gives about 100.8 and must fall
    // outside.
    const Case cases[] = {
        {{0, 0, 0}, {100, 0, 0}, true},
        {{0, 0, 0}, {101, 0, 0}, false},
        {{0, 0, 0}, {0, 0, -100}, true},
        {{10, 20, 30}, {70, 100, 30}, true},   // 60, 80: exactly 100
        {{10, 20, 30}, {70, 101, 30}, false},
        {{5, 5, 5}, {5, 5, 5}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withinRange(c.a, c.b), c.within)
            << c.a.x << "," << c.a.y << "," << c.a.z << " to " << c.b.x << "," << c.b.y << "," << c.b.z;
}

TEST(TriangleBoxOverlap, TouchingCounts) {
    const glm::vec3 half(1.0f);
    struct Case { const char* what; std::vector<glm::vec3> corners; glm::vec3 centre; bool overlap; };
    // With a half size of 1 the box spans -1 to 1 around its centre. The 1.0001 cases lie far more
    // than a float step outside it, so they check that touching counts without any wider
    // tolerance. The two cases with corners near 10 differ only in the centre, which shows that
    // the centre is taken into account.
    const Case cases[] = {
        {"triangle crossing the box", {{-5, 0, -5}, {5, 0, -5}, {0, 0, 5}}, {0, 0, 0}, true},
        {"box face in the triangle's plane", {{-5, 1, -5}, {5, 1, -5}, {0, 1, 5}}, {0, 0, 0}, true},
        {"plane just above the box", {{-5, 1.0001f, -5}, {5, 1.0001f, -5}, {0, 1.0001f, 5}}, {0, 0, 0}, false},
        {"box edge touching the triangle's edge", {{1, 1, -5}, {1, 1, 5}, {5, 5, 0}}, {0, 0, 0}, true},
        {"edge just off the box edge", {{1.0001f, 1.0001f, -5}, {1.0001f, 1.0001f, 5}, {5, 5, 0}}, {0, 0, 0}, false},
        {"corner touching the box corner", {{1, 1, 1}, {5, 1, 1}, {1, 5, 1}}, {0, 0, 0}, true},
        {"far away", {{10, 10, 10}, {11, 10, 10}, {10, 11, 10}}, {0, 0, 0}, false},
        {"box moved onto the triangle", {{10, 10, 10}, {11, 10, 10}, {10, 11, 10}}, {10, 10, 10}, true},
        {"box inside a big triangle's plane", {{-100, -100, 0}, {100, -100, 0}, {0, 100, 0}}, {0, 0, 0.5f}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(overlaps(c.corners, c.centre, half), c.overlap) << c.what;
}

TEST(TriangleBoxOverlap, DegenerateTrianglesDecidedByAxisTests) {
    const glm::vec3 half(1.0f);
    struct Case { const char* what; std::vector<glm::vec3> corners; bool overlap; };
    // Collapsed corners leave no normal, so the plane cannot separate anything and the other axes
    // must decide. The line passing the corner overlaps the box's range on x, y and z; only the
    // diagonal axis parts them, where the line lies at x + y = 3 and the box ends at 1 + 1 = 2.
    // The touching line lies at exactly 2.
    const Case cases[] = {
        {"point inside", {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}, true},
        {"point on a face", {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}, true},
        {"point outside", {{2, 0, 0}, {2, 0, 0}, {2, 0, 0}}, false},
        {"line through the box", {{-5, 0, 0}, {5, 0, 0}, {0, 0, 0}}, true},
        {"line passing the corner", {{3, 0, 0}, {0, 3, 0}, {1.5f, 1.5f, 0}}, false},
        {"line touching the corner", {{2, 0, 0}, {0, 2, 0}, {1, 1, 0}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(overlaps(c.corners, glm::vec3(0.0f), half), c.overlap) << c.what;
}

TEST(PlaneBoxOverlap, CutsOrTouches) {
    const glm::vec3 half(1.0f, 2.0f, 3.0f);
    struct Case { glm::vec3 normal, point; bool overlap; };
    // The box sits at the origin and the normals need not have unit length. For normal (1, 1, 1)
    // the box reaches 1 + 2 + 3 = 6 along it; the point (1, 2, 3) also gives 6 and touches, while
    // 3.01 gives 6.01 and misses.
    const Case cases[] = {
        {{0, 1, 0}, {0, 0, 0}, true},
        {{0, 1, 0}, {0, 2, 0}, true},      // touches the top face
        {{0, 1, 0}, {0, 2.01f, 0}, false},
        {{0, -1, 0}, {0, -2, 0}, true},    // normal pointing down, bottom face
        {{1, 1, 1}, {1, 2, 3}, true},      // through the far corner
        {{1, 1, 1}, {1, 2, 3.01f}, false},
        {{0, 0, 0}, {50, 50, 50}, true},   // no normal: never separates
    };
    for (const Case& c : cases) EXPECT_EQ(planeBoxOverlap(c.normal, c.point, half), c.overlap);
}

TEST(LevelTriangles, MeshVertexCounts) {
    // Triangle A far away, triangle B around the origin.
    const std::vector<BspVertex> vertices = {
        fileVertex(500, 0, 500), fileVertex(501, 0, 500), fileVertex(500, 0, 501),
        fileVertex(-10, 0, -10), fileVertex(10, 0, -10), fileVertex(0, 0, 10),
    };
    const glm::vec3 centre(0.0f);
    const glm::vec3 half(1.0f);
    struct Case { const char* what; int type; int numMeshVerts; bool hit; };
    // Triangle A is out of the box's reach, so a hit means that B was made. B needs indices 3 to
    // 5: a count of 5 completes only A, and the two left over must not form a triangle.
    const Case cases[] = {
        {"mesh with 6: second triangle made", 3, 6, true},
        {"polygon with 6", 1, 6, true},
        {"mesh with 3: only the far triangle", 3, 3, false},
        {"mesh with 5: incomplete last triangle skipped", 3, 5, false},
        {"mesh with 0", 3, 0, false},
        {"mesh with 1", 3, 1, false},
        {"patch never tested", 2, 6, false},
        {"billboard never tested", 4, 6, false},
    };
    for (const Case& c : cases) {
        const Level level = levelOf(vertices, {0, 1, 2, 3, 4, 5}, {makeFace(c.type, 0, 0, 0, 0, c.numMeshVerts)});
        EXPECT_EQ(hits(level, centre, half), c.hit) << c.what;
    }
}

TEST(LevelTriangles, FaceRangeAndFrame) {
    const std::vector<BspVertex> vertices = {fileVertex(-10, 0, -10), fileVertex(10, 0, -10), fileVertex(0, 0, 10)};
    Level level = levelOf(vertices, {0, 1, 2}, {makeFace(1, 0, 0, 0, 0, 3), makeFace(1, 0, 0, 0, 0, 3)});
    // The box spans -0.5 to 1.5 in height, so the floor at 0 cuts it.
    EXPECT_TRUE(hits(level, glm::vec3(0.0f, 0.5f, 0.0f), glm::vec3(1.0f)));
    // The game frame's y is the file's z: a box 2 units above the floor misses it.
    EXPECT_FALSE(hits(level, glm::vec3(0.0f, 2.5f, 0.0f), glm::vec3(1.0f)));
    // Outside the world model's range no face counts.
    level.firstFace = 1;
    // A last face before the first makes the range empty, although both faces would hit.
    level.lastFace = 0;
    EXPECT_FALSE(hits(level, glm::vec3(0.0f), glm::vec3(1.0f)));
    // Only the range is walked.
    level.faces[0].type = 2;
    level.firstFace = 1;
    // Both ends of the range are included, so 1 to 1 still walks the second face. The first is now
    // a patch, which gives no triangles, so this hit can come only from the second.
    level.lastFace = 1;
    EXPECT_TRUE(hits(level, glm::vec3(0.0f), glm::vec3(1.0f)));
    level.firstFace = 0;
    level.lastFace = 0;
    // Now only the patch is in the range, so the second face must not be found.
    EXPECT_FALSE(hits(level, glm::vec3(0.0f), glm::vec3(1.0f)));
}

// A texture's compiled flags decide whether its faces stop the player.
struct SurfaceCase {
    const char* what;
    int32_t flags, contents;
    // The answer expected from both queries.
    bool hit;
};

class SurfaceSolidity : public testing::TestWithParam<SurfaceCase> {};

TEST_P(SurfaceSolidity, DecidesWhetherTheFaceBlocks) {
    const SurfaceCase& c = GetParam();
    const std::vector<BspVertex> vertices = {fileVertex(-10, 0, -10), fileVertex(10, 0, -10), fileVertex(0, 0, 10)};
    Level level = levelOf(vertices, {0, 1, 2}, {makeFace(1, 0, 0, 0, 0, 3)});
    // The triangle and the box are the same in each case, so only these two numbers can change the
    // answer.
    level.textures.push_back(BspTexture{"textures/any", c.flags, c.contents});
    EXPECT_EQ(hits(level, glm::vec3(0.0f), glm::vec3(1.0f)), c.hit);
}

// Having no flags at all still blocks, so a face is a wall unless something says otherwise. The
// surface flag 0x4000 wins over solid contents, while the translucent bit and the sky flag leave a
// solid face solid.
INSTANTIATE_TEST_SUITE_P(
    Flags, SurfaceSolidity,
    testing::Values(SurfaceCase{"no flags at all", 0, 0, true}, SurfaceCase{"solid", 0, 0x1, true},
                    SurfaceCase{"player clip", 0, 0x10000, true},
                    SurfaceCase{"solid and translucent", 0x0, 0x1 | 0x20000000, true},
                    SurfaceCase{"water", 0, 0x20, false}, SurfaceCase{"lava", 0, 0x8, false},
                    SurfaceCase{"fog", 0, 0x40, false}, SurfaceCase{"solid but non-solid surface", 0x4000, 0x1, false},
                    SurfaceCase{"sky stays a wall", 0x4, 0x1, true}),
    [](const testing::TestParamInfo<SurfaceCase>& info) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores in these names and needs them
        // unique, so "water" stays and "player clip" becomes player_clip. Labels that differ only
        // in punctuation would collide. The cast keeps a negative char out of isalnum, where it
        // would be undefined behaviour.
        for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(LevelTriangles, BrokenIndicesGiveNoTriangle) {
    const std::vector<BspVertex> vertices = {fileVertex(-10, 0, -10), fileVertex(10, 0, -10), fileVertex(0, 0, 10)};
    // Index 7 points past the three vertices, so the whole triangle is dropped. The box of half
    // size 100 encloses the real corners, so a miss can only mean that no triangle was made.
    const Level outOfVertices = levelOf(vertices, {0, 1, 7}, {makeFace(1, 0, 0, 0, 0, 3)});
    EXPECT_FALSE(hits(outOfVertices, glm::vec3(0.0f), glm::vec3(100.0f)));
    // Starting at entry 1, three entries would need entry 3, but the list ends at 2.
    const Level outOfMeshVerts = levelOf(vertices, {0, 1, 2}, {makeFace(1, 0, 0, 0, 1, 3)});
    EXPECT_FALSE(hits(outOfMeshVerts, glm::vec3(0.0f), glm::vec3(100.0f)));
    Level faceRangeBeyondFaces = levelOf(vertices, {0, 1, 2}, {makeFace(1, 0, 0, 0, 0, 3)});
    // The range claims faces up to 40 where one exists; the walk must stop at the real end and
    // still find that one.
    faceRangeBeyondFaces.lastFace = 40;
    EXPECT_TRUE(hits(faceRangeBeyondFaces, glm::vec3(0.0f), glm::vec3(1.0f)));
}

TEST(LevelTriangles, NonFiniteCornersAgree) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<BspVertex> vertices = {
        fileVertex(-10, 0, -10), fileVertex(10, 0, -10), fileVertex(0, 0, 10),
        fileVertex(inf, 0, 0), fileVertex(nan, 0, 0), fileVertex(-inf, 5, inf),
    };
    // Nine indices make three triangles: one with only non-finite corners, then two with a single
    // bad corner each.
    const Level level = levelOf(vertices, {3, 4, 5, 0, 3, 1, 2, 5, 0}, {makeFace(1, 0, 0, 0, 0, 9)});
    // No particular answer is expected; the check is the comparison inside hits. NaN makes every
    // ordered comparison false, so "apart if greater" and "overlapping if not greater" can part
    // ways unless both queries treat it alike.
    for (float y : {0.0f, 3.0f, 100.0f, -50.0f})
        for (float size : {0.0f, 1.0f, 1000.0f}) hits(level, glm::vec3(1.0f, y, 2.0f), glm::vec3(size));
}

TEST(PlayerBlocked, LookAheadBoxIsFlatAndMoved) {
    // A wall across x = 110, from the floor up to 200.
    const std::vector<BspVertex> vertices = {fileVertex(110, 0, -100), fileVertex(110, 0, 100),
                                             fileVertex(110, 200, -100), fileVertex(110, 200, 100)};
    // Two triangles sharing an edge make up the rectangular wall.
    const Level level = levelOf(vertices, {0, 1, 2, 2, 1, 3}, {makeFace(1, 0, 0, 0, 0, 6)});
    World world;
    standPlayerIn(world, level, 40.0f);
    world.player.x = 0.0f;
    world.player.y = 40.0f;
    world.player.z = 0.0f;
    // (0, 0): the box where the player stands, clear of the wall.
    EXPECT_FALSE(playerBlocked(world, 0.0f, 0.0f));
    // 6 units of step along +x: the box centre 114 ahead reaches the wall.
    // Heading 90 gives (cos, sin) = (0, 1).
    EXPECT_TRUE(playerBlocked(world, 0.0f, 6.0f));
    // The box now spans -124 to -104 on x, well away from the wall.
    EXPECT_FALSE(playerBlocked(world, 0.0f, -6.0f));
    // Standing in the wall blocks even the backward test.
    world.player.x = 105.0f;
    // Without a step the box spans 95 to 115, with the wall at 110 inside it.
    EXPECT_TRUE(playerBlocked(world, 0.0f, 0.0f));
    // The flat box: only 1 unit of its 40 half height counts.
    world.player.x = 0.0f;
    world.player.y = 201.5f;
    // The flat box ends at 200.5, just over the wall's top at 200. The full half height of 40
    // would reach down to 161.5 and hit.
    EXPECT_FALSE(playerBlocked(world, 0.0f, 6.0f));
    world.player.y = 200.5f;
    // One unit lower its underside is at 199.5, below the top.
    EXPECT_TRUE(playerBlocked(world, 0.0f, 6.0f));
}

TEST(PlayerBlocked, FlatHalfHeightIsTheFortiethRoundedOnce) {
    // A floor at y = 0 under the player; a model half height of 18 gives 0.45,
    // whose float is 0.449999988. The float product 18 * 0.025f is one step larger.
    const float fortieth = 0.45f;
    const float tooLarge = 18.0f * 0.025f;
    // The two cases below differ only by this rounding step. If both values came out equal they
    // would contradict each other, so the test stops here.
    ASSERT_GT(tooLarge, fortieth);
    const std::vector<BspVertex> vertices = {fileVertex(-500, 0, -500), fileVertex(500, 0, -500),
                                             fileVertex(0, 0, 500)};
    const Level level = levelOf(vertices, {0, 1, 2}, {makeFace(1, 0, 0, 0, 0, 3)});
    World world;
    // The player's x and z stay where the reset put them, so that start must lie over the floor
    // triangle.
    standPlayerIn(world, level, 18.0f);
    struct Case { float eyeHeight; bool blocked; };
    // Together the cases pin the half height to one float. At an eye height of 0.449999988 the
    // underside is exactly 0 and touches, so a smaller half height would fail. One step higher it
    // must clear the floor, so the larger product would fail.
    const Case cases[] = {{fortieth, true}, {tooLarge, false}};
    for (const Case& c : cases) {
        world.player.y = c.eyeHeight;
        EXPECT_EQ(playerBlocked(world, 0.0f, 0.0f), c.blocked) << c.eyeHeight;
    }
}
