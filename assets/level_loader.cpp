// The GL-free half of the level loader: the file's bytes become a Level and
// the whole loader log is printed here. Nothing in this file may include GL,
// so tests and fuzzers can run it without a context.
//
// Each lump is loaded by one function of the same shape: the lump must lie
// inside the file, the record count is the length divided by the record size
// (a trailing remainder is ignored), the in-memory array is allocated at that
// size, each disk record is converted field by field, and indices are checked
// once the tables they point into exist.

#include "assets/level.h"

#include <cstring>
#include <iostream>
#include <limits>

namespace {

constexpr size_t bspHeaderSize = 8 + bspLumpCount * 8;

// Disk record sizes; the in-memory records are laid out for the game, not the file.
constexpr size_t diskLightmapSize = bspLightmapBytes;
constexpr size_t diskVertexSize = 44;
constexpr size_t diskMeshVertSize = 4;
constexpr size_t diskFaceSize = 104;
constexpr size_t diskModelSize = 40;
constexpr size_t diskTextureSize = 72;
constexpr size_t diskTextureNameSize = 64;

const char* const lumpNames[bspLumpCount] = {
    "entities", "textures", "planes", "nodes", "leafs", "leaf faces", "leaf brushes",
    "models", "brushes", "brush sides", "vertices", "meshverts", "effects", "faces",
    "lightmaps", "light volumes", "visibility data"};

// The file's bytes, read little-endian whatever the host's order.
struct ByteCursor {
    const uint8_t* at;

    // Next four bytes as a signed little-endian integer.
    int32_t int32() {
        uint32_t v = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 |
                     uint32_t(at[3]) << 24;
        at += 4;
        int32_t out;
        std::memcpy(&out, &v, 4);
        return out;
    }

    // Next four bytes as a little-endian IEEE float.
    float float32() {
        int32_t bits = int32();
        float out;
        std::memcpy(&out, &bits, 4);
        return out;
    }

    // Next byte, unsigned.
    uint8_t byte() { return *at++; }
};

// The parse's view of the file: its bytes and the directory already read.
struct LevelFile {
    const uint8_t* data;
    size_t size;
};

// Finds a lump's records: a lump that does not lie inside the file fails the
// load with one line naming it; otherwise `records` points at its first byte.
bool lumpRecords(const LevelFile& file, Level& level, int lump, size_t recordSize,
                 const uint8_t*& records, int32_t& count) {
    const int64_t offset = level.lumpOffsets[lump];
    const int64_t length = level.lumpLengths[lump];
    if (offset < 0 || length < 0 || offset + length > static_cast<int64_t>(file.size)) {
        std::cout << "Lump " << lumpNames[lump] << " (" << lump << ") lies outside the file."
                  << std::endl;
        return false;
    }
    records = file.data + offset;
    count = static_cast<int32_t>(length / static_cast<int64_t>(recordSize));
    return true;
}

// Lightmaps: the bytes are kept for the upload; each one logs its first two bytes raw.
bool loadLightmaps(const LevelFile& file, Level& level) {
    const uint8_t* in;
    int32_t count;
    if (!lumpRecords(file, level, lumpLightmaps, diskLightmapSize, in, count)) return false;
    level.numLightmaps = count;
    std::cout << std::endl << "Number of lightmaps; " << count << std::endl;
    level.lightmapBytes.assign(in, in + size_t(count) * diskLightmapSize);
    level.lightmapIds.assign(size_t(count), 0);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* lightmap = in + size_t(i) * diskLightmapSize;
        std::cout << "XXX: " << static_cast<char>(lightmap[0]) << " "
                  << static_cast<char>(lightmap[1]) << std::endl;
    }
    return true;
}

// Vertices: 44-byte records; the four colour bytes are widened one by one.
bool loadVertices(const LevelFile& file, Level& level) {
    const uint8_t* in;
    int32_t count;
    if (!lumpRecords(file, level, lumpVertices, diskVertexSize, in, count)) return false;
    level.numVertices = count;
    std::cout << std::endl << "Number of vertices: " << count << std::endl;
    level.vertices.resize(size_t(count));
    ByteCursor cursor{in};
    for (BspVertex& v : level.vertices) {
        for (float& x : v.position) x = cursor.float32();
        for (float& x : v.texCoord) x = cursor.float32();
        for (float& x : v.lightmapCoord) x = cursor.float32();
        for (float& x : v.normal) x = cursor.float32();
        for (int32_t& c : v.color) c = cursor.byte();
    }
    return true;
}

// Mesh vertices: offsets relative to a face's first vertex.
bool loadMeshVerts(const LevelFile& file, Level& level) {
    const uint8_t* in;
    int32_t count;
    if (!lumpRecords(file, level, lumpMeshVerts, diskMeshVertSize, in, count)) return false;
    level.numMeshVerts = count;
    std::cout << std::endl << "Number of meshverts: " << count << std::endl;
    level.meshVerts.resize(size_t(count));
    ByteCursor cursor{in};
    for (int32_t& m : level.meshVerts) m = cursor.int32();
    return true;
}

