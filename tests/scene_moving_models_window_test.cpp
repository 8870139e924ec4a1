// A real map's moving brush models (oa_dm1 with its pictures, installed with
// tools/install_map over the default level in the test's fresh data folder):
// drawn where their movers put them, culled there and not by the visibility
// of their resting place, and at rest drawn as if nothing moved.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "app/frame_present.h"
#include "assets/frame_turn.h"
#include "assets/level.h"
#include "game/movers.h"
#include "gfx/options.h"
#include "render/scene.h"
#include "support/real_maps.h"
#include "support/scene_world.h"

namespace fs = std::filesystem;

namespace {

const char* const mapName = "oa_dm1";
const char* const pictureArchives[] = {"/usr/share/games/openarena/baseoa/pak0.pk3",
                                       "/usr/share/games/openarena/baseoa/pak4-textures.pk3",
                                       "/usr/share/games/openarena/baseoa/pak6-patch085.pk3"};

// The bounds of a brush model's batches at rest; false when it has none.
bool restingBounds(int32_t model, Box& bounds) {
    bool found = false;
    const LevelGpu& gpu = sceneOwner().levelGpu;
    for (size_t r = 0; r < gpu.runs.size(); ++r) {
        if (gpu.runs[r].brushModel != model) continue;
        if (found) growBox(bounds, gpu.runBounds[r]);
        else bounds = gpu.runBounds[r];
        found = true;
    }
    return found;
}

// The frame seen from `eye` towards `at`, without the figure, saved for a
// person to look at.
Picture shotFrom(const glm::vec3& eye, const glm::vec3& at, const std::string& name) {
    SceneCamera camera;
    camera.view = glm::lookAt(eye, at, glm::vec3(0.0f, 1.0f, 0.0f));
    camera.figureShown = false;
    Quendorax& owner = sceneOwner();
    for (int frame = 0; frame < 2; ++frame) {
        renderScene(owner.renderer, camera, world, sceneModels(), owner.level, owner.levelGpu, owner.characters);
        presentFrame(owner.window);
    }
    glFinish();
    Picture picture;
    EXPECT_TRUE(grabScreen(picture));
    savePicture(picture, sceneScreenshotDirectory() + "/moving_" + name + ".png");
    return picture;
}

// An eye in the open, `reach` units from `middle` along one of the four
// level directions, a little above it.
glm::vec3 eyeInTheOpen(const glm::vec3& middle, float reach) {
    const LevelVisibility& visibility = sceneOwner().level.visibility;
    const glm::vec3 ways[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& way : ways) {
        const glm::vec3 eye = middle + way * reach + glm::vec3(0.0f, 24.0f, 0.0f);
        const int32_t leaf = leafAt(visibility, filePointOf(eye));
        if (leaf >= 0 && visibility.leafs[size_t(leaf)].cluster >= 0) return eye;
    }
    return middle + ways[0] * reach;
}

}  // namespace

TEST(SceneMovingModelsWindowTest, AMovedModelIsDrawnWhereItsMoverIs) {
    const std::string installer = std::string(QX_BINARY_DIR) + "/tools/install_map";
    if (!fs::exists(installer)) GTEST_SKIP() << "build the install_map target first";
    if (!fs::exists(realMapsArchive)) GTEST_SKIP() << "openarena-081-maps is not installed";
    for (const char* archive : pictureArchives)
        if (!fs::exists(archive)) GTEST_SKIP() << archive << " is not installed";
    ASSERT_TRUE(startSceneWorld([&](const std::string& dir) {
        std::string command = installer + " --data '" + dir + "' --map " + mapName + " '" + realMapsArchive + "'";
        for (const char* archive : pictureArchives) command += std::string(" '") + archive + "'";
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    })) << sceneWorldLog();
    resetSceneWorld();
    options.enemyMovement = false;

    const Level& level = sceneOwner().level.level;
    int32_t model = 0;
    Box rest;
    for (size_t m = 1; m < level.movingModels.size() && model == 0; ++m)
        if (level.movingModels[m] && restingBounds(int32_t(m), rest)) model = int32_t(m);
    if (model == 0) GTEST_SKIP() << mapName << " has no moving brush model";
    // Where it rests says nothing of where it is seen from once it moves.
    const LevelGpu& gpu = sceneOwner().levelGpu;
    for (size_t r = 0; r < gpu.runs.size(); ++r) {
        if (gpu.runs[r].brushModel != 0) {
            EXPECT_EQ(gpu.runAlwaysSeen[r], 1) << "batch " << r;
        }
    }
    const glm::vec3 middle = boxCentre(rest);
    const glm::vec3 size = rest.maxs - rest.mins;
    const float rise = size.y + 16.0f;
    const glm::vec3 eye = eyeInTheOpen(middle, std::max(size.x, size.z) + 160.0f);
    const glm::vec3 lookAt = middle + glm::vec3(0.0f, rise * 0.5f, 0.0f);

    world.movers.movers.clear();
    const Picture without = shotFrom(eye, lookAt, "none");
    Mover mover;
    mover.model = model;
    world.movers.movers.push_back(mover);
    const Picture atRest = shotFrom(eye, lookAt, "at_rest");
    EXPECT_EQ(differingShare(without, atRest, 0), 0.0) << "model " << model;

    world.movers.movers[0].place.offset = glm::vec3(0.0f, rise, 0.0f);
    options.frustumCulling = true;
    const Picture raised = shotFrom(eye, lookAt, "raised");
    EXPECT_GT(differingShare(raised, atRest, 8), 0.001) << "model " << model;
    options.frustumCulling = false;
    const Picture raisedUnculled = shotFrom(eye, lookAt, "raised_unculled");
    EXPECT_EQ(differingShare(raised, raisedUnculled, 0), 0.0);
    // Face by face from client memory: the same picture.
    sceneOwner().levelGpu.drawFromBuffer = false;
    const Picture raisedFromMemory = shotFrom(eye, lookAt, "raised_from_memory");
    sceneOwner().levelGpu.drawFromBuffer = true;
    EXPECT_EQ(differingShare(raised, raisedFromMemory, 0), 0.0);

    // Carried far above the map, where its resting place is behind the eye's
    // view: still drawn, culled or not.
    const glm::vec3 far(0.0f, 4096.0f, 0.0f);
    world.movers.movers[0].place.offset = far;
    const glm::vec3 farEye = eye + far;
    options.frustumCulling = true;
    const Picture farCulled = shotFrom(farEye, middle + far, "far_culled");
    options.frustumCulling = false;
    const Picture farUnculled = shotFrom(farEye, middle + far, "far_unculled");
    EXPECT_EQ(differingShare(farCulled, farUnculled, 0), 0.0);
    world.movers.movers.clear();
    options.frustumCulling = true;
    const Picture farEmpty = shotFrom(farEye, middle + far, "far_empty");
    EXPECT_GT(differingShare(farCulled, farEmpty, 8), 0.001);
}
