#pragma once
// OBJ/MTL character models: a line-based subset of Wavefront OBJ with one
// flat diffuse colour per triangle, laid out as per-corner arrays.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

constexpr int maxMaterials = 100;
constexpr float modelScale = 10.0f;

struct Material {
    std::string name;
    float diffuse[3] = {0, 0, 0};
};

struct ObjFace {
    int32_t positionIndex[3];
    int32_t texCoordIndex[3];
    int32_t normalIndex[3];
    float color[3];
};

struct Model {
    int32_t numPositions = 0;
    std::vector<float> positions;  // 3 per position, scaled
    int32_t numNormals = 0;
    std::vector<float> normals;    // 3 per normal
    int32_t numFaces = 0;
    std::vector<ObjFace> faces;
    int32_t numMaterials = 0;
    std::vector<Material> materials;
    int32_t numTexCoords = 0;
    std::vector<float> texCoords;  // 2 per coordinate
    glm::vec3 min{10000.0f};
    glm::vec3 max{-10000.0f};
    glm::vec3 halfSize{0.0f};
    glm::vec3 center{0.0f};
    std::vector<float> vertexArray;   // x, y, z, 1 per corner
    int32_t vertexArrayLength = 0;
    std::vector<float> normalArray;   // x, y, z, 1 per corner
    int32_t normalArrayLength = 0;
    std::vector<float> colorArray;    // r, g, b per corner
    int32_t colorArrayLength = 0;
    std::vector<int32_t> indexArray;  // 0, 1, 2, ... per corner
    int32_t indexCount = 0;
};

// Parses an MTL text and an OBJ text into a model, printing the loader's log.
// A null text stands for a file that could not be opened. The paths are only
// logged. One entry point for files, tests and fuzzers.
void parseModel(const std::string* mtlText, const std::string& mtlPath,
                const std::string* objText, const std::string& objPath, Model& model);

// The load the game runs: "models\" + mtlName, then "models\" + objName.
Model loadModel(const std::string& objName, const std::string& mtlName);