// Faces: a type above 4 stops the load the moment it is read; types below 1
// stay in the table uncounted.
bool loadFaces(const LevelFile& file, Level& level) {
    const uint8_t* in;
    int32_t count;
    if (!lumpRecords(file, level, lumpFaces, diskFaceSize, in, count)) return false;
    level.numFaces = count;
    std::cout << std::endl << "Number of faces: " << count << std::endl;
    level.faces.resize(size_t(count));
    int32_t typeCounts[5] = {0, 0, 0, 0, 0};
    ByteCursor cursor{in};
    for (BspFace& f : level.faces) {
        f.texture = cursor.int32();
        f.effect = cursor.int32();
        f.type = cursor.int32();
        if (f.type > 4) {
            std::cout << "Parser error: face type > 4." << std::endl;
            return false;
        }
        if (f.type >= 1) ++typeCounts[f.type];
        f.firstVertex = cursor.int32();
        f.numVertices = cursor.int32();
        f.firstMeshVert = cursor.int32();
        f.numMeshVerts = cursor.int32();
        f.lightmap = cursor.int32();
        for (int32_t& v : f.lightmapStart) v = cursor.int32();
        for (int32_t& v : f.lightmapSize) v = cursor.int32();
        for (float& v : f.lightmapOrigin) v = cursor.float32();
        for (auto& vec : f.lightmapVecs)
            for (float& v : vec) v = cursor.float32();
        for (float& v : f.normal) v = cursor.float32();
        for (int32_t& v : f.patchSize) v = cursor.int32();
    }
    std::cout << "\tType 1: " << typeCounts[1] << ", Type 2: " << typeCounts[2] << std::endl;
    std::cout << "\tType 3: " << typeCounts[3] << ", Type 4: " << typeCounts[4] << std::endl;
    return true;
}

// Models: only model 0, the world, is used by the game.
bool loadModels(const LevelFile& file, Level& level) {
    const uint8_t* in;
    int32_t count;
    if (!lumpRecords(file, level, lumpModels, diskModelSize, in, count)) return false;
    level.numModels = count;
    std::cout << std::endl << "Number of models: " << count << std::endl;
    level.models.resize(size_t(count));
    ByteCursor cursor{in};
    for (BspModel& m : level.models) {
        for (float& v : m.mins) v = cursor.float32();
        for (float& v : m.maxs) v = cursor.float32();
        m.firstFace = cursor.int32();
        m.numFaces = cursor.int32();
        m.firstBrush = cursor.int32();
        m.numBrushes = cursor.int32();
    }
    return true;
}

// Entities: the text ends at its first NUL, or with the lump.
bool loadEntities(const LevelFile& file, Level& level) {
    const uint8_t* in;
    int32_t count;
    if (!lumpRecords(file, level, lumpEntities, 1, in, count)) return false;
    level.entityLength = count;
    std::cout << std::endl << "Length of Entity String: " << count << std::endl;
    const void* nul = std::memchr(in, 0, size_t(count));
    const size_t textLength = nul ? size_t(static_cast<const uint8_t*>(nul) - in) : size_t(count);
    level.entities.assign(reinterpret_cast<const char*>(in), textLength);
    return true;
}

// Textures: names up to the first NUL of their 64-byte field; the pictures
// are found and uploaded later.
bool loadTextures(const LevelFile& file, Level& level) {
    const uint8_t* in;
    int32_t count;
    if (!lumpRecords(file, level, lumpTextures, diskTextureSize, in, count)) return false;
    level.numTextures = count;
    std::cout << std::endl << "Number of Textures: " << count << std::endl;
    level.textures.resize(size_t(count));
    level.textureImages.assign(size_t(count), 0);
    level.textureIds.assign(size_t(count), 0);
    ByteCursor cursor{in};
    for (BspTexture& t : level.textures) {
        const char* name = reinterpret_cast<const char*>(cursor.at);
        const void* nul = std::memchr(name, 0, diskTextureNameSize);
        t.name.assign(name, nul ? size_t(static_cast<const char*>(nul) - name) : diskTextureNameSize);
        cursor.at += diskTextureNameSize;
        t.flags = cursor.int32();
        t.contents = cursor.int32();
    }
    return true;
}

// True when [first, first + count) lies inside an array of `size` entries.
bool rangeInside(int64_t first, int64_t count, int64_t size) {
    return first >= 0 && count >= 0 && first + count <= size;
}

// The world model's face range must exist before anyone walks it.
bool checkWorldModel(const Level& level) {
    if (level.numModels < 1) {
        std::cout << "The level has no model 0 (the world)." << std::endl;
        return false;
    }
    const BspModel& world = level.models[0];
    if (!rangeInside(world.firstFace, world.numFaces, level.numFaces)) {
        std::cout << "Model 0 names faces " << world.firstFace << " + " << world.numFaces
                  << " outside the face array (" << level.numFaces << " faces)." << std::endl;
        return false;
    }
    return true;
}

