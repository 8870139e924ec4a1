// The OBJ/MTL loader: a line-based subset of both formats, read with the
// format's own lenient number rules (anything but digits, points, minus signs
// and separators is skipped). GL-free; the vertex buffers are built elsewhere.

#include "assets/model.h"
#include "assets/c_numbers.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "gfx/paths.h"

namespace {

// Calls `onLine` for every line of `text`, the way line-by-line reading
// splits a file: on '\n', with no empty line after a final '\n'.
template <typename OnLine>
void forEachLine(const std::string& text, OnLine onLine) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        onLine(text.substr(start, end - start));
        start = end + 1;
    }
}

// A keyword matches only at the start of the line, trailing space included.
bool startsWith(const std::string& line, const char* keyword) {
    return line.compare(0, std::char_traits<char>::length(keyword), keyword) == 0;
}

// True for the characters that make up a number in these files.
bool numberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// The C rule of atof: the longest number at the start, 0 when there is none.
float floatOf(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

// Reads up to `count` numbers from `start`: a space moves to the next
// component, so two spaces skip one; extra components are dropped.
void readNumbers(const std::string& line, size_t start, int count, float* out) {
    std::string components[3];
    int component = 0;
    for (size_t i = start; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ') ++component;
        else if (numberChar(c) && component < count) components[component] += c;
    }
    for (int i = 0; i < count; ++i) out[i] = floatOf(components[i]);
}

// Reads the nine one-based indices of an "f " line, zero-based: spaces and
// slashes both move to the next field, so only the "p/t/n p/t/n p/t/n" form
// reads as written; a fourth corner is dropped and empty fields give -1.
void readFace(const std::string& line, ObjFace& face) {
    std::string fields[9];
    int field = 0;
    for (size_t i = 2; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '/') ++field;
        else if (numberChar(c) && field >= 0 && field <= 8) fields[field] += c;
        if (field > 9) field = 9;  // keeps the counter from overflowing on endless separators
    }
    for (int corner = 0; corner < 3; ++corner) {
        auto zeroBased = [&](int f) {
            const int64_t v = int64_t(integerOf(fields[corner * 3 + f])) - 1;
            return static_cast<int32_t>(v < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min() : v);
        };
        face.positionIndex[corner] = zeroBased(0);
        face.texCoordIndex[corner] = zeroBased(1);
        face.normalIndex[corner] = zeroBased(2);
    }
}

// The material table: an entry is completed by its "Kd " line. A material
// beyond the table's 100 entries is dropped with one line.
void readMaterials(const std::string& text, Model& model) {
    std::string pendingName;
    forEachLine(text, [&](const std::string& line) {
        if (startsWith(line, "newmtl ")) {
            pendingName = line.substr(7);
        } else if (startsWith(line, "Kd ")) {
            Material material;
            material.name = pendingName;
            readNumbers(line, 3, 3, material.diffuse);
            pendingName.clear();
            if (model.numMaterials >= maxMaterials) {
                std::cout << "Material table full, dropping material: " << material.name << std::endl;
                return;
            }
            model.materials.push_back(material);
            ++model.numMaterials;
        }
    });
}

// Writes the three coordinates of entry `index` of a table of `count`
// triples, then 1. An index outside the table gives (0, 0, 0, 1): the corner
// is kept so the arrays stay in step, but reads nothing it does not own.
void putCorner(std::vector<float>& array, const std::vector<float>& table, int32_t count, int32_t index) {
    const bool inside = index >= 0 && index < count;
    for (int axis = 0; axis < 3; ++axis)
        array.push_back(inside ? table[size_t(index) * 3 + size_t(axis)] : 0.0f);
    array.push_back(1.0f);
}

// The materials as the log lists them, one block each, then an empty line.
void logMaterials(const Model& model) {
    for (int32_t i = 0; i < model.numMaterials; ++i) {
        const Material& m = model.materials[size_t(i)];
        std::cout << "Material: " << i << std::endl;
        std::cout << "    Name: " << m.name << std::endl;
        std::cout << "    R: " << m.diffuse[0] << std::endl;
        std::cout << "    G: " << m.diffuse[1] << std::endl;
        std::cout << "    B: " << m.diffuse[2] << std::endl;
    }
    std::cout << std::endl;
}

// First pass: the counts, so that every table is allocated once.
void countRecords(const std::string& text, Model& model) {
    forEachLine(text, [&](const std::string& line) {
        if (startsWith(line, "v ")) ++model.numPositions;
        if (startsWith(line, "vn ")) ++model.numNormals;
        if (startsWith(line, "vt ")) ++model.numTexCoords;
        if (startsWith(line, "f ")) ++model.numFaces;
    });
    model.positions.resize(size_t(model.numPositions) * 3);
    model.normals.resize(size_t(model.numNormals) * 3);
    model.texCoords.resize(size_t(model.numTexCoords) * 2);
    model.faces.resize(size_t(model.numFaces));
}

