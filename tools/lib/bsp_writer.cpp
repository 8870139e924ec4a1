#include "tools/lib/bsp_writer.h"

#include <cstdio>
#include <cstring>

void putInt(LumpBytes& lump, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) lump.bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putFloat(LumpBytes& lump, float value) {
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    putInt(lump, bits);
}

void putByte(LumpBytes& lump, uint8_t value) { lump.bytes.push_back(value); }

void putName(LumpBytes& lump, const std::string& name, size_t width) {
    for (size_t i = 0; i < width; ++i)
        lump.bytes.push_back(i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

std::vector<LumpBytes> lumpsToBytes(const BspFileRecords& f) {
    std::vector<LumpBytes> l(bspLumpCount);
    l[lumpEntities].bytes.assign(f.entities.begin(), f.entities.end());
    l[lumpEntities].bytes.push_back(0);
    for (const BspTexture& t : f.textures) {
        putName(l[lumpTextures], t.name, 64);
        putInt(l[lumpTextures], t.flags);
        putInt(l[lumpTextures], t.contents);
    }
    for (const BspPlane& p : f.planes) {
        for (float n : p.normal) putFloat(l[lumpPlanes], n);
        putFloat(l[lumpPlanes], p.dist);
    }
    for (const BspNode& n : f.nodes) {
        putInt(l[lumpNodes], n.plane);
        for (int32_t c : n.children) putInt(l[lumpNodes], c);
        for (int32_t v : n.mins) putInt(l[lumpNodes], v);
        for (int32_t v : n.maxs) putInt(l[lumpNodes], v);
    }
    for (const BspLeaf& leaf : f.leafs) {
        LumpBytes& b = l[lumpLeafs];
        putInt(b, leaf.cluster);
        putInt(b, leaf.area);
        for (int32_t v : leaf.mins) putInt(b, v);
        for (int32_t v : leaf.maxs) putInt(b, v);
        putInt(b, leaf.firstLeafFace);
        putInt(b, leaf.numLeafFaces);
        putInt(b, leaf.firstLeafBrush);
        putInt(b, leaf.numLeafBrushes);
    }
    for (int32_t v : f.leafFaces) putInt(l[lumpLeafFaces], v);
    for (int32_t v : f.leafBrushes) putInt(l[lumpLeafBrushes], v);
    for (const BspModel& m : f.models) {
        for (float v : m.mins) putFloat(l[lumpModels], v);
        for (float v : m.maxs) putFloat(l[lumpModels], v);
        putInt(l[lumpModels], m.firstFace);
        putInt(l[lumpModels], m.numFaces);
        putInt(l[lumpModels], m.firstBrush);
        putInt(l[lumpModels], m.numBrushes);
    }
    for (const BspBrush& b : f.brushes) {
        putInt(l[lumpBrushes], b.firstSide);
        putInt(l[lumpBrushes], b.numSides);
        putInt(l[lumpBrushes], b.texture);
    }
    for (const BspBrushSide& s : f.brushSides) {
        putInt(l[lumpBrushSides], s.plane);
        putInt(l[lumpBrushSides], s.texture);
    }
    for (const BspVertex& v : f.vertices) {
        LumpBytes& b = l[lumpVertices];
        for (float x : v.position) putFloat(b, x);
        for (float x : v.texCoord) putFloat(b, x);
        for (float x : v.lightmapCoord) putFloat(b, x);
        for (float x : v.normal) putFloat(b, x);
        for (int32_t c : v.color) putByte(b, static_cast<uint8_t>(c));
    }
    for (int32_t v : f.meshVerts) putInt(l[lumpMeshVerts], v);
    for (const BspEffect& e : f.effects) {
        putName(l[lumpEffects], e.name, 64);
        putInt(l[lumpEffects], e.brush);
        putInt(l[lumpEffects], e.unknown);
    }
    for (const BspFace& face : f.faces) {
        LumpBytes& b = l[lumpFaces];
        for (int32_t v : {face.texture, face.effect, face.type, face.firstVertex, face.numVertices,
                          face.firstMeshVert, face.numMeshVerts, face.lightmap})
            putInt(b, v);
        for (int32_t v : face.lightmapStart) putInt(b, v);
        for (int32_t v : face.lightmapSize) putInt(b, v);
        for (float v : face.lightmapOrigin) putFloat(b, v);
        for (const auto& vec : face.lightmapVecs)
            for (float v : vec) putFloat(b, v);
        for (float v : face.normal) putFloat(b, v);
        for (int32_t v : face.patchSize) putInt(b, v);
    }
    l[lumpLightmaps].bytes = f.lightmaps;
    l[lumpLightVolumes].bytes = f.lightVolumes;
    l[lumpVisData].bytes = f.visData;
    return l;
}

std::vector<uint8_t> writeBsp(const std::vector<LumpBytes>& lumps, int32_t version,
                              const char magic[4]) {
    LumpBytes out;
    for (int i = 0; i < 4; ++i) putByte(out, static_cast<uint8_t>(magic[i]));
    putInt(out, version);
    const size_t headerSize = 8 + bspLumpCount * 8;
    size_t offset = headerSize;
    std::vector<size_t> offsets;
    for (int i = 0; i < bspLumpCount; ++i) {
        size_t len = i < static_cast<int>(lumps.size()) ? lumps[i].bytes.size() : 0;
        offsets.push_back(offset);
        putInt(out, static_cast<int32_t>(offset));
        putInt(out, static_cast<int32_t>(len));
        offset += (len + 3) & ~size_t(3);
    }
    for (int i = 0; i < bspLumpCount && i < static_cast<int>(lumps.size()); ++i) {
        out.bytes.resize(offsets[i], 0);
        out.bytes.insert(out.bytes.end(), lumps[i].bytes.begin(), lumps[i].bytes.end());
    }
    out.bytes.resize(offset, 0);
    return out.bytes;
}

std::vector<uint8_t> writeBsp(const BspFileRecords& file) {
    return writeBsp(lumpsToBytes(file), file.version);
}

bool saveBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::string withReplacedLumps(const std::string& file, const std::vector<std::pair<int, std::string>>& lumps) {
    std::string out = file;
    for (const auto& [lump, bytes] : lumps) {
        out.resize((out.size() + 3) / 4 * 4, '\0');
        const uint32_t offset = uint32_t(out.size()), length = uint32_t(bytes.size());
        out += bytes;
        // The directory follows the magic and the version: offset, length per lump, little-endian.
        for (int byte = 0; byte < 4; ++byte) {
            out[size_t(8 + lump * 8 + byte)] = char((offset >> (8 * byte)) & 0xFF);
            out[size_t(8 + lump * 8 + 4 + byte)] = char((length >> (8 * byte)) & 0xFF);
        }
    }
    return out;
}

std::string withLevelLumps(const std::string& file, const Level& level, const std::vector<int>& which) {
    BspFileRecords records;
    records.textures = level.textures;
    records.vertices = level.vertices;
    records.meshVerts = level.meshVerts;
    records.faces = level.faces;
    records.lightmaps = level.lightmapBytes;
    const std::vector<LumpBytes> lumps = lumpsToBytes(records);
    std::vector<std::pair<int, std::string>> replaced;
    for (int lump : which)
        replaced.emplace_back(lump, std::string(lumps[size_t(lump)].bytes.begin(), lumps[size_t(lump)].bytes.end()));
    return withReplacedLumps(file, replaced);
}

std::string withEntityLump(const std::string& file, std::string entities, const std::string& added) {
    while (!entities.empty() && entities.back() == '\0') entities.pop_back();
    if (!entities.empty() && entities.back() != '\n') entities += '\n';
    entities += added;
    entities += '\0';
    return withReplacedLumps(file, {{lumpEntities, entities}});
}
