#pragma once
// Writes Quake 3 format BSP files (IBSP, little-endian) from plain records.
// Shared by the level builder and by the tests' small fixture levels.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "assets/bsp_file.h"
#include "assets/level.h"

// One lump's bytes.
struct LumpBytes {
    std::vector<uint8_t> bytes;
};

// A whole file as records: the ones the game keeps in memory as it keeps
// them, the others as their disk records; `lumpsToBytes` turns them into the
// 17 lumps.
struct BspFileRecords {
    int32_t version = 46;
    std::string entities;
    std::vector<BspTexture> textures;
    std::vector<DiskPlane> planes;
    std::vector<DiskNode> nodes;
    std::vector<DiskLeaf> leafs;
    std::vector<int32_t> leafFaces;
    std::vector<int32_t> leafBrushes;
    std::vector<BspModel> models;
    std::vector<DiskBrush> brushes;
    std::vector<DiskBrushSide> brushSides;
    std::vector<BspVertex> vertices;
    std::vector<int32_t> meshVerts;
    std::vector<DiskEffect> effects;
    std::vector<BspFace> faces;
    std::vector<uint8_t> lightmaps;      // 49152 bytes per lightmap
    std::vector<uint8_t> lightVolumes;   // 8 bytes per cell
    std::vector<uint8_t> visData;        // n_vecs, sz_vecs, bits
};

// Encodes each record list as its lump, in lump index order.
std::vector<LumpBytes> lumpsToBytes(const BspFileRecords& file);

// Lays out header, directory and lumps (each lump 4-byte aligned, in index order).
std::vector<uint8_t> writeBsp(const std::vector<LumpBytes>& lumps, int32_t version = 46,
                              const char magic[4] = "IBSP");

// Convenience: records straight to file bytes.
std::vector<uint8_t> writeBsp(const BspFileRecords& file);

bool saveBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// An existing file with some of its lumps written anew: each new lump goes
// at the end of the file (4-byte aligned) and the directory points at it;
// every other byte stays as it was, so the other lumps keep their bytes and
// offsets. `file` must hold at least the header.
std::string withReplacedLumps(const std::string& file, const std::vector<std::pair<int, std::string>>& lumps);

// The file with its entity lump replaced by `entities` (a trailing NUL or
// missing last newline tolerated) with `added` after it, ended by the NUL
// the format keeps there.
std::string withEntityLump(const std::string& file, std::string entities, const std::string& added);

// The file with the named lumps written anew from the parsed level's arrays
// (vertices, mesh vertices, faces and lightmaps are the ones it can write),
// each at the end of the file as withReplacedLumps places it.
std::string withLevelLumps(const std::string& file, const Level& level, const std::vector<int>& which);