// Second pass: the values. The counters stop at the first pass's counts.
void readRecords(const std::string& text, Model& model) {
    int32_t positions = 0, normals = 0, texCoords = 0, faces = 0;
    float color[3] = {1, 1, 1};
    forEachLine(text, [&](const std::string& line) {
        if (startsWith(line, "usemtl ")) {
            const std::string name = line.substr(7);
            for (const Material& m : model.materials)
                if (m.name == name)
                    for (int c = 0; c < 3; ++c) color[c] = m.diffuse[c];
        }
        if (startsWith(line, "v ") && positions < model.numPositions) {
            float* p = &model.positions[size_t(positions++) * 3];
            readNumbers(line, 2, 3, p);
            for (int axis = 0; axis < 3; ++axis) {
                p[axis] *= modelScale;
                if (p[axis] < model.min[axis]) model.min[axis] = p[axis];
                if (p[axis] > model.max[axis]) model.max[axis] = p[axis];
            }
        }
        if (startsWith(line, "vt ") && texCoords < model.numTexCoords)
            readNumbers(line, 3, 2, &model.texCoords[size_t(texCoords++) * 2]);
        if (startsWith(line, "vn ") && normals < model.numNormals)
            readNumbers(line, 3, 3, &model.normals[size_t(normals++) * 3]);
        if (startsWith(line, "f ") && faces < model.numFaces) {
            ObjFace& face = model.faces[size_t(faces++)];
            readFace(line, face);
            for (int c = 0; c < 3; ++c) face.color[c] = color[c];
        }
    });
}

// The box: the minimum's magnitude is truncated to a whole number first,
// so a box lying wholly at positive values gets its centre at the maximum.
void computeBox(Model& model) {
    for (int axis = 0; axis < 3; ++axis) {
        model.halfSize[axis] = (std::trunc(std::fabs(model.min[axis])) + model.max[axis]) * 0.5f;
        model.center[axis] = model.min[axis] + model.halfSize[axis];
    }
    std::cout << "Model Min: " << model.min[0] << " " << model.min[1] << " " << model.min[2] << std::endl;
    std::cout << "Model Max: " << model.max[0] << " " << model.max[1] << " " << model.max[2] << std::endl;
    std::cout << "Box Half Size: " << model.halfSize[0] << " " << model.halfSize[1] << " "
              << model.halfSize[2] << std::endl;
    std::cout << "Box Center: " << model.center[0] << " " << model.center[1] << " " << model.center[2]
              << std::endl;
}

// The per-corner arrays, three corners per triangle in the file's order.
void buildCornerArrays(Model& model) {
    model.vertexArray.reserve(size_t(model.numFaces) * 12);
    model.normalArray.reserve(size_t(model.numFaces) * 12);
    model.colorArray.reserve(size_t(model.numFaces) * 9);
    model.indexArray.reserve(size_t(model.numFaces) * 3);
    for (int32_t f = 0; f < model.numFaces; ++f) {
        const ObjFace& face = model.faces[size_t(f)];
        for (int c = 0; c < 3; ++c) {
            putCorner(model.vertexArray, model.positions, model.numPositions, face.positionIndex[c]);
            putCorner(model.normalArray, model.normals, model.numNormals, face.normalIndex[c]);
            for (int k = 0; k < 3; ++k) model.colorArray.push_back(face.color[k]);
            model.indexArray.push_back(f * 3 + c);
        }
    }
    model.vertexArrayLength = static_cast<int32_t>(model.vertexArray.size());
    model.normalArrayLength = static_cast<int32_t>(model.normalArray.size());
    model.colorArrayLength = static_cast<int32_t>(model.colorArray.size());
    model.indexCount = static_cast<int32_t>(model.indexArray.size());
}

}  // namespace

// The MTL first, so every face can take its material's colour; then the OBJ in two passes.
void parseModel(const std::string* mtlText, const std::string& mtlPath, const std::string* objText,
                const std::string& objPath, Model& model) {
    model = Model{};
    std::cout << "Loading material from file: " << mtlPath << std::endl << std::endl;
    if (mtlText) readMaterials(*mtlText, model);
    else std::cout << "Error opening file: " << mtlPath << std::endl;
    logMaterials(model);

    std::cout << "Loading model from file: " << objPath << std::endl << std::endl;
    if (!objText) {
        std::cout << "Error opening file: " << objPath << std::endl;
        return;
    }
    countRecords(*objText, model);
    std::cout << std::endl;
    readRecords(*objText, model);
    computeBox(model);
    buildCornerArrays(model);
}

Model loadModel(const std::string& objName, const std::string& mtlName) {
    const std::string mtlPath = "models\\" + mtlName;
    const std::string objPath = "models\\" + objName;
    std::string mtlText, objText;
    const bool mtlOpened = readGameFile(mtlPath, mtlText);
    const bool objOpened = readGameFile(objPath, objText);
    Model model;
    parseModel(mtlOpened ? &mtlText : nullptr, mtlPath, objOpened ? &objText : nullptr, objPath, model);
    return model;
}
