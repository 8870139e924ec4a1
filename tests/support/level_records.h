#pragma once
// Small in-memory level records for tests that build a level by hand.

#include <utility>
#include <vector>

#include "assets/level.h"

// A game-frame point (x, y, z) as the level file stores it: (x, -z, y).
inline BspVertex fileVertex(float x, float y, float z) {
    BspVertex vertex{};
    vertex.position[0] = x;
    vertex.position[1] = -z;
    vertex.position[2] = y;
    return vertex;
}

// A face drawn from mesh vertices; every other field zero.
inline BspFace meshFace(int type, int firstVertex, int firstMeshVert, int numMeshVerts) {
    BspFace face{};
    face.type = type;
    face.firstVertex = firstVertex;
    face.firstMeshVert = firstMeshVert;
    face.numMeshVerts = numMeshVerts;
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
