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
#include "assets/entities.h"
#include "assets/bsp_disk.h"
#include "assets/little_endian.h"

#include <cstring>
#include <iostream>
#include <limits>

namespace {

const char* const lumpNames[bspLumpCount] = {
    "entities", "textures", "planes", "nodes", "leafs", "leaf faces", "leaf brushes",
    "models", "brushes", "brush sides", "vertices", "meshverts", "effects", "faces",
    "lightmaps", "light volumes", "visibility data"};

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
    if (!lumpInside(offset, length, file.size)) {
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
    if (!lumpRecords(file, level, lumpLightmaps, bspLightmapBytes, in, count)) return false;
    level.numLightmaps = count;
    std::cout << std::endl << "Number of lightmaps; " << count << std::endl;
    level.lightmapBytes.assign(in, in + size_t(count) * bspLightmapBytes);
    level.lightmapIds.assign(size_t(count), 0);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* lightmap = in + size_t(i) * bspLightmapBytes;
        std::cout << "XXX: " << static_cast<char>(lightmap[0]) << " "
                  << static_cast<char>(lightmap[1]) << std::endl;
    }
    return true;
}

// Vertices: 44-byte records; the four colour bytes are widened one by one.
bool loadVertices(const LevelFile& file, Level& level) {
    const uint8_t* in;
    int32_t count;
    if (!lumpRecords(file, level, lumpVertices, sizeof(DiskVertex), in, count)) return false;
    level.numVertices = count;
    std::cout << std::endl << "Number of vertices: " << count << std::endl;
    level.vertices.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const DiskVertex d = diskRecord<DiskVertex>(in, i);
        BspVertex& v = level.vertices[size_t(i)];
        for (int k = 0; k < 3; ++k) v.position[k] = littleFloat(d.position[k]);
        for (int k = 0; k < 2; ++k) v.texCoord[k] = littleFloat(d.texCoord[k]);
        for (int k = 0; k < 2; ++k) v.lightmapCoord[k] = littleFloat(d.lightmapCoord[k]);
        for (int k = 0; k < 3; ++k) v.normal[k] = littleFloat(d.normal[k]);
        for (int k = 0; k < 4; ++k) v.color[k] = d.color[k];
    }
    return true;
}

// Mesh vertices: offsets relative to a face's first vertex.
bool loadMeshVerts(const LevelFile& file, Level& level) {
    const uint8_t* in;
    int32_t count;
    if (!lumpRecords(file, level, lumpMeshVerts, sizeof(DiskIndex), in, count)) return false;
    level.numMeshVerts = count;
    std::cout << std::endl << "Number of meshverts: " << count << std::endl;
    level.meshVerts.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) level.meshVerts[size_t(i)] = littleLong(diskRecord<DiskIndex>(in, i).value);
    return true;
}

// Faces: a type above 4 stops the load the moment it is read; types below 1
// stay in the table uncounted.
bool loadFaces(const LevelFile& file, Level& level) {
    const uint8_t* in;
    int32_t count;
    if (!lumpRecords(file, level, lumpFaces, sizeof(DiskFace), in, count)) return false;
    level.numFaces = count;
    std::cout << std::endl << "Number of faces: " << count << std::endl;
    level.faces.resize(size_t(count));
    int32_t typeCounts[faceTypeBillboard + 1] = {};
    for (int32_t i = 0; i < count; ++i) {
        const DiskFace d = diskRecord<DiskFace>(in, i);
        BspFace& f = level.faces[size_t(i)];
        f.type = littleLong(d.type);
        if (f.type > faceTypeBillboard) {
            std::cout << "Parser error: face type > 4." << std::endl;
            return false;
        }
        if (f.type >= faceTypePolygon) ++typeCounts[f.type];
        f.texture = littleLong(d.texture);
        f.effect = littleLong(d.effect);
        f.firstVertex = littleLong(d.firstVertex);
        f.numVertices = littleLong(d.numVertices);
        f.firstMeshVert = littleLong(d.firstMeshVert);
        f.numMeshVerts = littleLong(d.numMeshVerts);
        f.lightmap = littleLong(d.lightmap);
        for (int k = 0; k < 2; ++k) f.lightmapStart[k] = littleLong(d.lightmapStart[k]);
        for (int k = 0; k < 2; ++k) f.lightmapSize[k] = littleLong(d.lightmapSize[k]);
        for (int k = 0; k < 3; ++k) f.lightmapOrigin[k] = littleFloat(d.lightmapOrigin[k]);
        for (int v = 0; v < 2; ++v)
            for (int k = 0; k < 3; ++k) f.lightmapVecs[v][k] = littleFloat(d.lightmapVecs[v][k]);
        for (int k = 0; k < 3; ++k) f.normal[k] = littleFloat(d.normal[k]);
        for (int k = 0; k < 2; ++k) f.patchSize[k] = littleLong(d.patchSize[k]);
    }
    std::cout << "\tType 1: " << typeCounts[faceTypePolygon] << ", Type 2: " << typeCounts[faceTypePatch] << std::endl;
    std::cout << "\tType 3: " << typeCounts[faceTypeMesh] << ", Type 4: " << typeCounts[faceTypeBillboard] << std::endl;
    return true;
}

