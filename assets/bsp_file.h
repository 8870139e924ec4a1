#pragma once
// The BSP file as it lies on disk, written down once: its records as the file
// lays them out (kept apart from the in-memory ones of assets/level.h and
// assets/bsp_tree.h), which record each lump holds, the header and lump
// directory checked once (BspFile), and the pairing of each record the game
// keeps in memory with its disk record. The loader, the visibility reader,
// the installer's queries and the writer all go through it. Every field is
// held as its little-endian bytes (LittleInt, LittleFloat), so the records
// read and write the same on any host. No GL.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "assets/level.h"
#include "assets/little_endian.h"

struct DiskLump {
    LittleInt offset, length;
};
// "IBSP", the version, then the lump directory.
struct DiskHeader {
    char magic[4];
    LittleInt version;
    DiskLump lumps[bspLumpCount];
};
struct DiskVertex {
    LittleFloat position[3], texCoord[2], lightmapCoord[2], normal[3];
    uint8_t color[4];
};
struct DiskFace {
    LittleInt texture, effect, type, firstVertex, numVertices, firstMeshVert, numMeshVerts, lightmap;
    LittleInt lightmapStart[2], lightmapSize[2];
    LittleFloat lightmapOrigin[3], lightmapVecs[2][3], normal[3];
    LittleInt patchSize[2];
};
struct DiskModel {
    LittleFloat mins[3], maxs[3];
    LittleInt firstFace, numFaces, firstBrush, numBrushes;
};
struct DiskTexture {
    char name[64];
    LittleInt flags, contents;
};
struct DiskPlane {
    LittleFloat normal[3], distance;
};
// A child is a node index, or -(leaf index + 1).
struct DiskNode {
    LittleInt plane, children[2];
    LittleInt mins[3], maxs[3];
};
struct DiskLeaf {
    LittleInt cluster, area;
    LittleInt mins[3], maxs[3];
    LittleInt firstLeafFace, leafFaceCount, firstLeafBrush, leafBrushCount;
};
struct DiskBrush {
    LittleInt firstSide, sideCount, texture;
};
struct DiskBrushSide {
    LittleInt plane, texture;
};
// A fog volume: its script's name, its brush and the side of the brush one
// looks into it through (-1 for none).
struct DiskEffect {
    char name[64];
    LittleInt brush, visibleSide;
};
// Mesh vertices, leaf faces and leaf brushes are one 4-byte integer each.
struct DiskIndex {
    LittleInt value;
};
// A 128 x 128 RGB lightmap.
struct DiskLightmap {
    uint8_t texels[bspLightmapBytes];
};
// One cell of the light grid.
struct DiskLightCell {
    uint8_t ambient[3], directed[3], direction[2];
};
// The visibility lump opens with its cluster count and the bytes of one
// cluster's row of bits; the rows follow.
struct DiskVisHeader {
    LittleInt clusterCount, clusterBytes;
};
static_assert(sizeof(DiskHeader) == 8 + bspLumpCount * 8, "header");
static_assert(sizeof(DiskVertex) == 44, "vertex record");
static_assert(sizeof(DiskFace) == 104, "face record");
static_assert(sizeof(DiskModel) == 40, "model record");
static_assert(sizeof(DiskTexture) == 72, "texture record");
static_assert(sizeof(DiskPlane) == 16, "plane record");
static_assert(sizeof(DiskNode) == 36, "node record");
static_assert(sizeof(DiskLeaf) == 48, "leaf record");
static_assert(sizeof(DiskIndex) == 4, "index record");
static_assert(sizeof(DiskBrush) == 12, "brush record");
static_assert(sizeof(DiskBrushSide) == 8, "brush side record");
static_assert(sizeof(DiskEffect) == 72, "effect record");
static_assert(sizeof(DiskLightCell) == 8, "light grid cell");
static_assert(sizeof(DiskVisHeader) == 8, "visibility header");

constexpr size_t bspHeaderSize = sizeof(DiskHeader);

// The record each lump is made of; the entity text and the visibility data
// are bytes.
template <int lump> struct LumpRecordOf;
template <> struct LumpRecordOf<lumpEntities> { using Type = char; };
template <> struct LumpRecordOf<lumpTextures> { using Type = DiskTexture; };
template <> struct LumpRecordOf<lumpPlanes> { using Type = DiskPlane; };
template <> struct LumpRecordOf<lumpNodes> { using Type = DiskNode; };
template <> struct LumpRecordOf<lumpLeafs> { using Type = DiskLeaf; };
template <> struct LumpRecordOf<lumpLeafFaces> { using Type = DiskIndex; };
template <> struct LumpRecordOf<lumpLeafBrushes> { using Type = DiskIndex; };
template <> struct LumpRecordOf<lumpModels> { using Type = DiskModel; };
template <> struct LumpRecordOf<lumpBrushes> { using Type = DiskBrush; };
template <> struct LumpRecordOf<lumpBrushSides> { using Type = DiskBrushSide; };
template <> struct LumpRecordOf<lumpVertices> { using Type = DiskVertex; };
template <> struct LumpRecordOf<lumpMeshVerts> { using Type = DiskIndex; };
template <> struct LumpRecordOf<lumpEffects> { using Type = DiskEffect; };
template <> struct LumpRecordOf<lumpFaces> { using Type = DiskFace; };
template <> struct LumpRecordOf<lumpLightmaps> { using Type = DiskLightmap; };
template <> struct LumpRecordOf<lumpLightVolumes> { using Type = DiskLightCell; };
template <> struct LumpRecordOf<lumpVisData> { using Type = uint8_t; };
template <int lump> using LumpRecord = typename LumpRecordOf<lump>::Type;

