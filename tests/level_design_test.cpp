// The game's own level, data/maps/q3dm1.bsp, read through the real parse and
// played with the game's own collision and enemy walk: the file is a
// complete and consistent BSP, every start box is clear, the enemies patrol
// without getting stuck, and the player can walk from the start to both item
// places and to every enemy's patrol.

#include <gtest/gtest.h>

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <queue>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "game/camera.h"
#include "gfx/options.h"
#include "assets/frame_turn.h"
#include "assets/level.h"
#include "assets/model.h"
#include "game/collision.h"
#include "game/enemies.h"
#include "game/game_state.h"
#include "game/player_fit.h"
#include "game/world.h"
#include "support/log_text.h"
#include "support/real_maps.h"
#include "tools/lib/level_ray.h"

namespace {

// The tests' own game on the default level: its collision world, the
// character's boxes, and the player moved about to ask playerBlocked.
World world;
Player& player = world.player;
Enemy (&enemies)[enemyTotal] = world.enemies;
ModelBox& playerCollisionModel = world.rules.playerBox;
ModelBox (&enemyModels)[enemyTotal] = world.rules.enemyBoxes;

const std::string dataDir = std::string(QX_SOURCE_DIR) + "/data/";

int32_t readInt(const std::vector<uint8_t>& bytes, size_t at) {
    int32_t v;
    std::memcpy(&v, &bytes[at], 4);
    return v;
}

// The character model the game collides with. Until its files exist the box
// it is made to fit stands in: x -14..14, y -46..40, z -10..10.
Model characterModel() {
    std::string obj, mtl;
    Model model;
    if (readGameFile(dataDir + "models/char1.obj", obj) && readGameFile(dataDir + "models/char1.mtl", mtl)) {
        parseModel(&mtl, "models\\char1.mtl", &obj, "models\\char1.obj", model);
        return model;
    }
    const float half[3] = {14, 43, 10}, centre[3] = {0, -3, 0};
    for (int a = 0; a < 3; ++a) {
        model.halfSize[a] = half[a];
        model.center[a] = centre[a];
        model.min[a] = centre[a] - half[a];
        model.max[a] = centre[a] + half[a];
    }
    return model;
}

class LevelDesign : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bytes = new std::vector<uint8_t>(readFileBytes(dataDir + "maps/q3dm1.bsp"));
        level = new Level;
        captureOutput([&] { parseLevel(bytes->data(), bytes->size(), "maps\\q3dm1.bsp", *level); });
        character = new Model(characterModel());
        playerCollisionModel = boxOf(*character);
        for (int i = 0; i < enemyTotal; ++i) {
            enemyModels[i] = boxOf(*character);
            enemies[i].model = i;
        }
        useLevel(world, *level);
    }

    void SetUp() override {
        ASSERT_FALSE(level->failed);
        resetGameRecords(world);
        options = Options{};
        glm::vec3 start = playerStartPosition(level->playerStart);
        player.x = start.x;
        player.y = start.y;
        player.z = start.z;
    }

    // The box of a character standing at a point of the game's frame.
    static glm::vec3 boxCentre(float x, float y, float z) {
        return glm::vec3(x + character->center[0], y + character->center[1], z + character->center[2]);
    }
    static glm::vec3 boxHalf() {
        return glm::vec3(character->halfSize[0], character->halfSize[1], character->halfSize[2]);
    }

    static std::vector<uint8_t>* bytes;
    static Level* level;
    static Model* character;
};

std::vector<uint8_t>* LevelDesign::bytes = nullptr;
Level* LevelDesign::level = nullptr;
Model* LevelDesign::character = nullptr;

TEST_F(LevelDesign, IsACompleteQuake3FileWithEveryLump) {
    ASSERT_GE(bytes->size(), 144u);
    EXPECT_EQ(0, std::memcmp(bytes->data(), "IBSP", 4));
    EXPECT_EQ(46, readInt(*bytes, 4));
    for (int i = 0; i < bspLumpCount; ++i) {
        SCOPED_TRACE(i);
        int32_t offset = readInt(*bytes, 8 + 8 * i), length = readInt(*bytes, 12 + 8 * i);
        EXPECT_GT(length, 0);
        EXPECT_EQ(0, offset % 4);
        EXPECT_LE(static_cast<size_t>(offset) + length, bytes->size());
    }
    const int sizes[bspLumpCount] = {1, 72, 16, 36, 48, 4, 4, 40, 12, 8, 44, 4, 72, 104, 49152, 8, 1};
    for (int i = 0; i < bspLumpCount; ++i) EXPECT_EQ(0, level->lumpLengths[i] % sizes[i]) << "lump " << i;
}

