// The level's own visibility data, read in a step of its own: the tree that
// finds the eye's leaf, the clusters' bits, and data that does not fit
// together, all from BSP bytes made here. No GL.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "assets/level.h"
#include "assets/level_visibility.h"

namespace {

// A BSP file with only the lumps the visibility step reads: one plane x = 0
// (normal +x), one node whose front (x >= 0) is leaf 1 and back leaf 0 (as
// -(leaf + 1) children), leaf 0 in cluster 0 holding faces 5 and 6, leaf 1 in
// cluster 1 holding face 7, and cluster 0 seeing itself only, cluster 1
// seeing both.
struct BspBytes {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(8 + bspLumpCount * 8, 0);
    void lump(int index, const std::vector<int32_t>& words) {
        const int32_t offset = int32_t(bytes.size()), length = int32_t(words.size() * 4);
        std::memcpy(&bytes[size_t(8 + index * 8)], &offset, 4);
        std::memcpy(&bytes[size_t(8 + index * 8 + 4)], &length, 4);
        const size_t at = bytes.size();
        bytes.resize(at + words.size() * 4);
        std::memcpy(&bytes[at], words.data(), words.size() * 4);
    }
};

int32_t bitsOf(float f) {
    int32_t i;
    std::memcpy(&i, &f, 4);
    return i;
}

BspBytes twoLeafLevel() {
    BspBytes b;
    std::memcpy(b.bytes.data(), "IBSP", 4);
    b.lump(lumpPlanes, {bitsOf(1.0f), bitsOf(0.0f), bitsOf(0.0f), bitsOf(0.0f)});
    b.lump(lumpNodes, {0, -2, -1, 0, 0, 0, 0, 0, 0});
    b.lump(lumpLeafs, {0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0,  //
                       1, 0, 0, 0, 0, 0, 0, 0, 2, 1, 0, 0});
    b.lump(lumpLeafFaces, {5, 6, 7});
    // Two clusters, one byte each: cluster 0 sees 0; cluster 1 sees 0 and 1.
    b.lump(lumpVisData, {2, 1, 0x0301});
    return b;
}

}  // namespace

TEST(LevelVisibility, TheTreeFindsTheLeafOnEachSideOfThePlane) {
    const BspBytes b = twoLeafLevel();
    LevelVisibility v;
    ASSERT_TRUE(readLevelVisibility(b.bytes.data(), b.bytes.size(), v));
    EXPECT_EQ(leafAt(v, glm::vec3(5.0f, 0.0f, 0.0f)), 1);
    EXPECT_EQ(leafAt(v, glm::vec3(-5.0f, 0.0f, 0.0f)), 0);
    EXPECT_EQ(leafAt(v, glm::vec3(0.0f, 9.0f, 0.0f)), 1);  // on the plane: its front
    EXPECT_EQ(v.leafs[0].leafFaceCount, 2);
    EXPECT_EQ(v.leafFaces[size_t(v.leafs[1].firstLeafFace)], 7);
}

TEST(LevelVisibility, TheClustersBitsSayWhoSeesWhom) {
    const BspBytes b = twoLeafLevel();
    LevelVisibility v;
    ASSERT_TRUE(readLevelVisibility(b.bytes.data(), b.bytes.size(), v));
    EXPECT_TRUE(clusterSees(v, 0, 0));
    EXPECT_FALSE(clusterSees(v, 0, 1));
    EXPECT_TRUE(clusterSees(v, 1, 0));
    EXPECT_TRUE(clusterSees(v, 1, 1));
}

TEST(LevelVisibility, DataThatDoesNotFitTogetherIsNotUsed) {
    LevelVisibility v;
    // A node child naming a leaf that does not exist.
    BspBytes b = twoLeafLevel();
    const int32_t badChild = -9;
    std::memcpy(&b.bytes[size_t(*reinterpret_cast<int32_t*>(&b.bytes[8 + lumpNodes * 8]) + 4)], &badChild, 4);
    EXPECT_FALSE(readLevelVisibility(b.bytes.data(), b.bytes.size(), v));
    EXPECT_FALSE(v.usable);
    EXPECT_EQ(leafAt(v, glm::vec3(1.0f)), -1);
    // Fewer bits than the clusters need, a lump past the end, and no file at all.
    BspBytes shortBits = twoLeafLevel();
    shortBits.lump(lumpVisData, {2, 1});
    EXPECT_FALSE(readLevelVisibility(shortBits.bytes.data(), shortBits.bytes.size(), v));
    BspBytes past = twoLeafLevel();
    const int32_t huge = 1 << 30;
    std::memcpy(&past.bytes[8 + lumpLeafFaces * 8 + 4], &huge, 4);
    EXPECT_FALSE(readLevelVisibility(past.bytes.data(), past.bytes.size(), v));
    EXPECT_FALSE(readLevelVisibility(nullptr, 0, v));
}