// A file's bytes with its header and lump directory read and checked once.
// The file is the caller's and must outlive the view.
struct BspFile {
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool ibsp = false;       // the bytes open with "IBSP"
    bool hasHeader = false;  // long enough for the header; the fields below are read only then
    int32_t version = 0;
    int32_t lumpOffsets[bspLumpCount] = {};
    int32_t lumpLengths[bspLumpCount] = {};
    bool lumpInside[bspLumpCount] = {};  // the lump lies wholly inside the file
};

// The view of `size` bytes at `data` (which may be null).
BspFile readBspFile(const uint8_t* data, size_t size);

// A lump's whole records, in the file's bytes. A trailing part of a record
// is not one, and a lump outside the file has none.
template <typename Disk>
struct DiskRecords {
    const uint8_t* bytes = nullptr;  // the lump's first byte
    int32_t count = 0;
    bool inside = false;  // the lump lies wholly inside the file
    // A copy of record `index`: the file's bytes carry no alignment.
    Disk operator[](int64_t index) const {
        Disk record;
        std::memcpy(&record, bytes + size_t(index) * sizeof(Disk), sizeof(Disk));
        return record;
    }
};

template <int lump>
DiskRecords<LumpRecord<lump>> lumpRecords(const BspFile& file) {
    if (!file.lumpInside[lump]) return {};
    return {file.data + file.lumpOffsets[lump],
            int32_t(size_t(file.lumpLengths[lump]) / sizeof(LumpRecord<lump>)), true};
}

// Every record of `lump` converted by `convert` into `out`, in file order;
// false, leaving `out` as it was, when the lump lies outside the file.
template <int lump, typename Record, typename Convert>
bool readLump(const BspFile& file, std::vector<Record>& out, Convert convert) {
    const DiskRecords<LumpRecord<lump>> records = lumpRecords<lump>(file);
    if (!records.inside) return false;
    out.clear();
    out.reserve(size_t(records.count));
    for (int32_t i = 0; i < records.count; ++i) out.push_back(convert(records[i]));
    return true;
}

// Each record the game keeps in memory, field beside disk field in file
// order: the one list both the reading (fromDisk) and the writing (toDisk)
// go through.
template <typename Pair>
void pairFields(DiskVertex& d, BspVertex& m, Pair pair) {
    pair(d.position, m.position);
    pair(d.texCoord, m.texCoord);
    pair(d.lightmapCoord, m.lightmapCoord);
    pair(d.normal, m.normal);
    pair(d.color, m.color);  // bytes widened to 0..255
}
template <typename Pair>
void pairFields(DiskFace& d, BspFace& m, Pair pair) {
    pair(d.texture, m.texture);
    pair(d.effect, m.effect);
    pair(d.type, m.type);
    pair(d.firstVertex, m.firstVertex);
    pair(d.numVertices, m.numVertices);
    pair(d.firstMeshVert, m.firstMeshVert);
    pair(d.numMeshVerts, m.numMeshVerts);
    pair(d.lightmap, m.lightmap);
    pair(d.lightmapStart, m.lightmapStart);
    pair(d.lightmapSize, m.lightmapSize);
    pair(d.lightmapOrigin, m.lightmapOrigin);
    pair(d.lightmapVecs, m.lightmapVecs);
    pair(d.normal, m.normal);
    pair(d.patchSize, m.patchSize);
}
template <typename Pair>
void pairFields(DiskModel& d, BspModel& m, Pair pair) {
    pair(d.mins, m.mins);
    pair(d.maxs, m.maxs);
    pair(d.firstFace, m.firstFace);
    pair(d.numFaces, m.numFaces);
    pair(d.firstBrush, m.firstBrush);
    pair(d.numBrushes, m.numBrushes);
}
template <typename Pair>
void pairFields(DiskTexture& d, BspTexture& m, Pair pair) {
    pair(d.name, m.name);
    pair(d.flags, m.flags);
    pair(d.contents, m.contents);
}
template <typename Pair>
void pairFields(DiskIndex& d, int32_t& m, Pair pair) {
    pair(d.value, m);
}

// One field into another: arrays element by element; a name ends at its
// first NUL or with its field, and is cut to the field and padded with NULs.
template <typename From, typename To>
void copyField(const From& from, To& to) {
    to = static_cast<To>(from);
}
template <typename From, typename To, size_t n>
void copyField(const From (&from)[n], To (&to)[n]) {
    for (size_t i = 0; i < n; ++i) copyField(from[i], to[i]);
}
// A record's vector from a disk record's three numbers, and back.
template <typename From>
void copyField(const From (&from)[3], glm::vec3& to) {
    for (int i = 0; i < 3; ++i) copyField(from[i], to[i]);
}
template <typename To>
void copyField(const glm::vec3& from, To (&to)[3]) {
    for (int i = 0; i < 3; ++i) copyField(from[i], to[i]);
}
template <size_t n>
void copyField(const char (&from)[n], std::string& to) {
    to.assign(from, strnlen(from, n));
}
template <size_t n>
void copyField(const std::string& from, char (&to)[n]) {
    std::memset(to, 0, n);
    std::memcpy(to, from.data(), std::min(from.size(), n));
}

struct FieldFromDisk {
    template <typename D, typename M>
    void operator()(const D& d, M& m) const { copyField(d, m); }
};
struct FieldToDisk {
    template <typename D, typename M>
    void operator()(D& d, const M& m) const { copyField(m, d); }
};

template <typename Memory, typename Disk>
Memory fromDisk(Disk disk) {
    Memory memory{};
    pairFields(disk, memory, FieldFromDisk{});
    return memory;
}

template <typename Disk, typename Memory>
Disk toDisk(Memory memory) {
    Disk disk{};
    pairFields(disk, memory, FieldToDisk{});
    return disk;
}
