// The OBJ/MTL parse: the log byte for byte, the lenient number and face rules
// of the format as this game reads it, the box, the per-corner arrays, and the
// guards against material overflow and indices outside the tables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/model.h"
#include "support/log_text.h"

namespace {

const std::string mtlPath = "models\\m.mtl";
const std::string objPath = "models\\m.obj";
const std::string redBlue = "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n";

// Parses the two texts (null for a file that could not be opened) and returns the log.
std::string parse(const std::string* mtl, const std::string* obj, Model& model) {
    return captureOutput([&] { parseModel(mtl, mtlPath, obj, objPath, model); });
}

// Parses an OBJ text with the red/blue materials.
Model parseObj(const std::string& obj) {
    Model model;
    parse(&redBlue, &obj, model);
    return model;
}

TEST(ModelLoader, PrintsTheWholeLog) {
    const std::string obj =
        "# a triangle\no tri\nv 0 0 0\nv 0.5 0 0\nv 0 0.25 -1\nvt 0 1\nvn 0 0 1\nusemtl blue\n"
        "f 1/1/1 2/1/1 3/1/1\n";
    Model model;
    const std::string log = parse(&redBlue, &obj, model);
    EXPECT_EQ(log,
              "Loading material from file: models\\m.mtl\n\n"
              "Material: 0\n    Name: red\n    R: 1\n    G: 0\n    B: 0\n"
              "Material: 1\n    Name: blue\n    R: 0\n    G: 0\n    B: 1\n"
              "\n"
              "Loading model from file: models\\m.obj\n\n"
              "\n"
              "Model Min: 0 0 -10\n"
              "Model Max: 5 2.5 0\n"
              "Box Half Size: 2.5 1.25 5\n"
              "Box Center: 2.5 1.25 -5\n");
    EXPECT_EQ(model.numPositions, 3);
    EXPECT_EQ(model.numNormals, 1);
    EXPECT_EQ(model.numTexCoords, 1);
    EXPECT_EQ(model.numFaces, 1);
    EXPECT_EQ(model.numMaterials, 2);
}

TEST(ModelLoader, ReadsNumbersTheLenientWay) {
    struct Case {
        const char* line;
        float expected[3];
    };
    const Case cases[] = {
        {"v 1 2 3", {10, 20, 30}},
        {"v 1e-05 2 3", {10, 20, 30}},     // the exponent's letter is skipped: "1-05" reads as 1
        {"v  1 2 3", {0, 10, 20}},         // a second space shifts the components
        {"v 1 2 3 4", {10, 20, 30}},       // a fourth number is dropped
        {"v -1.5 x2 .5", {-15, 20, 5}},    // other characters are skipped
        {"v 1", {10, 0, 0}},               // missing components read as 0
        {"v 1\r", {10, 0, 0}},
    };
    for (const Case& c : cases) {
        const Model model = parseObj(std::string(c.line) + "\n");
        ASSERT_EQ(model.numPositions, 1) << c.line;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(model.positions[size_t(axis)], c.expected[axis]) << c.line << " axis " << axis;
    }
    const Model model = parseObj("vt 0.25 0.5 9\nvn 0 -1 0.5\n");
    EXPECT_EQ(model.texCoords, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(model.normals, (std::vector<float>{0, -1, 0.5f}));
}

TEST(ModelLoader, ReadsFaceLinesFieldByField) {
    struct Case {
        const char* line;
        int32_t indices[9];  // position, texture coordinate, normal per corner
    };
    const Case cases[] = {
        {"f 1/1/1 2/2/2 3/3/3", {0, 0, 0, 1, 1, 1, 2, 2, 2}},
        {"f 1/2/3 4/5/6 7/8/9 10/11/12", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"f 1//1 2//2 3//3", {0, -1, 0, 1, -1, 1, 2, -1, 2}},
        {"f 1 2 3", {0, 1, 2, -1, -1, -1, -1, -1, -1}},
        {"f 2.9/1/1 a2/2/2 3/3/-3", {1, 0, 0, 1, 1, 1, 2, 2, -4}},
        {"f", {-1, -1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        const Model model = parseObj(std::string(c.line) + "\n");
        if (std::string(c.line) == "f") {
            EXPECT_EQ(model.numFaces, 0);  // "f" without its space is no face line
            continue;
        }
        ASSERT_EQ(model.numFaces, 1) << c.line;
        const ObjFace& f = model.faces[0];
        for (int corner = 0; corner < 3; ++corner) {
            EXPECT_EQ(f.positionIndex[corner], c.indices[corner * 3]) << c.line;
            EXPECT_EQ(f.texCoordIndex[corner], c.indices[corner * 3 + 1]) << c.line;
            EXPECT_EQ(f.normalIndex[corner], c.indices[corner * 3 + 2]) << c.line;
        }
    }
}

TEST(ModelLoader, BoxHalfSizeTruncatesTheMinimumsMagnitude) {
    // x spans -3.7 .. 4.2 after scaling: half size (3 + 4.2) / 2, centre -3.7 + 3.6.
    Model model = parseObj("v -0.37 0.2 0\nv 0.42 0.6 0\n");
    EXPECT_FLOAT_EQ(model.min[0], -3.7f);
    EXPECT_FLOAT_EQ(model.max[0], 4.2f);
    EXPECT_NEAR(model.halfSize[0], 3.6f, 1e-5);
    EXPECT_NEAR(model.center[0], -0.1f, 1e-5);
    // y lies wholly at positive values, 2 .. 6: half size 4, centre 6.
    EXPECT_FLOAT_EQ(model.halfSize[1], 4.0f);
    EXPECT_FLOAT_EQ(model.center[1], 6.0f);

    model = parseObj("vn 0 0 1\n");
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(model.min[axis], 10000.0f);
        EXPECT_EQ(model.max[axis], -10000.0f);
    }
}

TEST(ModelLoader, ColoursFollowTheMaterialInForce) {
    const std::string mtl =
        "# materials\nnewmtl lost\nnewmtl red\nKd 1 0 0\nKd 0.5 0.5 0.5\nnewmtl blue\nKd 0 0 1\n"
        "newmtl red\nKd 0 1 0\n";
    const std::string obj =
        "v 0 0 0\nf 1/1/1 1/1/1 1/1/1\nusemtl blue\nf 1/1/1 1/1/1 1/1/1\nusemtl nothing\n"
        "f 1/1/1 1/1/1 1/1/1\nusemtl red\nf 1/1/1 1/1/1 1/1/1\nusemtl \nf 1/1/1 1/1/1 1/1/1\n";
    Model model;
    parse(&mtl, &obj, model);
    ASSERT_EQ(model.numMaterials, 4);
    EXPECT_EQ(model.materials[0].name, "red");  // "lost" had no Kd and was overwritten
    EXPECT_EQ(model.materials[1].name, "");     // a Kd without newmtl
    const float expected[5][3] = {{1, 1, 1}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0.5f, 0.5f, 0.5f}};
    ASSERT_EQ(model.numFaces, 5);
    for (int f = 0; f < 5; ++f)
        for (int c = 0; c < 3; ++c) {
            EXPECT_FLOAT_EQ(model.faces[size_t(f)].color[c], expected[f][c]) << f;
            EXPECT_FLOAT_EQ(model.colorArray[size_t(f) * 9 + 6 + size_t(c)], expected[f][c]) << f;
        }
}

TEST(ModelLoader, BuildsPerCornerArrays) {
    const Model model = parseObj(
        "v 1 2 3\nv 4 5 6\nv 7 8 9\nvn 0 0 1\nvn 0 1 0\nusemtl red\nf 1/1/1 2/1/2 3/1/1\n"
        "f 3/1/2 2/1/1 1/1/2\n");
    EXPECT_EQ(model.vertexArrayLength, 24);
    EXPECT_EQ(model.normalArrayLength, 24);
    EXPECT_EQ(model.colorArrayLength, 18);
    EXPECT_EQ(model.indexCount, 6);
    EXPECT_EQ(model.indexArray, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    const std::vector<float> firstCorners = {10, 20, 30, 1, 40, 50, 60, 1, 70, 80, 90, 1};
    EXPECT_EQ(std::vector<float>(model.vertexArray.begin(), model.vertexArray.begin() + 12), firstCorners);
    EXPECT_EQ(std::vector<float>(model.vertexArray.begin() + 12, model.vertexArray.begin() + 16),
              (std::vector<float>{70, 80, 90, 1}));
    EXPECT_EQ(std::vector<float>(model.normalArray.begin(), model.normalArray.begin() + 8),
              (std::vector<float>{0, 0, 1, 1, 0, 1, 0, 1}));
    EXPECT_EQ(model.colorArray[0], 1.0f);
    EXPECT_EQ(model.colorArray[1], 0.0f);
}

// An index outside the positions or normals keeps its corner (the arrays stay
// in step) but writes (0, 0, 0, 1) instead of reading outside the table.
TEST(ModelLoader, IndicesOutsideTheTablesGiveZeroCorners) {
    const Model model = parseObj(
        "v 1 1 1\nv 2 2 2\nvn 0 0 1\nf 1/1/1 9/1/1 0/1/1\nf -5/1/2 2/1/0 1 2 3\n");
    ASSERT_EQ(model.vertexArrayLength, 24);
    EXPECT_EQ(model.vertexArray, (std::vector<float>{10, 10, 10, 1, 0, 0, 0, 1, 0, 0, 0, 1,
                                                      0, 0, 0, 1, 20, 20, 20, 1, 10, 10, 10, 1}));
    EXPECT_EQ(model.normalArray, (std::vector<float>{0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1,
                                                      0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(model.faces[1].positionIndex[0], -6);  // the record keeps what the file says
}

TEST(ModelLoader, DropsMaterialsBeyondTheTable) {
    std::string mtl;
    for (int i = 0; i < 102; ++i) mtl += "newmtl m" + std::to_string(i) + "\nKd 0 0 " + std::to_string(i) + "\n";
    const std::string obj = "usemtl m101\nv 0 0 0\nf 1/1/1 1/1/1 1/1/1\n";
    Model model;
    const std::string log = parse(&mtl, &obj, model);
    EXPECT_EQ(model.numMaterials, maxMaterials);
    EXPECT_EQ(model.materials.back().name, "m99");
    EXPECT_NE(log.find("\n\nMaterial table full, dropping material: m100\n"
                       "Material table full, dropping material: m101\nMaterial: 0\n"),
              std::string::npos);
    EXPECT_EQ(model.faces[0].color[2], 1.0f);  // the dropped material is not found: still white
}

TEST(ModelLoader, MissingFiles) {
    const std::string obj = "v 1 2 3\nf 1/1/1 1/1/1 1/1/1\n";
    Model model;
    std::string log = parse(nullptr, &obj, model);
    EXPECT_EQ(log.substr(0, log.find("Loading model")),
              "Loading material from file: models\\m.mtl\n\nError opening file: models\\m.mtl\n\n");
    EXPECT_EQ(model.numMaterials, 0);
    EXPECT_EQ(model.colorArray, std::vector<float>(9, 1.0f));

    log = parse(&redBlue, nullptr, model);
    EXPECT_EQ(log.substr(log.find("Loading model")),
              "Loading model from file: models\\m.obj\n\nError opening file: models\\m.obj\n");
    EXPECT_EQ(model.numPositions, 0);
    EXPECT_EQ(model.numFaces, 0);
    EXPECT_EQ(model.indexCount, 0);
    EXPECT_EQ(model.vertexArrayLength, 0);
    EXPECT_TRUE(model.vertexArray.empty());
    EXPECT_TRUE(model.indexArray.empty());
    EXPECT_EQ(model.numMaterials, 2);  // the materials were read before the model

    model = loadModel("no_such_model.obj", "no_such_model.mtl");
    EXPECT_EQ(model.numFaces, 0);
    EXPECT_TRUE(model.colorArray.empty());
}

TEST(ModelLoader, LastLineWithoutLineEndIsRead) {
    const Model model = parseObj("v 1 2 3\n\nv 4 5 6");
    EXPECT_EQ(model.numPositions, 2);
    EXPECT_FLOAT_EQ(model.positions[5], 60);
}

}  // namespace