TEST_F(LevelDesign, WorldFacesAreConsistentAndOfEveryType) {
    ASSERT_GE(level->numModels, 1);
    const BspModel& worldModel = level->models[0];
    EXPECT_EQ(0, level->firstFace);
    EXPECT_LE(worldModel.numFaces, 3000);
    int types[5] = {0, 0, 0, 0, 0};
    for (int i = level->firstFace; i <= level->lastFace; ++i) {
        const BspFace& f = level->faces[i];
        SCOPED_TRACE(i);
        ASSERT_GE(f.type, 1);
        ASSERT_LE(f.type, 4);
        types[f.type]++;
        ASSERT_LE(f.firstVertex + f.numVertices, level->numVertices);
        ASSERT_LE(f.firstMeshVert + f.numMeshVerts, level->numMeshVerts);
        ASSERT_GE(f.texture, 0);
        ASSERT_LT(f.texture, level->numTextures);
        if (isDrawnFace(f)) {
            EXPECT_EQ(0, f.numMeshVerts % 3);
            EXPECT_GE(f.numMeshVerts, 3);
            for (int k = 0; k < f.numMeshVerts; ++k) {
                int32_t m = level->meshVerts[f.firstMeshVert + k];
                ASSERT_GE(m, 0);
                ASSERT_LT(m, f.numVertices);
            }
            ASSERT_GE(f.lightmap, 0);
            ASSERT_LT(f.lightmap, level->numLightmaps);
            for (int v = 0; v < f.numVertices; ++v)
                for (float c : level->vertices[f.firstVertex + v].lightmapCoord) {
                    EXPECT_GT(c, 0.0f);
                    EXPECT_LT(c, 1.0f);
                }
        }
        if (f.type == faceTypePatch) {
            EXPECT_EQ(3, f.patchSize[0]);
            EXPECT_EQ(3, f.patchSize[1]);
            EXPECT_EQ(9, f.numVertices);
        }
    }
    for (int t = 1; t <= 4; ++t) EXPECT_GT(types[t], 0) << "no face of type " << t;
}

TEST_F(LevelDesign, EveryTexturePictureExistsAndBothLoaderPathsAreUsed) {
    int jpg = 0, tga = 0;
    for (const BspTexture& t : level->textures) {
        SCOPED_TRACE(t.name);
        std::vector<uint8_t> picture = readFileBytes(dataDir + t.name + ".jpg");
        if (!picture.empty()) {
            ++jpg;
            EXPECT_EQ(0xFF, picture[0]);
            EXPECT_EQ(0xD8, picture[1]);
            continue;
        }
        picture = readFileBytes(dataDir + t.name + ".tga");
        ASSERT_GE(picture.size(), 18u);
        ++tga;
        EXPECT_EQ(2, picture[2]) << "uncompressed true colour";
        EXPECT_EQ(32, picture[16]) << "32 bits per pixel";
        int width = picture[12] | picture[13] << 8, height = picture[14] | picture[15] << 8;
        EXPECT_EQ(0, width & (width - 1));
        EXPECT_EQ(0, height & (height - 1));
        EXPECT_LE(18u + picture[0] + static_cast<size_t>(width) * height * 4, picture.size());
    }
    EXPECT_GT(jpg, 0);
    EXPECT_GT(tga, 0);
}

TEST_F(LevelDesign, DevilReloadsTheTgaAsBgraAndTheJpgAsRgb) {
    ilInit();
    for (const BspTexture& t : level->textures) {
        SCOPED_TRACE(t.name);
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        if (ilLoadImage((dataDir + t.name + ".jpg").c_str()) == IL_TRUE) {
            EXPECT_EQ(IL_RGB, ilGetInteger(IL_IMAGE_FORMAT));
            EXPECT_EQ(3, ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL));
        } else {
            ASSERT_EQ(IL_TRUE, ilLoadImage((dataDir + t.name + ".tga").c_str()));
            EXPECT_EQ(IL_BGRA, ilGetInteger(IL_IMAGE_FORMAT));
            EXPECT_EQ(4, ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL));
        }
        int width = ilGetInteger(IL_IMAGE_WIDTH);
        EXPECT_EQ(0, width & (width - 1));
        ilDeleteImages(1, &image);
    }
}

TEST_F(LevelDesign, EntitiesNameTheStartAndTheLights) {
    EXPECT_NE(std::string::npos, level->entities.find("\"classname\" \"worldspawn\""));
    EXPECT_NE(std::string::npos, level->entities.find("\"classname\" \"light\""));
    EXPECT_NE(std::string::npos, level->entities.find("info_player_deathmatch"));
}

TEST_F(LevelDesign, EveryStartBoxIsClear) {
    for (int i = 0; i < enemyTotal; ++i) {
        const EnemyStart& s = enemyStarts[i];
        EXPECT_FALSE(boxHitsLevel(world, boxCentre(s.x, s.y, s.z), boxHalf())) << "enemy " << i;
    }
    EXPECT_FALSE(playerBlocked(world, 0.0f, 0.0f));
    EXPECT_FALSE(playerBlocked(world, 6.0f * cosDegrees(player.heading), 6.0f * sinDegrees(player.heading)));
    for (const Item& item : startItems) EXPECT_FALSE(boxHitsLevel(world, boxCentre(item.x, 48.0f, item.z), boxHalf()));
}

