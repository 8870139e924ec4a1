#pragma once
// The BSP file's records as the file lays them out, kept apart from the
// in-memory ones (assets/level.h, assets/level_visibility.h): every reader of
// a level's bytes, the loader's and the tools' alike, goes through these and
// the little-endian reads, so the format is written down once. Every 4-byte
// field is held raw (little-endian bits) until it is converted. No GL.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "assets/level.h"
#include "assets/little_endian.h"

struct DiskLump {
    uint32_t offset, length;
};
// "IBSP", the version, then the lump directory.
struct DiskHeader {
    char magic[4];
    uint32_t version;
    DiskLump lumps[bspLumpCount];
};
struct DiskVertex {
    uint32_t position[3], texCoord[2], lightmapCoord[2], normal[3];
    uint8_t color[4];
};
struct DiskFace {
    uint32_t texture, effect, type, firstVertex, numVertices, firstMeshVert, numMeshVerts, lightmap;
    uint32_t lightmapStart[2], lightmapSize[2];
    uint32_t lightmapOrigin[3], lightmapVecs[2][3], normal[3];
    uint32_t patchSize[2];
};
struct DiskModel {
    uint32_t mins[3], maxs[3];
    uint32_t firstFace, numFaces, firstBrush, numBrushes;
};
struct DiskTexture {
    char name[64];
    uint32_t flags, contents;
};
struct DiskPlane {
    uint32_t normal[3], distance;
};
// A child is a node index, or -(leaf index + 1).
struct DiskNode {
    uint32_t plane, children[2];
    uint32_t mins[3], maxs[3];
};
struct DiskLeaf {
    uint32_t cluster, area;
    uint32_t mins[3], maxs[3];
    uint32_t firstLeafFace, leafFaceCount, firstLeafBrush, leafBrushCount;
};
struct DiskBrush {
    uint32_t firstSide, sideCount, texture;
};
struct DiskBrushSide {
    uint32_t plane, texture;
};
// A fog volume: its script's name, its brush and the side of the brush one
// looks into it through (-1 for none).
struct DiskEffect {
    char name[64];
    uint32_t brush, visibleSide;
};
// Mesh vertices and leaf faces are one 4-byte integer each.
struct DiskIndex {
    uint32_t value;
};
// The visibility lump opens with its cluster count and the bytes of one
// cluster's row of bits; the rows follow.
struct DiskVisHeader {
    uint32_t clusterCount, clusterBytes;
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
static_assert(sizeof(DiskVisHeader) == 8, "visibility header");

constexpr size_t bspHeaderSize = sizeof(DiskHeader);

// Copies record `index` out of `records`; the file's bytes carry no alignment.
template <typename Disk>
Disk diskRecord(const uint8_t* records, int64_t index) {
    Disk in;
    std::memcpy(&in, records + size_t(index) * sizeof(Disk), sizeof(Disk));
    return in;
}

// The directory entry of `lump` in a file at least bspHeaderSize long.
inline void lumpEntry(const uint8_t* file, int lump, int32_t& offset, int32_t& length) {
    const DiskLump entry = diskRecord<DiskLump>(file + offsetof(DiskHeader, lumps), lump);
    offset = littleLong(entry.offset);
    length = littleLong(entry.length);
}

// Whether a lump of the directory lies wholly inside a file of `fileSize` bytes.
inline bool lumpInside(int64_t offset, int64_t length, size_t fileSize) {
    return offset >= 0 && length >= 0 && offset + length <= static_cast<int64_t>(fileSize);
}

// Calls `read` with every whole record of the lump at offset..offset+length
// of a file of `size` bytes; false, reading none, when the lump lies outside it.
template <typename Disk, typename Read>
bool readLumpRecords(const uint8_t* data, size_t size, int64_t offset, int64_t length, Read read) {
    if (!lumpInside(offset, length, size)) return false;
    const size_t count = size_t(length) / sizeof(Disk);
    for (size_t i = 0; i < count; ++i) read(diskRecord<Disk>(data + offset, int64_t(i)));
    return true;
}
