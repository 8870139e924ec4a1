#include "assets/level_visibility.h"

#include "assets/level.h"
#include "assets/little_endian.h"

namespace {

int32_t intAt(const uint8_t* p, int field) { return littleLong(rawFieldAt(p, field)); }
float floatAt(const uint8_t* p, int field) { return littleFloat(rawFieldAt(p, field)); }

// The lump's place in the file, when it lies wholly inside it.
bool lumpOf(const uint8_t* data, size_t size, int lump, size_t& offset, size_t& length) {
    if (!data || size < 8 + size_t(bspLumpCount) * 8) return false;
    const int32_t entry[2] = {intAt(data + 8 + size_t(lump) * 8, 0), intAt(data + 8 + size_t(lump) * 8, 1)};
    if (entry[0] < 0 || entry[1] < 0 || size_t(entry[0]) > size || size_t(entry[1]) > size - size_t(entry[0]))
        return false;
    offset = size_t(entry[0]);
    length = size_t(entry[1]);
    return true;
}

// Every record of `recordBytes` in the lump, read field by field through `read`.
template <typename Record, typename Read>
bool readRecords(const uint8_t* data, size_t size, int lump, size_t recordBytes, std::vector<Record>& out, Read read) {
    size_t offset = 0, length = 0;
    if (!lumpOf(data, size, lump, offset, length)) return false;
    out.clear();
    out.reserve(length / recordBytes);
    for (size_t at = offset; at + recordBytes <= offset + length; at += recordBytes) out.push_back(read(data + at));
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
        readRecords(data, size, lumpPlanes, 16, out.planes,
                    [](const uint8_t* p) {
                        return LevelVisibility::Plane{{floatAt(p, 0), floatAt(p, 1), floatAt(p, 2)}, floatAt(p, 3)};
                    }) &&
        readRecords(data, size, lumpNodes, 36, out.nodes,
                    [](const uint8_t* p) { return LevelVisibility::Node{intAt(p, 0), {intAt(p, 1), intAt(p, 2)}}; }) &&
        readRecords(data, size, lumpLeafs, 48, out.leafs,
                    [](const uint8_t* p) { return LevelVisibility::Leaf{intAt(p, 0), intAt(p, 8), intAt(p, 9)}; }) &&
        readRecords(data, size, lumpLeafFaces, 4, out.leafFaces, [](const uint8_t* p) { return intAt(p, 0); });
    size_t offset = 0, length = 0;
    if (!read || !lumpOf(data, size, lumpVisData, offset, length) || length < 8) {
        out = LevelVisibility{};
        return false;
    }
    out.clusterCount = intAt(data + offset, 0);
    out.clusterBytes = intAt(data + offset, 1);
    if (out.clusterCount > 0 && out.clusterBytes > 0 &&
        int64_t(out.clusterCount) * out.clusterBytes <= int64_t(length - 8))
        out.clusterBits.assign(data + offset + 8, data + offset + 8 + size_t(out.clusterCount) * size_t(out.clusterBytes));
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
