/*
 * Fills a BspSpace from a level file's bytes, then answers point queries by walking its tree to a
 * leaf and looking up that leaf's cluster.
 */
#include "tools/lib/bsp_space.h"

#include "assets/bsp_file.h"

bool readBspSpace(const uint8_t* data, size_t size, BspSpace& space) {
    space = BspSpace{};
    const BspFile file = readBspFile(data, size);
    return readBspTree(file, space.tree) &&
           readLump<lumpLeafs>(file, space.leafClusters, [](const DiskLeaf& d) { return int32_t(d.cluster); });
}

bool inOpenSpace(const BspSpace& space, const glm::vec3& point) {
    const int32_t leaf = leafContaining(space.tree, point);
    // A negative leaf, or one past the cluster list, counts as not open.
    return leaf >= 0 && size_t(leaf) < space.leafClusters.size() && space.leafClusters[size_t(leaf)] >= 0;
}