TEST_F(LevelDesign, EnemiesPatrolLongLinesInsideTheLevel) {
    const BspModel& worldModel = level->models[0];
    // The world box in the game's frame.
    const glm::vec3 low = glm::min(gamePointOf(worldModel.mins), gamePointOf(worldModel.maxs));
    const glm::vec3 high = glm::max(gamePointOf(worldModel.mins), gamePointOf(worldModel.maxs));
    float lastTurnX[enemyTotal], lastTurnZ[enemyTotal], shortestLeg[enemyTotal];
    float lastHeading[enemyTotal];
    int turns[enemyTotal] = {};
    for (int i = 0; i < enemyTotal; ++i) {
        lastTurnX[i] = enemies[i].x;
        lastTurnZ[i] = enemies[i].z;
        lastHeading[i] = enemies[i].heading;
        shortestLeg[i] = 1e9f;
    }
    for (int update = 0; update < 10000; ++update) {
        walkEnemies(world, options.enemyMovement);
        for (int i = 0; i < enemyTotal; ++i) {
            const Enemy& e = enemies[i];
            ASSERT_TRUE(e.x > low.x && e.x < high.x && e.z > low.z && e.z < high.z)
                << "enemy " << i << " left the level at update " << update;
            if (e.heading != lastHeading[i]) {
                float leg = std::hypot(e.x - lastTurnX[i], e.z - lastTurnZ[i]);
                if (turns[i] > 0) shortestLeg[i] = std::min(shortestLeg[i], leg);
                ++turns[i];
                lastTurnX[i] = e.x;
                lastTurnZ[i] = e.z;
                lastHeading[i] = e.heading;
            }
        }
    }
    for (int i = 0; i < enemyTotal; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(turns[i], 4) << "the enemy should bounce between two walls";
        EXPECT_GE(shortestLeg[i], 400.0f) << "the enemy should walk a long line between its turns";
        EXPECT_FALSE(enemies[i].skipChecks && enemies[i].skipCount == 0);
    }
}

// A player state for the walk search: the eye in the ground plane and the heading.
struct WalkState {
    float x, z, heading;
};

// Breadth-first search over the game's own moves (two forward steps of 5
// units, each allowed only when playerBlocked is false, and mouse turns of
// 22.5 degrees with their sideways slide), counting a point as reached when
// the player comes within `reach` of it. The search also refuses steps that
// put the player's own box into a wall, so it does not pass through walls by
// turning next to them.
std::vector<bool> reachable(const std::vector<glm::vec2>& targets, float reach) {
    const float turn = 22.5f;
    std::vector<bool> found(targets.size(), false);
    std::set<std::tuple<int, int, int>> seen;
    std::queue<WalkState> open;
    auto key = [](const WalkState& s) {
        int h = static_cast<int>(std::lround(s.heading / 22.5f)) % 16;
        return std::make_tuple(static_cast<int>(std::lround(s.x / 8.0f)), static_cast<int>(std::lround(s.z / 8.0f)),
                               (h + 16) % 16);
    };
    WalkState start{player.x, player.z, player.heading};
    open.push(start);
    seen.insert(key(start));
    size_t left = targets.size();
    while (!open.empty() && left > 0) {
        WalkState s = open.front();
        open.pop();
        for (size_t t = 0; t < targets.size(); ++t)
            if (!found[t] && std::hypot(s.x - targets[t].x, s.z - targets[t].y) <= reach) {
                found[t] = true;
                --left;
            }
        std::vector<WalkState> next;
        player.x = s.x;
        player.z = s.z;
        player.heading = s.heading;
        float c = cosDegrees(s.heading), si = sinDegrees(s.heading);
        bool ok = true;
        for (int step = 0; step < 2 && ok; ++step) {
            ok = !playerBlocked(world, 6.0f * c, 6.0f * si);
            if (ok) {
                player.z = player.z - 5.0f * c;
                player.x = player.x + 5.0f * si;
                ok = !playerBlocked(world, 0.0f, 0.0f);
            }
        }
        if (ok) next.push_back({player.x, player.z, s.heading});
        for (float d : {-turn, turn}) {
            float a = s.heading - 90.0f;
            WalkState t{s.x + sinDegrees(a) * d, s.z - cosDegrees(a) * d, s.heading + d};
            player.x = t.x;
            player.z = t.z;
            if (!playerBlocked(world, 0.0f, 0.0f)) next.push_back(t);
        }
        for (const WalkState& n : next)
            if (seen.insert(key(n)).second) open.push(n);
    }
    return found;
}

