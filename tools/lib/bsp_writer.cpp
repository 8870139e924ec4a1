/*
 * Turns level records into the bytes of a BSP file, and patches lumps in a file that already
 * exists. For a new file, lumpsToBytes encodes the records into one byte block per lump index, and
 * writeBsp lays the blocks out behind a header whose directory holds their offsets and lengths.
 * The patching functions take the whole file as a string, build the new lump bytes and pass them
 * to withReplacedLumps, which appends them and redirects the directory.
 */
#include "tools/lib/bsp_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

// The bytes of each record's disk record, one after another: the lump of
// `lump`, whose record the records are or pair with.
template <int lump, typename Record>
LumpBytes lumpOf(const std::vector<Record>& records) {
    using Disk = LumpRecord<lump>;
    LumpBytes out;
    out.bytes.reserve(records.size() * sizeof(Disk));
    for (const Record& record : records) {
        Disk disk;
        // A record list already in disk form is copied as it is; any other goes through toDisk, so
        // the lump's stride is sizeof(Disk) whatever the size of Record.
        if constexpr (std::is_same_v<Record, Disk>)
            disk = record;
        else
            disk = toDisk<Disk>(record);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&disk);
        out.bytes.insert(out.bytes.end(), bytes, bytes + sizeof disk);
    }
    return out;
}

// The directory entry of `lump` as the header lays it out.
size_t directoryEntryAt(int lump) { return offsetof(DiskHeader, lumps) + size_t(lump) * sizeof(DiskLump); }

}  // namespace

std::vector<LumpBytes> lumpsToBytes(const BspFileRecords& f) {
    std::vector<LumpBytes> l(bspLumpCount);
    l[lumpEntities].bytes.assign(f.entities.begin(), f.entities.end());
    // The terminator is added even when there is no entity text, so this lump holds at least one
    // byte.
    l[lumpEntities].bytes.push_back(0);
    l[lumpTextures] = lumpOf<lumpTextures>(f.textures);
    l[lumpPlanes] = lumpOf<lumpPlanes>(f.planes);
    l[lumpNodes] = lumpOf<lumpNodes>(f.nodes);
    l[lumpLeafs] = lumpOf<lumpLeafs>(f.leafs);
    l[lumpLeafFaces] = lumpOf<lumpLeafFaces>(f.leafFaces);
    l[lumpLeafBrushes] = lumpOf<lumpLeafBrushes>(f.leafBrushes);
    l[lumpModels] = lumpOf<lumpModels>(f.models);
    l[lumpBrushes] = lumpOf<lumpBrushes>(f.brushes);
    l[lumpBrushSides] = lumpOf<lumpBrushSides>(f.brushSides);
    l[lumpVertices] = lumpOf<lumpVertices>(f.vertices);
    l[lumpMeshVerts] = lumpOf<lumpMeshVerts>(f.meshVerts);
    l[lumpEffects] = lumpOf<lumpEffects>(f.effects);
    l[lumpFaces] = lumpOf<lumpFaces>(f.faces);
    l[lumpLightmaps].bytes = f.lightmaps;
    l[lumpLightVolumes].bytes = f.lightVolumes;
    l[lumpVisData].bytes = f.visData;
    return l;
}

std::vector<uint8_t> writeBsp(const std::vector<LumpBytes>& lumps, int32_t version,
                              const char magic[4]) {
    DiskHeader header{};
    std::memcpy(header.magic, magic, 4);
    header.version = version;
    size_t offset = sizeof header;
    for (int i = 0; i < bspLumpCount; ++i) {
        // Each directory slot gets an entry: when `lumps` is short, the remaining ones have length
        // 0 at the current offset. Blocks past bspLumpCount are ignored.
        const size_t length = i < static_cast<int>(lumps.size()) ? lumps[size_t(i)].bytes.size() : 0;
        header.lumps[i] = DiskLump{int32_t(offset), int32_t(length)};
        // The directory keeps the true length while the offset advances by the length rounded up
        // to 4: a 5-byte lump moves it by (5 + 3) & ~3 = 8. The zero fill of `out` supplies the
        // padding.
        offset += (length + 3) & ~size_t(3);
    }
    std::vector<uint8_t> out(offset, 0);
    std::memcpy(out.data(), &header, sizeof header);
    for (int i = 0; i < bspLumpCount && i < static_cast<int>(lumps.size()); ++i) {
        const std::vector<uint8_t>& bytes = lumps[size_t(i)].bytes;
        std::copy(bytes.begin(), bytes.end(), out.begin() + header.lumps[i].offset);
    }
    return out;
}

std::vector<uint8_t> writeBsp(const BspFileRecords& file) {
    return writeBsp(lumpsToBytes(file), file.version);
}

bool saveBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts
    // too, since buffered bytes may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

std::string withReplacedLumps(const std::string& file, const std::vector<std::pair<int, std::string>>& lumps) {
    std::string out = file;
    for (const auto& [lump, bytes] : lumps) {
        // Padding must precede the entry, which takes the padded size as the lump's offset: 10
        // bytes grow to 12, while 12 stay 12.
        out.resize((out.size() + 3) / 4 * 4, '\0');
        const DiskLump entry{int32_t(out.size()), int32_t(bytes.size())};
        out += bytes;
        // The address is taken after the append, which may move the string's storage. If a lump is
        // listed twice, the later entry wins.
        std::memcpy(&out[directoryEntryAt(lump)], &entry, sizeof entry);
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
    // Each index must be below bspLumpCount. One whose records were not filled above yields an
    // empty lump, or a lone NUL for the entities.
    for (int lump : which)
        replaced.emplace_back(lump, std::string(lumps[size_t(lump)].bytes.begin(), lumps[size_t(lump)].bytes.end()));
    return withReplacedLumps(file, replaced);
}

std::string withEntityLump(const std::string& file, std::string entities, const std::string& added) {
    while (!entities.empty() && entities.back() == '\0') entities.pop_back();
    // With the trailing NULs gone, `added` cannot land behind a terminator. Empty text gets no
    // newline, so the lump then starts directly with `added`.
    if (!entities.empty() && entities.back() != '\n') entities += '\n';
    entities += added;
    entities += '\0';
    return withReplacedLumps(file, {{lumpEntities, entities}});
}
