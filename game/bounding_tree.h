#pragma once
// The bounding-volume tree over a level's triangles, built one way for every
// query that walks one: the game's box collision and the tools' rays. The
// items are reordered so that each leaf holds a run of them. No GL.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gfx/box.h"

// A leaf holds `count` items from `first`; an inner node (count 0) has its
// children at `first` and `first` + 1. nodes[0] is the root.
struct BoundingNode {
    Box bounds;
    int32_t first = 0;
    int32_t count = 0;
};

constexpr int32_t boundingLeafSize = 4;

namespace bounding_tree_detail {

// The median item along the longest side of the items' centres splits a
// node, until a leaf holds at most four. The split looks at centres, not
// at bounds, so one long triangle does not decide the axis for a crowd of
// small ones.
template <typename Item, typename BoundsOf>
void buildNode(std::vector<Item>& items, std::vector<BoundingNode>& nodes, BoundsOf& boundsOf, int32_t index,
               int32_t first, int32_t count) {
    Box all = boundsOf(items[size_t(first)]);
    const glm::vec3 firstCentre = boxCentre(all);
    Box centres{firstCentre, firstCentre};
    for (int32_t i = first + 1; i < first + count; ++i) {
        const Box box = boundsOf(items[size_t(i)]);
        growBox(all, box);
        const glm::vec3 centre = boxCentre(box);
        growBox(centres, Box{centre, centre});
    }
    BoundingNode node;
    node.bounds = all;
    if (count <= boundingLeafSize) {
        node.first = first;
        node.count = count;
        nodes[size_t(index)] = node;
        return;
    }
    const glm::vec3 size = centres.maxs - centres.mins;
    const int axis = size[0] >= size[1] && size[0] >= size[2] ? 0 : (size[1] >= size[2] ? 1 : 2);
    const int32_t half = count / 2;
    const auto begin = items.begin() + first;
    std::nth_element(begin, begin + half, begin + count, [&](const Item& a, const Item& b) {
        const Box boxA = boundsOf(a), boxB = boundsOf(b);
        return boxA.mins[axis] + boxA.maxs[axis] < boxB.mins[axis] + boxB.maxs[axis];
    });
    const int32_t left = static_cast<int32_t>(nodes.size());
    nodes.emplace_back();
    nodes.emplace_back();
    node.first = left;
    node.count = 0;
    nodes[size_t(index)] = node;
    buildNode(items, nodes, boundsOf, left, first, half);
    buildNode(items, nodes, boundsOf, left + 1, first + half, count - half);
}

}  // namespace bounding_tree_detail

// Builds the tree over `items`, reordering them; `boundsOf(item)` gives an
// item's Box. No nodes for no items.
template <typename Item, typename BoundsOf>
std::vector<BoundingNode> buildBoundingTree(std::vector<Item>& items, BoundsOf boundsOf) {
    std::vector<BoundingNode> nodes;
    if (items.empty()) return nodes;
    nodes.reserve(items.size() * 2);
    nodes.emplace_back();
    bounding_tree_detail::buildNode(items, nodes, boundsOf, 0, 0, static_cast<int32_t>(items.size()));
    return nodes;
}
