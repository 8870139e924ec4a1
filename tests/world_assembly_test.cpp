// World assembly in a temporary working directory with fixture models: the
// player's start, the first camera, the 17 model loads with one frame file
// missing, the enemies, the item, the bomb slots and the bounds lines.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "game/camera.h"
#include "app/world_assembly.h"
#include "game/start_places.h"
#include "support/game_fixture.h"
#include "support/level_records.h"

namespace fs = std::filesystem;

namespace {

// A small model: a box from (-1, 0, -1) to (1, 4, 1) before the scale of 10.
const char* fixtureObj =
    "v -1 0 -1\nv 1 0 -1\nv 1 4 1\nv -1 4 1\nvn 0 1 0\nvt 0 0\n"
    "usemtl red\nf 1/1/1 2/1/1 3/1/1\nf 1/1/1 3/1/1 4/1/1\n";
// The name red must match the usemtl line in fixtureObj.
const char* fixtureMtl = "newmtl red\nKd 1 0 0\n";

// The fixture gives assembleWorld a folder of its own to load from and a one-triangle level. The
// tests pass no model path, so the loads find the small files only because SetUp makes that folder
// the working directory.
class WorldAssembly : public GameFixture {
protected:
    fs::path previousDirectory;
    fs::path directory;

    void SetUp() override {
        GameFixture::SetUp();
        resetGameRecords(world);
        previousDirectory = fs::current_path();
        // The process id keeps test processes that run side by side out of each other's folder;
        // one left over under the same id is emptied first.
        directory = fs::temp_directory_path() / ("qx_world_assembly_" + std::to_string(getpid()));
        fs::remove_all(directory);
        fs::create_directories(directory / "models");
        // char1_f3 is left out on purpose. It gets only its .mtl below, so each load of its .obj
        // fails and the assembly has to carry on without it.
        const std::vector<std::string> baseNames = {"char1", "char1_f1", "char1_f2", "char1_f4", "char1_f5"};
        for (const std::string& name : baseNames) {
            std::ofstream(directory / "models" / (name + ".obj")) << fixtureObj;
            std::ofstream(directory / "models" / (name + ".mtl")) << fixtureMtl;
        }
        std::ofstream(directory / "models" / "char1_f3.mtl") << fixtureMtl;
        fs::current_path(directory);

        // From here to the end of SetUp this local hides the fixture's own world, which
        // resetGameRecords was given above.
        BspModel world{};
        const float mins[3] = {-100.0f, -200.0f, -300.0f};
        const float maxs[3] = {100.0f, 200.0f, 300.0f};
        for (int q = 0; q < 3; ++q) {
            world.mins[q] = mins[q];
            world.maxs[q] = maxs[q];
        }
        level.models = {world};
        level.numModels = 1;
        // One floor triangle under the start, so the collision world is seen to be built.
        level.vertices = {fileVertex(-500, 0, -500), fileVertex(500, 0, -500), fileVertex(0, 0, 500)};
        level.meshVerts = {0, 1, 2};
        level.faces = {makeFace(1, 0, 0, 0, 0, 3)};
        level.firstFace = 0;
        level.lastFace = 0;
    }

    // The old working directory comes back before the folder is removed, so the process never
    // stands in a deleted one and later relative paths still resolve.
    void TearDown() override {
        fs::current_path(previousDirectory);
        fs::remove_all(directory);
        for (Model& model : characterFrames) model = Model{};
        for (Model& model : enemyModels) model = Model{};
        models.playerCollisionModel = Model{};
        GameFixture::TearDown();
    }
};

}  // namespace

