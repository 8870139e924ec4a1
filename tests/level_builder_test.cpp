// The level builder and the surface texture painter on a small room: the
// file it writes parses, its faces look into the room, its lightmaps fall
// off with distance and angle and are shadowed by solids, and it is the
// same on every run.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assets/level.h"
#include "tools/lib/bsp_writer.h"
#include "tools/lib/level_builder.h"
#include "tools/lib/surface_textures.h"
#include "support/log_text.h"

namespace {

// A box from two corners, one texture all round.
SolidBox box(glm::vec3 mins, glm::vec3 maxs, int texture = 0) {
    SolidBox b;
    b.mins = mins;
    b.maxs = maxs;
    b.sideTexture = b.topTexture = b.bottomTexture = texture;
    return b;
}

// One room 512 x 512 x 256 with walls, floor, ceiling, a pillar, a lamp,
// a patch, a billboard and a fog volume.
LevelDescription smallRoom() {
    LevelDescription d;
    for (const char* name : {"textures/test/wall", "textures/test/fog"}) {
        BspTexture t;
        t.name = name;
        t.contents = 1;
        d.textures.push_back(t);
    }
    d.rooms.push_back(box({0, 0, 0}, {512, 512, 256}));
    d.boxes.push_back(box({0, 0, -16}, {512, 512, 0}));
    d.boxes.push_back(box({0, 0, 256}, {512, 512, 272}));
    d.boxes.push_back(box({-16, -16, -16}, {0, 528, 272}));
    d.boxes.push_back(box({512, -16, -16}, {528, 528, 272}));
    d.boxes.push_back(box({0, -16, -16}, {512, 0, 272}));
    d.boxes.push_back(box({0, 512, -16}, {512, 528, 272}));
    SolidPrism pillar;
    pillar.cap = {{380, 380, 0}, {420, 380, 0}, {420, 420, 0}, {380, 420, 0}};
    pillar.sweep = glm::vec3(0, 0, 256);
    d.prisms.push_back(pillar);
    d.lights.push_back({glm::vec3(256, 256, 200), 300, glm::vec3(1, 0.5f, 0.25f)});
    CurvedPatch patch;
    for (int i = 0; i < 9; ++i) patch.control[i] = glm::vec3(100 + 20 * (i % 3), 100 + 20 * (i / 3), 100 + (i % 3 == 1 ? 20 : 0));
    d.patches.push_back(patch);
    d.billboards.push_back({glm::vec3(256, 256, 220), glm::vec3(1), 0});
    d.fogs.push_back({glm::vec3(0, 0, 0), glm::vec3(512, 512, 16), 1});
    d.ambient = glm::vec3(0.1f);
    d.playerStart[0] = -64;
    d.playerStart[1] = 128;
    d.playerStart[2] = 64;
    return d;
}

TEST(LevelBuilder, WritesAFileTheLoaderReadsWithEveryLumpAndFaceType) {
    std::vector<uint8_t> bytes = writeBsp(buildLevel(smallRoom()));
    Level level;
    const std::string log = captureOutput([&] { parseLevel(bytes.data(), bytes.size(), "maps\\small.bsp", level); });
    ASSERT_FALSE(level.failed) << log;
    for (int i = 0; i < bspLumpCount; ++i) EXPECT_GT(level.lumpLengths[i], 0) << "lump " << i;
    EXPECT_NE(std::string::npos, log.find("BSP-File Version: 2e"));
    EXPECT_NE(std::string::npos, log.find("Player Start Position: -64 128 64"));
    int types[5] = {};
    for (int i = level.firstFace; i <= level.lastFace; ++i) types[level.faces[i].type]++;
    for (int t = 1; t <= 4; ++t) EXPECT_GT(types[t], 0) << "type " << t;
    EXPECT_EQ(level.numFaces - 1, level.lastFace);
}

TEST(LevelBuilder, KeepsOnlyFacesThatLookIntoTheRoom) {
    BspFileRecords file = buildLevel(smallRoom());
    const glm::vec3 middle(256, 256, 128);
    int planar = 0;
    for (const BspFace& f : file.faces) {
        if (!isDrawnFace(f)) continue;
        ++planar;
        glm::vec3 n(f.normal[0], f.normal[1], f.normal[2]);
        glm::vec3 centre(0.0f);
        for (int v = 0; v < f.numVertices; ++v) {
            const float* p = file.vertices[f.firstVertex + v].position;
            centre += glm::vec3(p[0], p[1], p[2]) / static_cast<float>(f.numVertices);
        }
        bool pillarSide = centre.x >= 379 && centre.x <= 421 && centre.y >= 379 && centre.y <= 421;
        if (!pillarSide) {
            EXPECT_GT(glm::dot(n, middle - centre), 0.0f) << "a wall face must look inward";
        }
        // Clockwise seen from the front, as the format's own files are.
        const float* a = file.vertices[f.firstVertex + file.meshVerts[f.firstMeshVert]].position;
        const float* b = file.vertices[f.firstVertex + file.meshVerts[f.firstMeshVert + 1]].position;
        const float* c = file.vertices[f.firstVertex + file.meshVerts[f.firstMeshVert + 2]].position;
        glm::vec3 cross = glm::cross(glm::vec3(b[0] - a[0], b[1] - a[1], b[2] - a[2]),
                                     glm::vec3(c[0] - a[0], c[1] - a[1], c[2] - a[2]));
        EXPECT_LT(glm::dot(cross, n), 0.0f);
    }
    // At least floor and ceiling in four tiles each, the walls' tiles and the pillar's four sides;
    // the pillar's caps touch floor and ceiling and are dropped.
    EXPECT_GE(planar, 4 + 4 + 4 * 4 + 4);
}

TEST(LevelBuilder, LightmapCoordinatesStayInsideTheirFacesBlock) {
    BspFileRecords file = buildLevel(smallRoom());
    ASSERT_EQ(0u, file.lightmaps.size() % bspLightmapBytes);
    const int pages = static_cast<int>(file.lightmaps.size() / bspLightmapBytes);
    for (const BspFace& f : file.faces) {
        if (f.type == faceTypeBillboard) {
            EXPECT_EQ(-1, f.lightmap);
            continue;
        }
        ASSERT_GE(f.lightmap, 0);
        ASSERT_LT(f.lightmap, pages);
        for (int v = 0; v < f.numVertices; ++v) {
            const float* lm = file.vertices[f.firstVertex + v].lightmapCoord;
            for (int a = 0; a < 2; ++a) {
                float texel = lm[a] * 128.0f;
                EXPECT_GE(texel, f.lightmapStart[a] + 0.49f);
                EXPECT_LE(texel, f.lightmapStart[a] + f.lightmapSize[a] - 0.49f);
            }
        }
    }
}

TEST(LevelBuilder, LightFallsOffWithDistanceAndAngleAndIsShadowed) {
    LevelDescription d = smallRoom();
    const glm::vec3 up(0, 0, 1);
    glm::vec3 below = lightAt(d, {256, 256, 0}, up);
    glm::vec3 aside = lightAt(d, {100, 256, 0}, up);
    glm::vec3 away = lightAt(d, {256, 256, 0}, -up);
    glm::vec3 shadowed = lightAt(d, {430, 430, 0}, up);  // behind the pillar
    glm::vec3 open = lightAt(d, {430, 82, 0}, up);       // same distance, in the open
    EXPECT_GT(below.x, aside.x);
    EXPECT_GT(aside.x, away.x);
    EXPECT_GT(open.x, shadowed.x + 0.05f);
    EXPECT_GE(away.x, d.ambient.x);
    // The light's colour carries through: red above green above blue.
    EXPECT_GT(below.x, below.y);
    EXPECT_GT(below.y, below.z);
    // Out of reach only the ambient remains.
    d.lights[0].intensity = 10;
    glm::vec3 dark = lightAt(d, {100, 100, 0}, up);
    EXPECT_FLOAT_EQ(d.ambient.x, dark.x);
}

// A lantern round the light: its faces carry its colour at full strength
// and it throws no shadow, though the light sits inside it.
TEST(LevelBuilder, LanternsGlowFullBrightAndThrowNoShadow) {
    LevelDescription d = smallRoom();
    const glm::vec3 floorPoint(256, 256, 0), up(0, 0, 1);
    const glm::vec3 open = lightAt(d, floorPoint, up);
    SolidBox lantern = box({246, 246, 190}, {266, 266, 210});
    lantern.glow = true;
    lantern.glowColor = glm::vec3(1.0f, 0.5f, 0.25f);
    d.boxes.push_back(lantern);
    EXPECT_EQ(open, lightAt(d, floorPoint, up));
    BspFileRecords file = buildLevel(d);
    int glowing = 0;
    for (const BspFace& f : file.faces) {
        if (f.type != faceTypePolygon) continue;
        const float* p = file.vertices[f.firstVertex].position;
        if (p[0] < 246 || p[0] > 266 || p[1] < 246 || p[1] > 266 || p[2] < 190 || p[2] > 210) continue;
        ++glowing;
        for (int y = 0; y < f.lightmapSize[1]; ++y)
            for (int x = 0; x < f.lightmapSize[0]; ++x) {
                size_t at = static_cast<size_t>(f.lightmap) * bspLightmapBytes +
                            ((f.lightmapStart[1] + y) * 128 + f.lightmapStart[0] + x) * 3;
                EXPECT_EQ(255, file.lightmaps[at]);
                EXPECT_EQ(128, file.lightmaps[at + 1]);
                EXPECT_EQ(64, file.lightmaps[at + 2]);
            }
    }
    EXPECT_EQ(6, glowing);
}

// An upright prism's sides carry the texture round it: each side at the
// texture's own size, and the sides meet at every corner but the one where
// the picture starts.
TEST(LevelBuilder, PillarSidesWrapTheTextureAtItsSize) {
    LevelDescription d = smallRoom();
    d.textureSpans = {128, 64};
    d.prisms.clear();
    SolidPrism pillar;
    for (int i = 0; i < 8; ++i) {
        float a = 6.2831853f * (i + 0.5f) / 8;
        pillar.cap.push_back(glm::vec3(256 + 40 * std::cos(a), 256 + 40 * std::sin(a), 0));
    }
    pillar.sweep = glm::vec3(0, 0, 256);
    d.prisms.push_back(pillar);
    BspFileRecords file = buildLevel(d);
    // Per floor corner of each side: the texture's s there, side by side.
    std::vector<std::vector<std::pair<glm::vec2, float>>> sides;
    for (const BspFace& f : file.faces) {
        if (f.type != faceTypeMesh || std::fabs(f.normal[2]) > 0.5f) continue;
        std::vector<std::pair<glm::vec2, float>> corners;
        for (int v = 0; v < f.numVertices; ++v) {
            const BspVertex& vertex = file.vertices[f.firstVertex + v];
            if (vertex.position[2] < 1) corners.push_back({{vertex.position[0], vertex.position[1]}, vertex.texCoord[0]});
        }
        ASSERT_EQ(2u, corners.size());
        float width = glm::length(corners[0].first - corners[1].first);
        EXPECT_NEAR(width / 128.0f, std::fabs(corners[0].second - corners[1].second), 1e-3f);
        sides.push_back(corners);
    }
    ASSERT_EQ(8u, sides.size());
    int meeting = 0;
    for (size_t a = 0; a < sides.size(); ++a)
        for (size_t b = a + 1; b < sides.size(); ++b)
            for (const auto& ca : sides[a])
                for (const auto& cb : sides[b])
                    if (glm::length(ca.first - cb.first) < 0.01f && std::fabs(ca.second - cb.second) < 1e-3f) ++meeting;
    EXPECT_EQ(7, meeting);
}

TEST(LevelBuilder, SegmentsAreBlockedOnlyByASolidsInside) {
    LevelDescription d;
    d.boxes.push_back(box({0, 0, 0}, {100, 100, 100}));
    struct Case {
        glm::vec3 a, b;
        bool blocked;
    } cases[] = {
        {{-50, 50, 50}, {150, 50, 50}, true},   // straight through
        {{-50, 50, 100}, {150, 50, 100}, false},  // along the top face
        {{-50, 50, 50}, {-1, 50, 50}, false},   // ends before it
        {{-50, 150, 50}, {150, 150, 50}, false},  // passes beside it
        {{50, 50, 50}, {50, 50, 300}, true},    // starts inside
    };
    for (const Case& c : cases) EXPECT_EQ(c.blocked, segmentBlocked(d, c.a, c.b));
}

TEST(LevelBuilder, EntitiesHoldTheStartAsIntegersAndEveryLight) {
    std::string text = levelEntities(smallRoom());
    EXPECT_NE(std::string::npos, text.find("\"classname\" \"info_player_deathmatch\"\n\"origin\" \"-64 128 64\""));
    EXPECT_NE(std::string::npos, text.find("\"classname\" \"light\"\n\"origin\" \"256 256 200\"\n\"light\" \"300\""));
    EXPECT_EQ(0u, text.find("{\n\"classname\" \"worldspawn\""));
}

TEST(LevelBuilder, SameDescriptionGivesTheSameBytes) {
    EXPECT_EQ(writeBsp(buildLevel(smallRoom())), writeBsp(buildLevel(smallRoom())));
}

TEST(SurfaceTextures, NoiseTilesAndStaysInRange) {
    for (float x : {0.3f, 5.5f, 11.9f})
        for (float y : {0.1f, 7.25f}) {
            float v = tileNoise(x, y, 16, 5);
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
            EXPECT_NEAR(v, tileNoise(x + 16, y, 16, 5), 1e-4);
            EXPECT_NEAR(v, tileNoise(x, y - 16, 16, 5), 1e-4);
        }
}

TEST(SurfaceTextures, PicturesArePowerOfTwoSquaresWithTheirFilesChannels) {
    std::vector<SurfaceTexture> textures = paintSurfaceTextures();
    int tga = 0;
    for (const SurfaceTexture& t : textures) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(0u, t.name.find("textures/quendorax/"));
        EXPECT_EQ(t.picture.width, t.picture.height);
        EXPECT_EQ(0, t.picture.width & (t.picture.width - 1));
        EXPECT_EQ(t.tga ? 4 : 3, t.picture.channels);
        EXPECT_EQ(static_cast<size_t>(t.picture.width) * t.picture.height * t.picture.channels, t.picture.pixels.size());
        tga += t.tga;
    }
    EXPECT_GT(tga, 0);
    EXPECT_LT(tga, static_cast<int>(textures.size()));
}

}  // namespace
