#include "assets/level_visibility.h"

#include "assets/level.h"
#include "assets/bsp_disk.h"
#include "assets/little_endian.h"

namespace {

// The lump's place in the file, when it lies wholly inside it.
bool lumpOf(const uint8_t* data, size_t size, int lump, size_t& offset, size_t& length) {
    if (!data || size < bspHeaderSize) return false;
    int32_t entry[2];
    lumpEntry(data, lump, entry[0], entry[1]);
    if (!lumpInside(entry[0], entry[1], size)) return false;
    offset = size_t(entry[0]);
    length = size_t(entry[1]);
    return true;
}

// Every whole disk record in the lump, each converted by `read`.
template <typename Disk, typename Record, typename Read>
bool readRecords(const uint8_t* data, size_t size, int lump, std::vector<Record>& out, Read read) {
    size_t offset = 0, length = 0;
    if (!lumpOf(data, size, lump, offset, length)) return false;
    const size_t count = length / sizeof(Disk);
    out.clear();
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) out.push_back(read(diskRecord<Disk>(data + offset, int64_t(i))));
    return true;
}

// Every index points inside its table, so the walk and the marking never leave them.
bool fitsTogether(const LevelVisibility& v) {
    if (v.nodes.empty() || v.leafs.empty()) return false;
    for (const LevelVisibility::Node& node : v.nodes) {
        if (node.plane < 0 || size_t(node.plane) >= v.planes.size()) return false;
        for (int32_t child : node.children) {
            if (child >= 0 ? size_t(child) >= v.nodes.size() : size_t(-(int64_t(child) + 1)) >= v.leafs.size())
                return false;
        }
    }
    for (const LevelVisibility::Leaf& leaf : v.leafs) {
        if (leaf.firstLeafFace < 0 || leaf.leafFaceCount < 0 ||
            int64_t(leaf.firstLeafFace) + leaf.leafFaceCount > int64_t(v.leafFaces.size()))
            return false;
        if (leaf.cluster >= v.clusterCount) return false;
    }
    return v.clusterCount > 0 && v.clusterBytes > 0 && int64_t(v.clusterBytes) * 8 >= v.clusterCount &&
           v.clusterBits.size() == size_t(v.clusterCount) * size_t(v.clusterBytes);
}

}  // namespace

bool readLevelVisibility(const uint8_t* data, size_t size, LevelVisibility& out) {
    out = LevelVisibility{};
    const bool read =
        readRecords<DiskPlane>(data, size, lumpPlanes, out.planes,
                               [](const DiskPlane& d) {
                                   return LevelVisibility::Plane{
                                       {littleFloat(d.normal[0]), littleFloat(d.normal[1]), littleFloat(d.normal[2])},
                                       littleFloat(d.distance)};
                               }) &&
        readRecords<DiskNode>(data, size, lumpNodes, out.nodes,
                              [](const DiskNode& d) {
                                  return LevelVisibility::Node{
                                      littleLong(d.plane), {littleLong(d.children[0]), littleLong(d.children[1])}};
                              }) &&
        readRecords<DiskLeaf>(data, size, lumpLeafs, out.leafs,
                              [](const DiskLeaf& d) {
                                  return LevelVisibility::Leaf{littleLong(d.cluster), littleLong(d.firstLeafFace),
                                                               littleLong(d.leafFaceCount)};
                              }) &&
        readRecords<DiskIndex>(data, size, lumpLeafFaces, out.leafFaces,
                               [](const DiskIndex& d) { return littleLong(d.value); });
    size_t offset = 0, length = 0;
    if (!read || !lumpOf(data, size, lumpVisData, offset, length) || length < sizeof(DiskVisHeader)) {
        out = LevelVisibility{};
        return false;
    }
    const DiskVisHeader vis = diskRecord<DiskVisHeader>(data + offset, 0);
    out.clusterCount = littleLong(vis.clusterCount);
    out.clusterBytes = littleLong(vis.clusterBytes);
    const size_t rows = offset + sizeof(DiskVisHeader);
    if (out.clusterCount > 0 && out.clusterBytes > 0 &&
        int64_t(out.clusterCount) * out.clusterBytes <= int64_t(length - sizeof(DiskVisHeader)))
        out.clusterBits.assign(data + rows, data + rows + size_t(out.clusterCount) * size_t(out.clusterBytes));
    out.usable = fitsTogether(out);
    if (!out.usable) {
        out = LevelVisibility{};
        return false;
    }
    return true;
}

// From the root down, in front of a plane or on it to the first child; at
// most as many steps as there are nodes, so a loop in the tree ends.
int32_t leafAt(const LevelVisibility& visibility, const glm::vec3& filePoint) {
    if (!visibility.usable) return -1;
    int32_t node = 0;
    for (size_t steps = 0; node >= 0 && steps <= visibility.nodes.size(); ++steps) {
        const LevelVisibility::Node& n = visibility.nodes[size_t(node)];
        const LevelVisibility::Plane& p = visibility.planes[size_t(n.plane)];
        const float side =
            p.normal[0] * filePoint.x + p.normal[1] * filePoint.y + p.normal[2] * filePoint.z - p.distance;
        node = n.children[side >= 0.0f ? 0 : 1];
    }
    return node < 0 ? -(node + 1) : -1;
}

bool clusterSees(const LevelVisibility& visibility, int32_t from, int32_t to) {
    const uint8_t bits = visibility.clusterBits[size_t(from) * size_t(visibility.clusterBytes) + size_t(to >> 3)];
    return (bits & (1u << (to & 7))) != 0;
}
