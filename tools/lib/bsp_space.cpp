#include "tools/lib/bsp_space.h"

#include <cstring>

namespace {

int32_t readInt(const uint8_t* at) {
    int32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

float readFloat(const uint8_t* at) {
    float value;
    std::memcpy(&value, at, 4);
    return value;
}

// The lump's bytes and record count; false when it lies outside the file.
bool lumpRecords(const Level& level, size_t size, int lump, size_t recordBytes, size_t& offset, size_t& count) {
    const int64_t start = level.lumpOffsets[lump], length = level.lumpLengths[lump];
    if (start < 0 || length < 0 || uint64_t(start) + uint64_t(length) > size) return false;
    offset = size_t(start);
    count = size_t(length) / recordBytes;
    return true;
}

}  // namespace

bool readBspSpace(const uint8_t* data, size_t size, const Level& level, BspSpace& space) {
    space = BspSpace{};
    size_t offset = 0, count = 0;
    if (!lumpRecords(level, size, lumpPlanes, 16, offset, count)) return false;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + offset + i * 16;
        space.planes.emplace_back(readFloat(p), readFloat(p + 4), readFloat(p + 8), readFloat(p + 12));
    }
    if (!lumpRecords(level, size, lumpNodes, 36, offset, count)) return false;
    for (size_t i = 0; i < count; ++i)
        for (int field = 0; field < 3; ++field) space.nodes.push_back(readInt(data + offset + i * 36 + field * 4));
    if (!lumpRecords(level, size, lumpLeafs, 48, offset, count)) return false;
    for (size_t i = 0; i < count; ++i) space.leafClusters.push_back(readInt(data + offset + i * 48));
    return true;
}

bool inOpenSpace(const BspSpace& space, const glm::vec3& point) {
    const size_t nodeCount = space.nodes.size() / 3;
    int32_t index = 0;
    // A tree is at most as deep as it has nodes; a longer walk is a cycle.
    for (size_t steps = 0; index >= 0; ++steps) {
        if (steps > nodeCount || size_t(index) >= nodeCount) return false;
        const int32_t plane = space.nodes[size_t(index) * 3];
        if (plane < 0 || size_t(plane) >= space.planes.size()) return false;
        const glm::vec4& p = space.planes[size_t(plane)];
        const float side = glm::dot(glm::vec3(p), point) - p.w;
        index = space.nodes[size_t(index) * 3 + (side >= 0.0f ? 1 : 2)];
    }
    const int64_t leaf = -(int64_t(index) + 1);
    return leaf >= 0 && size_t(leaf) < space.leafClusters.size() && space.leafClusters[size_t(leaf)] >= 0;
}
