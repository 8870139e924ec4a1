/*
 * Turns the bytes of a BSP file into a LevelVisibility and answers queries on it. The reader
 * copies the tree, leafs, leaf faces and cluster bits into the record, then sets `usable` only if
 * their indices and sizes agree; otherwise it empties the record. A caller finds a point's leaf
 * first, then compares leaf clusters through the bit rows.
 */
#include "assets/level_visibility.h"

#include "assets/bsp_file.h"
#include "assets/level.h"

namespace {

// Every index points inside its table, so the walk and the marking never leave them.
bool fitsTogether(const LevelVisibility& v) {
    if (v.tree.nodes.empty() || v.leafs.empty()) return false;
    for (const BspTree::Node& node : v.tree.nodes) {
        if (node.plane < 0 || size_t(node.plane) >= v.tree.planes.size()) return false;
        for (int32_t child : node.children) {
            // A child of zero or more is a node index; a negative one names leaf -(child + 1), so
            // -1 is leaf 0 and -5 is leaf 4.
            if (child >= 0 ? size_t(child) >= v.tree.nodes.size() : size_t(-(int64_t(child) + 1)) >= v.leafs.size())
                return false;
        }
    }
    for (const LevelVisibility::Leaf& leaf : v.leafs) {
        // Summed in 64 bits, since two large int32 values could overflow; a range may end exactly
        // at the table's end.
        if (leaf.firstLeafFace < 0 || leaf.leafFaceCount < 0 ||
            int64_t(leaf.firstLeafFace) + leaf.leafFaceCount > int64_t(v.leafFaces.size()))
            return false;
        // Negative clusters pass, so a leaf's cluster must be checked before it goes to
        // clusterSees.
        if (leaf.cluster >= v.clusterCount) return false;
    }
    // A row needs one bit per cluster: 10 clusters take at least 2 bytes.
    return v.clusterCount > 0 && v.clusterBytes > 0 && int64_t(v.clusterBytes) * 8 >= v.clusterCount &&
           v.clusterBits.size() == size_t(v.clusterCount) * size_t(v.clusterBytes);
}

}  // namespace

bool readLevelVisibility(const uint8_t* data, size_t size, LevelVisibility& out) {
    out = LevelVisibility{};
    const BspFile file = readBspFile(data, size);
    const DiskRecords<uint8_t> vis = lumpRecords<lumpVisData>(file);
    const bool read =
        readBspTree(file, out.tree) &&
        readLump<lumpLeafs>(file, out.leafs,
                            [](const DiskLeaf& d) {
                                return LevelVisibility::Leaf{d.cluster, d.firstLeafFace, d.leafFaceCount};
                            }) &&
        readLump<lumpLeafFaces>(file, out.leafFaces, [](const DiskIndex& d) { return int32_t(d.value); });
    if (!read || !vis.inside || size_t(vis.count) < sizeof(DiskVisHeader)) {
        out = LevelVisibility{};
        return false;
    }
    DiskVisHeader header;
    std::memcpy(&header, vis.bytes, sizeof header);
    out.clusterCount = header.clusterCount;
    out.clusterBytes = header.clusterBytes;
    const uint8_t* rows = vis.bytes + sizeof(DiskVisHeader);
    // When the lump is too short for the header's counts, clusterBits stays empty and the size
    // test in fitsTogether rejects the record.
    if (out.clusterCount > 0 && out.clusterBytes > 0 &&
        int64_t(out.clusterCount) * out.clusterBytes <= int64_t(size_t(vis.count) - sizeof(DiskVisHeader)))
        out.clusterBits.assign(rows, rows + size_t(out.clusterCount) * size_t(out.clusterBytes));
    out.usable = fitsTogether(out);
    if (!out.usable) {
        out = LevelVisibility{};
        return false;
    }
    return true;
}

int32_t leafAt(const LevelVisibility& visibility, const glm::vec3& filePoint) {
    if (!visibility.usable) return -1;
    return leafContaining(visibility.tree, filePoint);
}

bool clusterSees(const LevelVisibility& visibility, int32_t from, int32_t to) {
    // Rows lie end to end, lowest bit first: with 2-byte rows, from 3 and to 10 read byte 3 * 2 +
    // 1 = 7, mask 1 << 2. Neither index is checked here.
    const uint8_t bits = visibility.clusterBits[size_t(from) * size_t(visibility.clusterBytes) + size_t(to >> 3)];
    return (bits & (1u << (to & 7))) != 0;
}
