#pragma once
// Small levels built from solid boxes, wedges and upright quads of the
// game's frame, with brush models and entities for triggers, for the tests
// that walk the player without a window.

#include <algorithm>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "assets/frame_turn.h"
#include "assets/level.h"
#include "support/level_records.h"

// Where every walk starts: on the floor (y 0) with the eye 40 above it, looking along +x.
inline constexpr float startX = 100.0f;
inline constexpr float startZ = -200.0f;
inline constexpr float eyeHeight = 40.0f;

// A level built from solid boxes, wedges and upright quads of the game's
// frame, with brush models and entities for the triggers.
struct Scene {
    std::vector<BspVertex> vertices;
    std::vector<int32_t> meshVerts;
    std::vector<BspFace> faces;
    std::vector<BspModel> models;
    std::string entities;
    float startFloor = 0.0f;

    // Triangles over the given corners (indices into `corners`).
    void addMesh(const std::vector<glm::vec3>& corners, const std::vector<int32_t>& triangles) {
        const int32_t first = int32_t(vertices.size()), firstMesh = int32_t(meshVerts.size());
        for (const glm::vec3& c : corners) vertices.push_back(fileVertex(c.x, c.y, c.z));
        meshVerts.insert(meshVerts.end(), triangles.begin(), triangles.end());
        faces.push_back(makeFace(3, 0, first, int32_t(corners.size()), firstMesh, int32_t(triangles.size())));
    }
    void addBox(glm::vec3 a, glm::vec3 b) {
        addMesh({{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z},
                 {a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}},
                {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 4, 5, 0, 5, 1,
                 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3, 3, 7, 4, 3, 4, 0});
    }
    // A ramp rising along +x from (x0, 0) to (x0 + run, height) across z0..z1, with its back and sides.
    void addRamp(float x0, float run, float height, float z0, float z1) {
        const float x1 = x0 + run;
        addMesh({{x0, 0, z0}, {x1, 0, z0}, {x1, height, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, height, z1}},
                {0, 2, 5, 0, 5, 3, 1, 4, 5, 1, 5, 2, 0, 1, 2, 3, 5, 4});
    }
    // An upright quad across x at `x`, from z0 to z1 and y 0 to top.
    void addWallAcrossX(float x, float top, float z0, float z1) {
        addMesh({{x, 0, z0}, {x, top, z0}, {x, top, z1}, {x, 0, z1}}, {0, 1, 2, 0, 2, 3});
    }
    // A brush model over the box (game frame), named "*N" by its index.
    int addModel(glm::vec3 a, glm::vec3 b) {
        BspModel model{};
        const glm::vec3 fa = filePointOf(a), fb = filePointOf(b);
        for (int q = 0; q < 3; ++q) {
            model.mins[q] = std::min(fa[q], fb[q]);
            model.maxs[q] = std::max(fa[q], fb[q]);
        }
        models.push_back(model);
        return int(models.size()) - 1;
    }
    // A brush model of its own faces: a solid box (game frame), its faces
    // after every world face, as a map compiler writes them. Add the world's
    // boxes first.
    int addMovingBox(glm::vec3 a, glm::vec3 b) {
        if (worldFaces < 0) worldFaces = int32_t(faces.size());
        const int index = addModel(a, b);
        models[size_t(index)].firstFace = int32_t(faces.size());
        models[size_t(index)].numFaces = 1;
        addBox(a, b);
        return index;
    }
    int32_t worldFaces = -1;  // the faces before the first brush model's, -1 for all
    static std::string origin(glm::vec3 game) {
        const glm::vec3 f = filePointOf(game);
        return std::to_string(f.x) + " " + std::to_string(f.y) + " " + std::to_string(f.z);
    }

    Level level() const {
        Level built = levelOf(vertices, meshVerts, faces);
        built.models = models;
        built.numModels = int32_t(models.size());
        built.entities = entities;
        if (worldFaces >= 0) built.lastFace = worldFaces - 1;
        // The level's start is the walks' start: the game's (100, 40, -200).
        built.playerStart[0] = 90;
        built.playerStart[1] = 170;
        built.playerStart[2] = 40;
        return built;
    }
};

// The ground every scene has: y 0 from x -1000 to 3000.
inline Scene ground() {
    Scene scene;
    scene.models.push_back(BspModel{});
    scene.addBox({-1000, -16, -600}, {3000, 0, 200});
    return scene;
}

// A pit of lava at x 150..170: a hurt trigger over the ground.
inline Scene lavaPit() {
    Scene scene = ground();
    const int pit = scene.addModel({150, -8, -240}, {170, 8, -160});
    scene.entities = "{\n\"classname\" \"worldspawn\"\n}\n{\n\"classname\" \"trigger_hurt\"\n\"dmg\" \"10\"\n\"model\" \"*" +
                     std::to_string(pit) + "\"\n}\n";
    return scene;
}