// The renderer and the collision code index vertices, mesh vertices and
// textures of every drawn face (types 1 and 3 of the world model) without
// further checks, so a face that points outside its tables fails the whole
// load here, once, with a line naming it. A damaged level is refused rather
// than drawn with holes: the game cannot be played sensibly in it anyway.
// A mesh-vertex value must index the face's own vertices, because the
// renderer copies exactly those into the face's arrays. A mesh-vertex count
// that is not a multiple of 3 is allowed: the incomplete triangle is skipped
// by its users.
bool checkWorldFaces(const Level& level) {
    for (int32_t i = level.models[0].firstFace; i <= level.lastFace; ++i) {
        const BspFace& f = level.faces[size_t(i)];
        if (f.type != 1 && f.type != 3) continue;
        if (!rangeInside(f.firstVertex, f.numVertices, level.numVertices)) {
            std::cout << "Face " << i << " uses vertices outside the vertex array." << std::endl;
            return false;
        }
        if (!rangeInside(f.firstMeshVert, f.numMeshVerts, level.numMeshVerts)) {
            std::cout << "Face " << i << " uses meshverts outside the meshvert array." << std::endl;
            return false;
        }
        for (int32_t k = 0; k < f.numMeshVerts; ++k) {
            const int32_t offset = level.meshVerts[size_t(f.firstMeshVert) + size_t(k)];
            if (offset < 0 || offset >= f.numVertices) {
                std::cout << "Face " << i << " has meshvert " << k << " = " << offset
                          << " outside its " << f.numVertices << " vertices." << std::endl;
                return false;
            }
        }
        if (f.texture < 0 || f.texture >= level.numTextures) {
            std::cout << "Face " << i << " names texture " << f.texture << ", but the level has "
                      << level.numTextures << " textures." << std::endl;
            return false;
        }
    }
    return true;
}

// The C rule of atoi over the digits and minus signs the scans collect,
// without atoi's undefined overflow: values beyond int32 are clamped.
int32_t integerOf(const std::string& text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) break;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Reads the player's start from the first "origin" after the first
// "info_player_deathmatch". Digits and minus signs only, so "24.5" reads as
// 245; a fourth number is ignored. Without a start, playerStart stays 0 0 0.
void scanPlayerStart(Level& level) {
    const std::string& text = level.entities;
    const size_t entity = text.find("info_player_deathmatch");
    if (entity == std::string::npos) return;
    const size_t origin = text.find("origin", entity);
    if (origin == std::string::npos) return;
    const size_t space = text.find(' ', origin);
    if (space == std::string::npos) return;
    std::string components[3];
    int spaces = 0;
    for (size_t i = space + 2; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') {
            ++spaces;
        } else if ((c >= '0' && c <= '9') || c == '-') {
            if (spaces < 3) components[spaces] += c;
        } else if (c == '"') {
            break;
        }
    }
    for (int axis = 0; axis < 3; ++axis) level.playerStart[axis] = integerOf(components[axis]);
    std::cout << "Player Start Position: " << level.playerStart[0] << " " << level.playerStart[1]
              << " " << level.playerStart[2] << std::endl;
}

}  // namespace

void parseLevel(const uint8_t* data, size_t size, const std::string& path, Level& level) {
    level = Level{};
    std::cout << "Loading level from file: " << path << std::endl << std::endl;
    if (data == nullptr || size < 4) {
        std::cout << "Error opening file: " << path << std::endl;
        return;
    }
    if (data[0] != 'I' || data[1] != 'B' || data[2] != 'S' || data[3] != 'P') {
        std::cout << path << " is not a valid BSP-File." << std::endl;
        return;
    }
    if (size < bspHeaderSize) {
        std::cout << path << " is shorter than the " << bspHeaderSize << "-byte BSP header."
                  << std::endl;
        return;
    }
    ByteCursor header{data + 4};
    const int32_t version = header.int32();
    std::cout << "BSP-File Version: " << std::hex << version << std::dec << std::endl << std::endl;
    for (int i = 0; i < bspLumpCount; ++i) {
        level.lumpOffsets[i] = header.int32();
        level.lumpLengths[i] = header.int32();
    }

    const LevelFile file{data, size};
    if (!loadLightmaps(file, level) || !loadVertices(file, level) || !loadMeshVerts(file, level) ||
        !loadFaces(file, level) || !loadModels(file, level) || !loadEntities(file, level) ||
        !loadTextures(file, level) || !checkWorldModel(level))
        return;

    level.firstFace = level.models[0].firstFace;
    level.lastFace = level.models[0].firstFace + level.models[0].numFaces - 1;
    if (!checkWorldFaces(level)) return;
    std::cout << std::endl << "First Face: " << level.firstFace << std::endl;
    std::cout << "Last Face: " << level.lastFace << std::endl << std::endl;

    scanPlayerStart(level);
    level.failed = false;
}

uint32_t lightmapTextureFor(const Level& level, const BspFace& face) {
    if (face.lightmap < 0 || size_t(face.lightmap) >= level.lightmapIds.size())
        return level.whiteLightmapId;
    return level.lightmapIds[size_t(face.lightmap)];
}

bool texturePathAllowed(const std::string& name) {
    if (name.empty()) return true;
    if (name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}