TEST_F(WorldAssembly, StartCameraModelsEnemiesItemBombsAndBounds) {
    const std::string out = captureOutput([&] { assembleWorld(world, models, level); });

    EXPECT_EQ(player.x, -54.0f);
    EXPECT_EQ(player.y, 24.0f);
    EXPECT_EQ(player.z, -158.0f);
    EXPECT_EQ(player.heading, 90.0f);
    EXPECT_EQ(player.animFrame, 0);
    // The view matrix must take the eye's own place to the origin. The w of 1 lets the translation
    // act; the direction below has w 0, so only the rotation counts there, and heading 90 turns
    // world +x into -z, straight ahead for the camera.
    const glm::vec4 eye = viewOf(player) * glm::vec4(-54.0f, 24.0f, -158.0f, 1.0f);
    EXPECT_NEAR(glm::length(glm::vec3(eye)), 0.0f, 1e-4f);
    const glm::vec4 ahead = viewOf(player) * glm::vec4(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(ahead.x, 0.0f, 1e-6f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-6f);
    EXPECT_NEAR(ahead.z, -1.0f, 1e-6f);
    EXPECT_EQ(viewOf(player), cameraMatrix(glm::vec3(-54.0f, 24.0f, -158.0f), 90.0f, 0.0f));

    // 11 frames, the collision model and 5 enemy models, each loaded anew.
    const std::vector<std::string> loads = linesStartingWith(out, "Loading model from file: ");
    // Slot 0 is char1, slots 1 to 5 and 6 to 10 each run through f1 to f5, and the last six loads
    // are the collision model and the enemies: 1 + 5 + 5 + 6 = 17. The missing f3 therefore falls
    // on slots 3 and 8.
    const std::vector<std::string> order = {"char1", "char1_f1", "char1_f2", "char1_f3", "char1_f4", "char1_f5",
                                            "char1_f1", "char1_f2", "char1_f3", "char1_f4", "char1_f5",
                                            "char1", "char1", "char1", "char1", "char1", "char1"};
    ASSERT_EQ(loads.size(), order.size());
    // The log shows a backslash in each path, yet the files lie in a models subfolder and are
    // found, as the face counts below prove.
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(loads[i], "Loading model from file: models\\" + order[i] + ".obj") << i;
    EXPECT_EQ(countOf(out, "Error opening file: models\\char1_f3.obj\n"), 2);
    // A frame whose file is missing keeps its slot with no faces, so the later frames do not move
    // up; the others hold the fixture's two triangles.
    for (int slot = 0; slot < characterFrameTotal; ++slot)
        EXPECT_EQ(characterFrames[slot].numFaces, (slot == 3 || slot == 8) ? 0 : 2) << slot;
    EXPECT_EQ(models.playerCollisionModel.numFaces, 2);
    // The fixture box is 4 high, so half of it is 2, and the scale of 10 makes 20.
    EXPECT_EQ(models.playerCollisionModel.halfSize[1], 20.0f);
    EXPECT_EQ(playerCollisionModel.half[1], 20.0f);

    EXPECT_EQ(game.enemyCount, 5);
    for (int i = 0; i < enemyTotal; ++i) {
        EXPECT_EQ(enemies[i].model, i) << i;
        EXPECT_EQ(enemyModels[i].numFaces, 2) << i;
        // The box that the rules use for an enemy must have the half height of that enemy's own
        // loaded model.
        EXPECT_EQ(world.rules.enemyBoxes[i].half[1], enemyModels[i].halfSize[1]) << i;
        EXPECT_EQ(enemies[i].x, enemyStarts[i].x) << i;
        EXPECT_EQ(enemies[i].y, 48.0f) << i;
        EXPECT_EQ(enemies[i].z, enemyStarts[i].z) << i;
        EXPECT_EQ(enemies[i].heading, enemyStarts[i].heading) << i;
        EXPECT_FALSE(enemies[i].skipChecks) << i;
        EXPECT_EQ(enemies[i].skipCount, 0) << i;
    }
    // The loop above compares with enemyStarts itself and would follow a changed table; these
    // plain numbers would not.
    EXPECT_EQ(enemies[2].heading, 60.0f);
    EXPECT_EQ(enemies[3].x, 1097.0f);

    // The scale is applied to a point first and the translation after it, so the item grows
    // tenfold while its place stays at 600, 64, -1600.
    const glm::mat4 item = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(600.0f, 64.0f, -1600.0f)),
                                      glm::vec3(10.0f));
    EXPECT_EQ(itemMatrixOf(game.itemShown), item);
    EXPECT_EQ(game.bombSlots, 5);
    for (const Bomb& bomb : bombs) EXPECT_FALSE(bomb.active);

    // The file's x, y, z are printed as x, z, -y: mins -100, -200, -300 become -100, -300, 200.
    // The two lines are not sorted again afterwards, so the last number of MINS is the larger one.
    // They must also be the very last output of the assembly.
    const std::string bounds = "MINS: -100, -300, 200\nMAXS: 100, 300, -200\n\n";
    ASSERT_GE(out.size(), bounds.size());
    EXPECT_EQ(out.substr(out.size() - bounds.size()), bounds);

    // The floor lies at height 0. A box reaching 10 each way from height 10 just touches it, while
    // one at height 30 ends at 20 and stays clear.
    EXPECT_TRUE(boxHitsLevel(world, glm::vec3(0.0f, 10.0f, 0.0f), glm::vec3(10.0f)));
    EXPECT_FALSE(boxHitsLevel(world, glm::vec3(0.0f, 30.0f, 0.0f), glm::vec3(10.0f)));
}

TEST_F(WorldAssembly, BoundsInTheDefaultFloatFormat) {
    level.models[0].mins[0] = -1234.5678f;
    level.models[0].mins[1] = 0.1f;
    level.models[0].mins[2] = 1e7f;
    level.models[0].maxs[0] = 0.0f;
    // Negating the file's y turns this minus zero into a plain zero, so the line ends in 0 and not
    // in -0.
    level.models[0].maxs[1] = -0.0f;
    level.models[0].maxs[2] = 2.5f;
    const std::string out = captureOutput([&] { assembleWorld(world, models, level); });
    const std::vector<std::string> mins = linesStartingWith(out, "MINS: ");
    const std::vector<std::string> maxs = linesStartingWith(out, "MAXS: ");
    ASSERT_EQ(mins.size(), 1u);
    ASSERT_EQ(maxs.size(), 1u);
    // Six significant digits cut -1234.5678 to -1234.57 and turn 1e7 into 1e+07. The file's z is
    // printed second and its negated y, -0.1, last.
    EXPECT_EQ(mins[0], "MINS: -1234.57, 1e+07, -0.1");
    EXPECT_EQ(maxs[0], "MAXS: 0, 2.5, 0");
}