TEST_F(LevelDesign, PlayerReachesBothItemPlacesAndEveryPatrol) {
    std::vector<glm::vec2> targets;
    for (int i = 0; i < 2; ++i) targets.push_back({startItems[i].x, startItems[i].z});
    std::vector<bool> items = reachable(targets, 90.0f);
    EXPECT_TRUE(items[0]) << "item place (600, -1600)";
    EXPECT_TRUE(items[1]) << "item place (1000, -1600)";
    // The pick-up itself, as the game measures it, at the eye height.
    EXPECT_TRUE(withinRange(glm::vec3(600.0f - 90.0f, player.y, -1600.0f),
                            glm::vec3(startItems[0].x, startItems[0].y, startItems[0].z)));

    std::vector<glm::vec2> patrols;
    for (const EnemyStart& s : enemyStarts) patrols.push_back({s.x, s.z});
    SetUp();
    std::vector<bool> near = reachable(patrols, 150.0f);
    for (int i = 0; i < enemyTotal; ++i) EXPECT_TRUE(near[i]) << "enemy " << i << "'s start";
}

// The places the player's box can stand, found by flooding a 16-unit grid
// from the start with the game's own box test: file-frame (x, y) points.
const std::vector<glm::vec2>& walkablePlaces(const Level& level) {
    static std::vector<glm::vec2> places;
    if (!places.empty()) return places;
    const float cell = playerFitCell;
    const BspModel& worldModel = level.models[0];
    const int nx = static_cast<int>((worldModel.maxs[0] - worldModel.mins[0]) / cell) + 1;
    const int ny = static_cast<int>((worldModel.maxs[1] - worldModel.mins[1]) / cell) + 1;
    // The grid runs along the file's x and y; a cell's point in the game's frame.
    auto point = [&](int64_t i, int64_t j) {
        return glm::vec2(worldModel.mins[0] + float(i) * cell, worldModel.mins[1] + float(j) * cell);
    };
    const glm::vec3 start = filePointOf(playerStartPosition(level.playerStart));
    const int64_t i0 = std::lround((start.x - worldModel.mins[0]) / cell);
    const int64_t j0 = std::lround((start.y - worldModel.mins[1]) / cell);
    floodPlayerFit(
        nx, ny, j0 * nx + i0,
        [&](int64_t i, int64_t j) {
            const glm::vec3 at = gamePointOf(glm::vec3(point(i, j), 0.0f));
            return playerFitsAt(world.rules.collisionWorld, playerCollisionModel, at.x, player.y, at.z);
        },
        [&](int64_t index, int64_t) {
            places.push_back(point(index % nx, index / nx));
            return false;
        });
    return places;
}

const LevelRays& levelRays(const Level& level) {
    static LevelRays rays = makeLevelRays(level);
    return rays;
}

// A unit vector spread evenly over the sphere.
glm::vec3 randomDirection(std::mt19937& random) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), turn(0.0f, 6.2831853f);
    float z = unit(random), a = turn(random), r = std::sqrt(std::max(0.0f, 1 - z * z));
    return glm::vec3(r * std::cos(a), r * std::sin(a), z);
}

TEST_F(LevelDesign, TheWalkablePlacesAreManyAndInsideTheLevel) {
    const std::vector<glm::vec2>& places = walkablePlaces(*level);
    EXPECT_GT(places.size(), 3000u);
    const BspModel& worldModel = level->models[0];
    for (const glm::vec2& p : places) {
        ASSERT_GT(p.x, worldModel.mins[0] + 16);
        ASSERT_LT(p.x, worldModel.maxs[0] - 16);
        ASSERT_GT(p.y, worldModel.mins[1] + 16);
        ASSERT_LT(p.y, worldModel.maxs[1] - 16);
    }
}

// Seeded rays from walkable places at every height up to the ceiling: each
// meets the front of a drawn face, so nothing shows through to the outside.
TEST_F(LevelDesign, IsClosedToRaysFromEveryWalkablePlace) {
    const std::vector<glm::vec2>& places = walkablePlaces(*level);
    std::mt19937 random(13);
    std::uniform_int_distribution<size_t> pick(0, places.size() - 1);
    std::uniform_real_distribution<float> share(0.02f, 0.98f);
    int escaped = 0, backs = 0;
    for (int n = 0; n < 20000; ++n) {
        glm::vec2 at = places[pick(random)];
        RayHit up = castRay(levelRays(*level), glm::vec3(at, 32.0f), glm::vec3(0, 0, 1), 1e5f);
        ASSERT_GE(up.face, 0) << "no ceiling above " << at.x << " " << at.y;
        glm::vec3 origin(at, 32.0f + share(random) * (up.distance - 32.0f));
        if (n % 2) origin.z = share(random) * 64.0f;
        glm::vec3 dir = randomDirection(random);
        RayHit hit = castRay(levelRays(*level), origin, dir, 1e5f);
        if (hit.face < 0 && ++escaped <= 5)
            ADD_FAILURE() << "escapes from " << origin.x << " " << origin.y << " " << origin.z << " along " << dir.x
                          << " " << dir.y << " " << dir.z;
        if (hit.face >= 0 && hit.backFacing && ++backs <= 5)
            ADD_FAILURE() << "back of face " << hit.face << " from " << origin.x << " " << origin.y << " " << origin.z
                          << " along " << dir.x << " " << dir.y << " " << dir.z;
    }
    EXPECT_EQ(0, escaped);
    EXPECT_EQ(0, backs);
}

