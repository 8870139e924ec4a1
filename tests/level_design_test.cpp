// The game's own level, data/maps/q3dm1.bsp, read through the real parse and
// played with the game's own collision and enemy walk: the file is a
// complete and consistent BSP, every start box is clear, the enemies patrol
// without getting stuck, and the player can walk from the start to both item
// places and to every enemy's patrol.

#include <gtest/gtest.h>

#include <IL/il.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <queue>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/camera.h"
#include "app/options.h"
#include "assets/level.h"
#include "assets/model.h"
#include "game/collision.h"
#include "game/enemies.h"
#include "game/game_state.h"
#include "support/real_maps.h"

namespace {

const std::string dataDir = std::string(QX_SOURCE_DIR) + "/data/";

// Reads a whole text file; false when it cannot be opened.
bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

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
    if (readText(dataDir + "models/char1.obj", obj) && readText(dataDir + "models/char1.mtl", mtl)) {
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
        testing::internal::CaptureStdout();
        parseLevel(bytes->data(), bytes->size(), "maps\\q3dm1.bsp", *level);
        testing::internal::GetCapturedStdout();
        character = new Model(characterModel());
        playerCollisionModel = *character;
        for (int i = 0; i < enemyTotal; ++i) {
            enemyModels[i] = *character;
            enemies[i].model = &enemyModels[i];
        }
        currentLevel = level;
        buildCollisionWorld(*level);
    }

    void SetUp() override {
        ASSERT_FALSE(level->failed);
        resetGameRecords();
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
    const BspModel& world = level->models[0];
    EXPECT_EQ(0, level->firstFace);
    EXPECT_LE(world.numFaces, 3000);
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
        if (f.type == 1 || f.type == 3) {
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
        if (f.type == 2) {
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
        EXPECT_FALSE(boxHitsLevel(boxCentre(s.x, s.y, s.z), boxHalf())) << "enemy " << i;
    }
    EXPECT_FALSE(playerBlocked(0.0f, 0.0f));
    EXPECT_FALSE(playerBlocked(6.0f * cosDegrees(player.heading), 6.0f * sinDegrees(player.heading)));
    for (const Item& item : startItems) EXPECT_FALSE(boxHitsLevel(boxCentre(item.x, 48.0f, item.z), boxHalf()));
}

TEST_F(LevelDesign, EnemiesPatrolLongLinesInsideTheLevel) {
    const BspModel& world = level->models[0];
    // The world box in the game's frame: x, then the file's z as y, then -y as z.
    const glm::vec3 low(world.mins[0], world.mins[2], -world.maxs[1]);
    const glm::vec3 high(world.maxs[0], world.maxs[2], -world.mins[1]);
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
        walkEnemies();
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
            ok = !playerBlocked(6.0f * c, 6.0f * si);
            if (ok) {
                player.z = player.z - 5.0f * c;
                player.x = player.x + 5.0f * si;
                ok = !playerBlocked(0.0f, 0.0f);
            }
        }
        if (ok) next.push_back({player.x, player.z, s.heading});
        for (float d : {-turn, turn}) {
            float a = s.heading - 90.0f;
            WalkState t{s.x + sinDegrees(a) * d, s.z - cosDegrees(a) * d, s.heading + d};
            player.x = t.x;
            player.z = t.z;
            if (!playerBlocked(0.0f, 0.0f)) next.push_back(t);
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
    EXPECT_TRUE(withinRange(600.0f - 90.0f, player.y, -1600.0f, startItems[0].x, startItems[0].y, startItems[0].z));

    std::vector<glm::vec2> patrols;
    for (const EnemyStart& s : enemyStarts) patrols.push_back({s.x, s.z});
    SetUp();
    std::vector<bool> near = reachable(patrols, 150.0f);
    for (int i = 0; i < enemyTotal; ++i) EXPECT_TRUE(near[i]) << "enemy " << i << "'s start";
}

}  // namespace
