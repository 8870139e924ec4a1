#pragma once
// Small in-memory level records for tests that build a level by hand.

#include <string>
#include <utility>
#include <vector>

#include "assets/frame_turn.h"
#include "assets/level.h"

// A game-frame point (x, y, z) as the level file stores it: (x, -z, y).
inline BspVertex fileVertex(float x, float y, float z) {
    BspVertex vertex{};
    const glm::vec3 file = filePointOf(glm::vec3(x, y, z));
    for (int k = 0; k < 3; ++k) vertex.position[k] = file[k];
    return vertex;
}

// A face of the given type over vertices [first, first + count) and mesh
// vertices [firstMesh, firstMesh + meshCount), facing up, with no effect.
inline BspFace makeFace(int32_t type, int32_t texture, int32_t first, int32_t count, int32_t firstMesh,
                        int32_t meshCount, int32_t lightmap = 0) {
    BspFace face{};
    face.texture = texture;
    face.effect = -1;
    face.type = type;
    face.firstVertex = first;
    face.numVertices = count;
    face.firstMeshVert = firstMesh;
    face.numMeshVerts = meshCount;
    face.lightmap = lightmap;
    face.normal[2] = 1;
    return face;
}

// A level whose faces all belong to the world model.
inline Level levelOf(std::vector<BspVertex> vertices, std::vector<int32_t> meshVerts, std::vector<BspFace> faces) {
    Level level;
    level.vertices = std::move(vertices);
    level.numVertices = static_cast<int32_t>(level.vertices.size());
    level.meshVerts = std::move(meshVerts);
    level.numMeshVerts = static_cast<int32_t>(level.meshVerts.size());
    level.faces = std::move(faces);
    level.numFaces = static_cast<int32_t>(level.faces.size());
    level.firstFace = 0;
    level.lastFace = level.numFaces - 1;
    level.failed = false;
    return level;
}

// The index of the level texture called `name`, or -1.
inline int32_t levelTextureIndex(const Level& level, const std::string& name) {
    for (size_t t = 0; t < level.textures.size(); ++t)
        if (level.textures[t].name == name) return int32_t(t);
    return -1;
}