TEST_F(LevelDesign, EveryWalkablePlaceHasAFloorFaceBelowIt) {
    int missing = 0;
    for (const glm::vec2& at : walkablePlaces(*level)) {
        RayHit hit = castRay(levelRays(*level), glm::vec3(at, 64.0f), glm::vec3(0, 0, -1), 1e5f);
        bool floor = hit.face >= 0 && !hit.backFacing && hit.normal.z > 0.99f && std::fabs(hit.distance - 64.0f) < 0.5f;
        if (!floor && ++missing <= 5) ADD_FAILURE() << "no floor at " << at.x << " " << at.y;
    }
    EXPECT_EQ(0, missing);
}

// Raised parts are obstacles: wherever a floor-like face lies above the
// floor, the player's box cannot stand over it (it would walk through it at
// its fixed eye height).
TEST_F(LevelDesign, NoRaisedFloorLiesWhereThePlayerCanStand) {
    for (int i = level->firstFace; i <= level->lastFace; ++i) {
        const BspFace& f = level->faces[i];
        if (!isDrawnFace(f) || f.normal[2] < 0.1f) continue;
        for (int k = 0; k < f.numVertices; ++k) {
            const BspVertex& v = level->vertices[f.firstVertex + k];
            if (v.position[2] <= 0.01f || v.position[2] >= 64.0f) continue;
            glm::vec3 centre(0.0f);
            for (int c = 0; c < f.numVertices; ++c)
                for (int a = 0; a < 3; ++a) centre[a] += level->vertices[f.firstVertex + c].position[a] / f.numVertices;
            player.x = gamePointOf(centre).x;
            player.z = gamePointOf(centre).z;
            EXPECT_TRUE(playerBlocked(world, 0.0f, 0.0f)) << "face " << i << " at height " << v.position[2];
            break;
        }
    }
}

// The world-space corners of a drawn face, in order.
std::vector<glm::vec3> facePolygon(const Level& level, const BspFace& f) {
    std::vector<glm::vec3> poly;
    for (int k = 0; k < f.numVertices; ++k) {
        const BspVertex& v = level.vertices[f.firstVertex + k];
        poly.push_back(glm::vec3(v.position[0], v.position[1], v.position[2]));
    }
    return poly;
}

// The part of a convex polygon in front of the line (a to b) in a plane, 2D.
std::vector<glm::vec2> clipPolygon(const std::vector<glm::vec2>& poly, glm::vec2 a, glm::vec2 b, float side) {
    std::vector<glm::vec2> out;
    auto inside = [&](glm::vec2 p) { return side * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) > 0; };
    for (size_t i = 0; i < poly.size(); ++i) {
        glm::vec2 p = poly[i], q = poly[(i + 1) % poly.size()];
        bool pin = inside(p), qin = inside(q);
        if (pin) out.push_back(p);
        if (pin != qin) {
            float dp = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            float dq = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
            out.push_back(p + (q - p) * (dp / (dp - dq)));
        }
    }
    return out;
}

float polygonArea(const std::vector<glm::vec2>& poly) {
    float area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const glm::vec2 &p = poly[i], &q = poly[(i + 1) % poly.size()];
        area += p.x * q.y - q.x * p.y;
    }
    return std::fabs(area) * 0.5f;
}

// Faces in one plane (either facing) that share more than a sliver of area
// flicker against each other when their pictures differ.
TEST_F(LevelDesign, NoTwoFacesOverlapInOnePlaneWithDifferentTextures) {
    std::map<std::tuple<long, long, long, long>, std::vector<int>> planes;
    for (int i = level->firstFace; i <= level->lastFace; ++i) {
        const BspFace& f = level->faces[i];
        if (!isDrawnFace(f)) continue;
        glm::vec3 n(f.normal[0], f.normal[1], f.normal[2]);
        float d = glm::dot(n, facePolygon(*level, f)[0]);
        // One key for both facings: the first non-zero component positive.
        float sign = std::fabs(n.x) > 1e-3f ? n.x : (std::fabs(n.y) > 1e-3f ? n.y : n.z);
        if (sign < 0) n = -n, d = -d;
        planes[std::make_tuple(std::lround(n.x * 1000), std::lround(n.y * 1000), std::lround(n.z * 1000),
                               std::lround(d * 4))]
            .push_back(i);
    }
    int pairs = 0;
    for (const auto& [key, faces] : planes)
        for (size_t a = 0; a < faces.size(); ++a)
            for (size_t b = a + 1; b < faces.size(); ++b) {
                const BspFace &fa = level->faces[faces[a]], &fb = level->faces[faces[b]];
                if (fa.texture == fb.texture) continue;
                glm::vec3 n(fa.normal[0], fa.normal[1], fa.normal[2]);
                glm::vec3 u = glm::normalize(glm::cross(n, std::fabs(n.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0)));
                glm::vec3 v = glm::cross(n, u);
                auto flat = [&](const BspFace& f) {
                    std::vector<glm::vec2> poly;
                    for (const glm::vec3& p : facePolygon(*level, f)) poly.push_back({glm::dot(p, u), glm::dot(p, v)});
                    return poly;
                };
                std::vector<glm::vec2> pa = flat(fa), clipped = flat(fb);
                // The winding of pa decides which side of its edges is inside.
                float winding = 0;
                for (size_t k = 0; k < pa.size(); ++k)
                    winding += pa[k].x * pa[(k + 1) % pa.size()].y - pa[(k + 1) % pa.size()].x * pa[k].y;
                const float side = winding > 0 ? 1.0f : -1.0f;
                for (size_t k = 0; k < pa.size() && clipped.size() >= 3; ++k)
                    clipped = clipPolygon(clipped, pa[k], pa[(k + 1) % pa.size()], side);
                if (clipped.size() >= 3 && polygonArea(clipped) > 1.0f && ++pairs <= 5)
                    ADD_FAILURE() << "faces " << faces[a] << " and " << faces[b] << " overlap by "
                                  << polygonArea(clipped) << " square units in the plane through "
                                  << facePolygon(*level, fa)[0].x << " " << facePolygon(*level, fa)[0].y << " "
                                  << facePolygon(*level, fa)[0].z;
            }
    EXPECT_EQ(0, pairs);
}