// Models: only model 0, the world, is used by the game.
bool loadModels(const LevelFile& file, Level& level) {
    const uint8_t* in;
    int32_t count;
    if (!lumpRecords(file, level, lumpModels, sizeof(DiskModel), in, count)) return false;
    level.numModels = count;
    std::cout << std::endl << "Number of models: " << count << std::endl;
    level.models.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const DiskModel d = diskRecord<DiskModel>(in, i);
        BspModel& m = level.models[size_t(i)];
        for (int k = 0; k < 3; ++k) m.mins[k] = littleFloat(d.mins[k]);
        for (int k = 0; k < 3; ++k) m.maxs[k] = littleFloat(d.maxs[k]);
        m.firstFace = littleLong(d.firstFace);
        m.numFaces = littleLong(d.numFaces);
        m.firstBrush = littleLong(d.firstBrush);
        m.numBrushes = littleLong(d.numBrushes);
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
    if (!lumpRecords(file, level, lumpTextures, sizeof(DiskTexture), in, count)) return false;
    level.numTextures = count;
    std::cout << std::endl << "Number of Textures: " << count << std::endl;
    level.textures.resize(size_t(count));
    level.textureImages.assign(size_t(count), 0);
    level.textureIds.assign(size_t(count), 0);
    for (int32_t i = 0; i < count; ++i) {
        const DiskTexture d = diskRecord<DiskTexture>(in, i);
        BspTexture& t = level.textures[size_t(i)];
        const void* nul = std::memchr(d.name, 0, sizeof d.name);
        t.name.assign(d.name, nul ? size_t(static_cast<const char*>(nul) - d.name) : sizeof d.name);
        t.flags = littleLong(d.flags);
        t.contents = littleLong(d.contents);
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
// textures of every drawn face (polygons and meshes of the world model) without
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
        if (!isDrawnFace(f)) continue;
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

// The player's start: the origin of the first info_player_deathmatch, or of
// the first info_player_start on maps that have no deathmatch spawn, read as
// decimal numbers and rounded to whole units. Real maps write "origin"
// before or after "classname" and with decimals ("-1008.000000 1040 152").
// Without a spawn, or a spawn without an origin, playerStart stays 0 0 0 and
// no line is printed.
void scanPlayerStart(Level& level) {
    const std::vector<LevelEntity> entities = parseEntities(level.entities);
    const LevelEntity* spawn = firstEntityOfClass(entities, "info_player_deathmatch");
    if (!spawn) spawn = firstEntityOfClass(entities, "info_player_start");
    const std::string* origin = spawn ? entityField(*spawn, "origin") : nullptr;
    if (!origin) return;
    readEntityPoint(*origin, level.playerStart);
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
    const int32_t version = littleLong(diskRecord<DiskHeader>(data, 0).version);
    std::cout << "BSP-File Version: " << std::hex << version << std::dec << std::endl << std::endl;
    for (int i = 0; i < bspLumpCount; ++i) lumpEntry(data, i, level.lumpOffsets[i], level.lumpLengths[i]);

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
