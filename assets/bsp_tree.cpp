#include "assets/bsp_tree.h"

bool readBspTree(const BspFile& file, BspTree& tree) {
    tree = BspTree{};
    const bool read = readLump<lumpPlanes>(file, tree.planes,
                                           [](const DiskPlane& d) {
                                               return BspTree::Plane{{d.normal[0], d.normal[1], d.normal[2]},
                                                                     d.distance};
                                           }) &&
                      readLump<lumpNodes>(file, tree.nodes, [](const DiskNode& d) {
                          return BspTree::Node{d.plane, {d.children[0], d.children[1]}};
                      });
    if (!read) tree = BspTree{};
    return read;
}

// From the root down, in front of a plane or on it to the first child. A
// tree is at most as deep as it has nodes; a longer walk is a loop.
int32_t leafContaining(const BspTree& tree, const glm::vec3& filePoint) {
    int32_t node = 0;
    for (size_t steps = 0; node >= 0; ++steps) {
        if (steps > tree.nodes.size() || size_t(node) >= tree.nodes.size()) return -1;
        const BspTree::Node& n = tree.nodes[size_t(node)];
        if (n.plane < 0 || size_t(n.plane) >= tree.planes.size()) return -1;
        const BspTree::Plane& p = tree.planes[size_t(n.plane)];
        const float side =
            p.normal[0] * filePoint.x + p.normal[1] * filePoint.y + p.normal[2] * filePoint.z - p.distance;
        node = n.children[side >= 0.0f ? 0 : 1];
    }
    return -(node + 1);
}