// The far plane is 1500 units away: from walkable places at eye height
// hardly any sight line may reach past 1450 (or leave the level).
TEST_F(LevelDesign, SightLinesAtEyeHeightEndBeforeTheFarPlane) {
    const std::vector<glm::vec2>& places = walkablePlaces(*level);
    std::mt19937 random(8);
    std::uniform_int_distribution<size_t> pick(0, places.size() - 1);
    std::uniform_real_distribution<float> turn(0.0f, 6.2831853f);
    const int lines = 20000;
    int longer = 0;
    for (int n = 0; n < lines; ++n) {
        glm::vec2 at = places[pick(random)];
        float a = turn(random);
        RayHit hit = castRay(levelRays(*level), glm::vec3(at, 64.0f), glm::vec3(std::cos(a), std::sin(a), 0), 1e5f);
        if (hit.face < 0 || hit.distance > 1450.0f) ++longer;
    }
    EXPECT_LE(longer, lines / 1000) << longer << " of " << lines << " sight lines are longer than 1450";
}

// Each face's picture repeats at its texture's own size along both of its
// axes: the size most faces of that texture use, within 5%.
TEST_F(LevelDesign, EveryFaceShowsItsTextureAtItsWorldSize) {
    std::vector<std::vector<float>> sizes(level->numTextures);
    std::vector<std::tuple<int, float, float>> faceSizes;
    for (int i = level->firstFace; i <= level->lastFace; ++i) {
        const BspFace& f = level->faces[i];
        if (!isDrawnFace(f) || f.numMeshVerts < 3) continue;
        const BspVertex* v[3];
        for (int c = 0; c < 3; ++c) v[c] = &level->vertices[f.firstVertex + level->meshVerts[f.firstMeshVert + c]];
        glm::vec3 p0(v[0]->position[0], v[0]->position[1], v[0]->position[2]);
        glm::vec3 e1 = glm::vec3(v[1]->position[0], v[1]->position[1], v[1]->position[2]) - p0;
        glm::vec3 e2 = glm::vec3(v[2]->position[0], v[2]->position[1], v[2]->position[2]) - p0;
        // The in-plane gradient of each texture coordinate from the two edges.
        float g11 = glm::dot(e1, e1), g12 = glm::dot(e1, e2), g22 = glm::dot(e2, e2), det = g11 * g22 - g12 * g12;
        float repeat[2];
        for (int k = 0; k < 2; ++k) {
            float d1 = v[1]->texCoord[k] - v[0]->texCoord[k], d2 = v[2]->texCoord[k] - v[0]->texCoord[k];
            glm::vec3 gradient = (e1 * (g22 * d1 - g12 * d2) + e2 * (g11 * d2 - g12 * d1)) / det;
            repeat[k] = 1.0f / glm::length(gradient);
        }
        sizes[f.texture].push_back(repeat[0]);
        sizes[f.texture].push_back(repeat[1]);
        faceSizes.push_back({i, repeat[0], repeat[1]});
    }
    std::vector<float> usual(sizes.size(), 0.0f);
    for (size_t t = 0; t < sizes.size(); ++t) {
        if (sizes[t].empty()) continue;
        std::nth_element(sizes[t].begin(), sizes[t].begin() + sizes[t].size() / 2, sizes[t].end());
        usual[t] = sizes[t][sizes[t].size() / 2];
    }
    int stretched = 0;
    for (const auto& [i, s, t] : faceSizes) {
        float size = usual[level->faces[i].texture];
        if ((std::fabs(s / size - 1) > 0.05f || std::fabs(t / size - 1) > 0.05f) && ++stretched <= 5)
            ADD_FAILURE() << "face " << i << " repeats every " << s << " x " << t << " instead of " << size;
    }
    EXPECT_EQ(0, stretched);
}