// An installed map's own places: five enemies and two item places, in the
// file's frame, used at the start and again after a restart.
TEST_F(WorldAssembly, AnInstalledMapsPlacesReplaceTheLiteralRows) {
    // The first enemy has its origin before its classname, and the last one comes after an item:
    // neither the order of the keys nor the mixing of kinds may matter, and each kind is numbered
    // in its own order.
    level.entities =
        "{\n\"classname\" \"worldspawn\"\n}\n"
        "{\n\"origin\" \"100 200 48\"\n\"classname\" \"quendorax_enemy\"\n\"angle\" \"0\"\n}\n"
        "{\n\"classname\" \"quendorax_enemy\"\n\"origin\" \"-100 -200 148\"\n\"angle\" \"90\"\n}\n"
        "{\n\"classname\" \"quendorax_enemy\"\n\"origin\" \"1 2 3\"\n\"angle\" \"180\"\n}\n"
        "{\n\"classname\" \"quendorax_enemy\"\n\"origin\" \"4.5 5 6\"\n\"angle\" \"270\"\n}\n"
        "{\n\"classname\" \"quendorax_item\"\n\"origin\" \"300 400 64\"\n}\n"
        "{\n\"classname\" \"quendorax_enemy\"\n\"origin\" \"7 8 9\"\n\"angle\" \"-45\"\n}\n"
        "{\n\"classname\" \"quendorax_item\"\n\"origin\" \"-300 -400 80\"\n}\n";
    captureOutput([&] { assembleWorld(world, models, level); });
    // An origin x, y, z becomes x, z, -y, so 100 200 48 gives 100, 48, -200. The heading is 90
    // minus the angle, brought into 0 to 360: angle 180 gives -90, thus 270, and angle -45 gives
    // 135.
    const float expected[enemyTotal][4] = {
        {100, 48, -200, 90}, {-100, 148, 200, 0}, {1, 3, -2, 270}, {4.5f, 6, -5, 180}, {7, 9, -8, 135}};
    // The first round checks the places after assembly, the second after the restart at the end of
    // the first.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < enemyTotal; ++i) {
            EXPECT_EQ(enemies[i].x, expected[i][0]) << i;
            EXPECT_EQ(enemies[i].y, expected[i][1]) << i;
            EXPECT_EQ(enemies[i].z, expected[i][2]) << i;
            EXPECT_EQ(enemies[i].heading, expected[i][3]) << i;
        }
        for (int row = 0; row < itemTotal; ++row) {
            // Two places serve all the item rows by turns, even rows the first and odd rows the
            // second; the kind of each row still comes from startItems.
            const glm::vec3 place = row % 2 == 0 ? glm::vec3(300, 64, -400) : glm::vec3(-300, 80, 400);
            EXPECT_EQ(glm::vec3(game.items[row].x, game.items[row].y, game.items[row].z), place) << row;
            EXPECT_EQ(game.items[row].kind, startItems[row].kind) << row;
        }
        EXPECT_EQ(game.itemPos, glm::vec3(300, 64, -400));
        // The level plays on: enemies walk off, the item moves on; the restart brings the map's places back.
        enemies[0].x += 500.0f;
        game.itemPos = glm::vec3(0.0f);
        captureOutput([&] { restartLevel(world); });
    }
}

// Unless the entity text names all seven places, the literal rows stay.
TEST_F(WorldAssembly, IncompletePlacesKeepTheLiteralRows) {
    const std::string enemy = "{ \"classname\" \"quendorax_enemy\" \"origin\" \"1 2 3\" \"angle\" \"0\" }\n";
    const std::string item = "{ \"classname\" \"quendorax_item\" \"origin\" \"4 5 6\" }\n";
    const std::string noOrigin = "{ \"classname\" \"quendorax_item\" }\n";
    // The first text is one enemy short. The second has all seven entities, but one item lacks an
    // origin and so does not count as a place. Neither may replace even a part of the rows.
    for (const std::string& text : {enemy + enemy + enemy + enemy + item + item,
                                    enemy + enemy + enemy + enemy + enemy + item + noOrigin, std::string()}) {
        // A failure below then shows which of the texts it belongs to.
        SCOPED_TRACE(text);
        level.entities = text;
        // SetUp reset the records for the first text only; doing it in each pass keeps one
        // assembly's results from passing the checks of the next.
        resetGameRecords(world);
        captureOutput([&] { assembleWorld(world, models, level); });
        for (int i = 0; i < enemyTotal; ++i) {
            EXPECT_EQ(enemies[i].x, enemyStarts[i].x) << i;
            EXPECT_EQ(enemies[i].z, enemyStarts[i].z) << i;
            EXPECT_EQ(enemies[i].heading, enemyStarts[i].heading) << i;
        }
        for (int row = 0; row < itemTotal; ++row) EXPECT_EQ(game.items[row].x, startItems[row].x) << row;
        EXPECT_EQ(game.itemPos, startItemPos);
    }
}
