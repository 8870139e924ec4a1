#include "tools/lib/bsp_space.h"

#include "assets/bsp_disk.h"
#include "assets/little_endian.h"

namespace {

// Every whole disk record of the lump the parsed level found; false when it lies outside the file.
template <typename Disk, typename Read>
bool readRecords(const uint8_t* data, size_t size, const Level& level, int lump, Read read) {
    return readLumpRecords<Disk>(data, size, level.lumpOffsets[lump], level.lumpLengths[lump], read);
}

}  // namespace

bool readBspSpace(const uint8_t* data, size_t size, const Level& level, BspSpace& space) {
    space = BspSpace{};
    return readRecords<DiskPlane>(data, size, level, lumpPlanes,
                                  [&](const DiskPlane& d) {
                                      space.planes.emplace_back(littleFloat(d.normal[0]), littleFloat(d.normal[1]),
                                                                littleFloat(d.normal[2]), littleFloat(d.distance));
                                  }) &&
           readRecords<DiskNode>(data, size, level, lumpNodes,
                                 [&](const DiskNode& d) {
                                     space.nodes.push_back(littleLong(d.plane));
                                     for (uint32_t child : d.children) space.nodes.push_back(littleLong(child));
                                 }) &&
           readRecords<DiskLeaf>(data, size, level, lumpLeafs,
                                 [&](const DiskLeaf& d) { space.leafClusters.push_back(littleLong(d.cluster)); });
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