// The lights the entity text names, in the file's frame, with their reach.
struct EntityLight {
    glm::vec3 origin;
    float value;
};

std::vector<EntityLight> entityLights(const std::string& entities) {
    std::vector<EntityLight> lights;
    size_t at = 0;
    while ((at = entities.find("\"classname\" \"light\"", at)) != std::string::npos) {
        size_t end = entities.find('}', at);
        std::string block = entities.substr(at, end - at);
        EntityLight light{};
        size_t o = block.find("\"origin\" \""), l = block.find("\"light\" \"");
        std::sscanf(block.c_str() + o + 10, "%f %f %f", &light.origin.x, &light.origin.y, &light.origin.z);
        std::sscanf(block.c_str() + l + 9, "%f", &light.value);
        lights.push_back(light);
        at = end;
    }
    return lights;
}

// The brightest channel of any texel of a face's lightmap block.
int brightestTexel(const Level& level, const BspFace& f) {
    int brightest = 0;
    for (int y = 0; y < f.lightmapSize[1]; ++y)
        for (int x = 0; x < f.lightmapSize[0]; ++x) {
            const uint8_t* t = &level.lightmapBytes[static_cast<size_t>(f.lightmap) * bspLightmapBytes +
                                                    ((f.lightmapStart[1] + y) * 128 + f.lightmapStart[0] + x) * 3];
            brightest = std::max({brightest, int(t[0]), int(t[1]), int(t[2])});
        }
    return brightest;
}

// Every face a player at eye height can look at gets direct light: some
// lamp in front of it, in reach of its "light" value, is seen from a point
// of the face, and the face's lightmap is brighter than the ambient term there.
TEST_F(LevelDesign, EveryFaceThePlayerSeesGetsDirectLightFromALamp) {
    const std::vector<EntityLight> lights = entityLights(level->entities);
    ASSERT_GE(lights.size(), 5u);
    // The worldspawn's "_color" is the ambient term, 0..1 per channel.
    glm::vec3 ambient(0.0f);
    size_t colour = level->entities.find("\"_color\" \"");
    ASSERT_NE(std::string::npos, colour);
    std::sscanf(level->entities.c_str() + colour + 10, "%f %f %f", &ambient.x, &ambient.y, &ambient.z);
    const int ambientByte = static_cast<int>(std::lround(std::max({ambient.x, ambient.y, ambient.z}) * 255));
    int dark = 0;
    for (int i = level->firstFace; i <= level->lastFace; ++i) {
        const BspFace& f = level->faces[i];
        if (!isDrawnFace(f)) continue;
        std::vector<glm::vec3> poly = facePolygon(*level, f);
        glm::vec3 n(f.normal[0], f.normal[1], f.normal[2]), centre(0.0f);
        for (const glm::vec3& p : poly) centre += p / static_cast<float>(poly.size());
        // Tops above the eye and bottoms below it are out of sight.
        if ((n.z > 0.5f && centre.z > 64.0f) || (n.z < -0.5f && centre.z < 64.0f)) continue;
        bool lit = false;
        // A grid over the face (a fan for other shapes), so a face partly hidden is judged by its open part.
        std::vector<glm::vec3> samples = {centre};
        for (size_t k = 0; k < poly.size(); ++k)
            for (float a : {0.25f, 0.5f, 0.75f, 0.95f})
                for (float b : {0.0f, 0.5f}) samples.push_back(glm::mix(centre, glm::mix(poly[k], poly[(k + 1) % poly.size()], b), a));
        for (const glm::vec3& s : samples)
            for (const EntityLight& light : lights) {
                glm::vec3 to = light.origin - s;
                float distance = glm::length(to);
                if (lit || distance < 1 || distance > light.value * 1.8f || glm::dot(to, n) <= 0) continue;
                RayHit hit = castRay(levelRays(*level), s + n * 0.5f, to / distance, distance);
                // The light sits inside its lantern, whose faces the ray may meet just before it.
                lit = hit.face < 0 || hit.distance >= distance - 20.0f;
            }
        // Small parts (lamp canopies, the edges of trim) may make do with a lamp's bounce: brighter than the ambient term.
        glm::vec3 twiceArea(0.0f);
        for (size_t k = 1; k + 1 < poly.size(); ++k) twiceArea += glm::cross(poly[k] - poly[0], poly[k + 1] - poly[0]);
        if (!lit && glm::length(twiceArea) < 2 * 2048.0f) lit = brightestTexel(*level, f) >= ambientByte + 8;
        if (!lit && ++dark <= 5)
            ADD_FAILURE() << "face " << i << " at " << centre.x << " " << centre.y << " " << centre.z
                          << " gets no direct light";
    }
    EXPECT_EQ(0, dark);
}

