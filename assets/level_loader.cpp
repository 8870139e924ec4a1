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
#include "assets/bsp_file.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <limits>

namespace {

const char* const lumpNames[bspLumpCount] = {
    "entities", "textures", "planes", "nodes", "leafs", "leaf faces", "leaf brushes",
    "models", "brushes", "brush sides", "vertices", "meshverts", "effects", "faces",
    "lightmaps", "light volumes", "visibility data"};

// The one shape every lump is loaded in: the lump must lie inside the file,
// else one line naming it fails the load; its count is logged under `title`
// and kept in `count`; `makeTables` sizes the in-memory arrays; `convert`
// turns each disk record into its entry in file order, and a false from it
// stops the load there.
template <int lump, typename MakeTables, typename Convert>
bool loadLump(const BspFile& file, const char* title, int32_t& count, MakeTables makeTables, Convert convert) {
    const DiskRecords<LumpRecord<lump>> records = lumpRecords<lump>(file);
    if (!records.inside) {
        std::cout << "Lump " << lumpNames[lump] << " (" << lump << ") lies outside the file." << std::endl;
        return false;
    }
    count = records.count;
    std::cout << std::endl << title << count << std::endl;
    makeTables(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        if (!convert(size_t(i), records[i])) return false;
    return true;
}

// Lightmaps: the bytes are kept for the GPU step; each one logs its first two bytes raw.
bool loadLightmaps(const BspFile& file, Level& level) {
    return loadLump<lumpLightmaps>(
        file, "Number of lightmaps; ", level.numLightmaps,
        [&](size_t count) { level.lightmapBytes.resize(count * bspLightmapBytes); },
        [&](size_t i, const DiskLightmap& d) {
            std::memcpy(&level.lightmapBytes[i * bspLightmapBytes], d.texels, bspLightmapBytes);
            std::cout << "XXX: " << static_cast<char>(d.texels[0]) << " " << static_cast<char>(d.texels[1])
                      << std::endl;
            return true;
        });
}

// The records kept as the in-memory ones they pair with, field by field.
template <int lump, typename Memory>
bool loadRecords(const BspFile& file, const char* title, int32_t& count, std::vector<Memory>& out) {
    return loadLump<lump>(
        file, title, count, [&](size_t n) { out.resize(n); },
        [&](size_t i, const LumpRecord<lump>& d) {
            out[i] = fromDisk<Memory>(d);
            return true;
        });
}

// Faces: a type above 4 stops the load the moment it is read; types below 1
// stay in the table uncounted.
bool loadFaces(const BspFile& file, Level& level) {
    int32_t typeCounts[faceTypeBillboard + 1] = {};
    const bool loaded = loadLump<lumpFaces>(
        file, "Number of faces: ", level.numFaces, [&](size_t count) { level.faces.resize(count); },
        [&](size_t i, const DiskFace& d) {
            BspFace& f = level.faces[i];
            f.type = d.type;
            if (f.type > faceTypeBillboard) {
                std::cout << "Parser error: face type > 4." << std::endl;
                return false;
            }
            if (f.type >= faceTypePolygon) ++typeCounts[f.type];
            f = fromDisk<BspFace>(d);
            return true;
        });
    if (!loaded) return false;
    std::cout << "\tType 1: " << typeCounts[faceTypePolygon] << ", Type 2: " << typeCounts[faceTypePatch] << std::endl;
    std::cout << "\tType 3: " << typeCounts[faceTypeMesh] << ", Type 4: " << typeCounts[faceTypeBillboard] << std::endl;
    return true;
}

// Entities: the text ends at its first NUL, or with the lump.
bool loadEntities(const BspFile& file, Level& level) {
    bool ended = false;
    return loadLump<lumpEntities>(
        file, "Length of Entity String: ", level.entityLength, [&](size_t count) { level.entities.reserve(count); },
        [&](size_t, char c) {
            ended = ended || c == '\0';
            if (!ended) level.entities += c;
            return true;
        });
}

// Textures: names up to the first NUL of their 64-byte field; the pictures
// are found and uploaded later.
bool loadTextures(const BspFile& file, Level& level) {
    return loadRecords<lumpTextures>(file, "Number of Textures: ", level.numTextures, level.textures);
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
    const BspFile file = readBspFile(data, size);
    if (!file.ibsp) {
        std::cout << path << " is not a valid BSP-File." << std::endl;
        return;
    }
    if (!file.hasHeader) {
        std::cout << path << " is shorter than the " << bspHeaderSize << "-byte BSP header."
                  << std::endl;
        return;
    }
    std::cout << "BSP-File Version: " << std::hex << file.version << std::dec << std::endl << std::endl;
    std::copy(file.lumpOffsets, file.lumpOffsets + bspLumpCount, level.lumpOffsets);
    std::copy(file.lumpLengths, file.lumpLengths + bspLumpCount, level.lumpLengths);

    if (!loadLightmaps(file, level) ||
        !loadRecords<lumpVertices>(file, "Number of vertices: ", level.numVertices, level.vertices) ||
        !loadRecords<lumpMeshVerts>(file, "Number of meshverts: ", level.numMeshVerts, level.meshVerts) ||
        !loadFaces(file, level) ||
        !loadRecords<lumpModels>(file, "Number of models: ", level.numModels, level.models) ||
        !loadEntities(file, level) || !loadTextures(file, level) || !checkWorldModel(level))
        return;

    level.firstFace = level.models[0].firstFace;
    level.lastFace = level.models[0].firstFace + level.models[0].numFaces - 1;
    if (!checkWorldFaces(level)) return;
    std::cout << std::endl << "First Face: " << level.firstFace << std::endl;
    std::cout << "Last Face: " << level.lastFace << std::endl << std::endl;

    scanPlayerStart(level);
    level.failed = false;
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