// The drawn faces' lightmaps are bright on the whole, with lit and shaded parts far apart.
TEST_F(LevelDesign, LightmapsAreBrightWithContrast) {
    std::vector<int> texels;
    for (int i = level->firstFace; i <= level->lastFace; ++i) {
        const BspFace& f = level->faces[i];
        if (!isDrawnFace(f) || f.lightmap < 0) continue;
        for (int y = 0; y < f.lightmapSize[1]; ++y)
            for (int x = 0; x < f.lightmapSize[0]; ++x) {
                const uint8_t* t = &level->lightmapBytes[static_cast<size_t>(f.lightmap) * bspLightmapBytes +
                                                         ((f.lightmapStart[1] + y) * 128 + f.lightmapStart[0] + x) * 3];
                texels.push_back((t[0] + t[1] + t[2]) / 3);
            }
    }
    ASSERT_FALSE(texels.empty());
    std::sort(texels.begin(), texels.end());
    double mean = 0;
    for (int t : texels) mean += t / static_cast<double>(texels.size());
    EXPECT_GE(mean, 80.0);
    EXPECT_GE(texels[texels.size() * 9 / 10] - texels[texels.size() / 10], 60);
}

// The first view after the intro looks into the level, not at a wall: down
// the view a far wall stands more than 600 units away, the player can walk a
// long way forward, and a lamp, the first item place and an enemy's start
// stand in the view with nothing in front of them.
TEST_F(LevelDesign, TheFirstViewLooksDownAHallAtALampTheItemAndAnEnemy) {
    const glm::vec3 eye(player.x, -player.z, player.y);
    const glm::vec3 ahead(sinDegrees(player.heading), cosDegrees(player.heading), 0.0f);
    const glm::vec3 right(ahead.y, -ahead.x, 0.0f);
    RayHit far = castRay(levelRays(*level), eye, ahead, 1e5f);
    ASSERT_GE(far.face, 0);
    EXPECT_GT(far.distance, 600.0f);
    EXPECT_LT(far.distance, 1450.0f);

    // The projection's 60 degrees up and down on a 4:3 screen, a margin off each edge.
    const float tanUp = std::tan(glm::radians(30.0f)) * 0.9f, tanSide = tanUp * 4.0f / 3.0f;
    auto inSight = [&](glm::vec3 point, float nearEnough) {
        const glm::vec3 to = point - eye;
        const float depth = glm::dot(to, ahead), distance = glm::length(to);
        if (depth < 50.0f || std::fabs(glm::dot(to, right)) > depth * tanSide || std::fabs(to.z) > depth * tanUp)
            return false;
        RayHit hit = castRay(levelRays(*level), eye, to / distance, distance);
        return hit.face < 0 || hit.distance >= distance - nearEnough;
    };
    int lamps = 0;
    for (const EntityLight& light : entityLights(level->entities)) lamps += inSight(light.origin, 20.0f);
    EXPECT_GE(lamps, 1);
    EXPECT_TRUE(inSight(glm::vec3(startItems[0].x, -startItems[0].z, startItems[0].y), 0.0f));
    int enemiesSeen = 0;
    for (const EnemyStart& s : enemyStarts) enemiesSeen += inSight(filePointOf(glm::vec3(s.x, s.y, s.z)), 0.0f);
    EXPECT_GE(enemiesSeen, 1);

    int steps = 0;
    const float c = cosDegrees(player.heading), si = sinDegrees(player.heading);
    while (steps < 100 && !playerBlocked(world, 6.0f * c, 6.0f * si)) {
        player.z -= 5.0f * c;
        player.x += 5.0f * si;
        ++steps;
    }
    EXPECT_EQ(100, steps) << "the walk ahead ends after " << steps * 5 << " units";
}

// Each lamp shows itself: a face next to the light glows at full strength.
TEST_F(LevelDesign, EveryLampHasAFullBrightGlowNextToItsLight) {
    for (const EntityLight& light : entityLights(level->entities)) {
        bool glows = false;
        for (int i = level->firstFace; i <= level->lastFace && !glows; ++i) {
            const BspFace& f = level->faces[i];
            if (!isDrawnFace(f) || f.lightmap < 0) continue;
            glm::vec3 centre(0.0f);
            for (const glm::vec3& p : facePolygon(*level, f)) centre += p / static_cast<float>(f.numVertices);
            if (glm::length(centre - light.origin) > 40.0f) continue;
            int bright = 0;
            for (int y = 0; y < f.lightmapSize[1]; ++y)
                for (int x = 0; x < f.lightmapSize[0]; ++x) {
                    const uint8_t* t = &level->lightmapBytes[static_cast<size_t>(f.lightmap) * bspLightmapBytes +
                                                             ((f.lightmapStart[1] + y) * 128 + f.lightmapStart[0] + x) * 3];
                    bright += std::max({t[0], t[1], t[2]}) >= 250;
                }
            glows = bright == f.lightmapSize[0] * f.lightmapSize[1];
        }
        EXPECT_TRUE(glows) << "the light at " << light.origin.x << " " << light.origin.y << " " << light.origin.z;
    }
}

}  // namespace
