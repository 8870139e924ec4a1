// The level parse on the real third-party maps of Debian's openarena-081-maps:
// every map loads, and the counts agree with each file's own directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "assets/level.h"
#include "tests/support/real_maps.h"
#include "support/log_text.h"

namespace {

// One lump's length straight from the file's directory.
int32_t directoryLength(const std::vector<uint8_t>& bytes, int lump) {
    // An entry is an offset followed by a length, four bytes each, after 8 bytes of magic and
    // version: lump 3 has its length at 8 + 3 * 8 + 4 = 36. The caller must make sure the
    // directory is there, since nothing here checks the size.
    int32_t length;
    std::memcpy(&length, &bytes[8 + size_t(lump) * 8 + 4], 4);
    return length;
}

TEST(RealMaps, EveryMapParsesWithTheCountsOfItsDirectory) {
    const std::vector<std::string> paths = realMapPaths();
    // Without this floor an empty list would skip the loop, and only the totals at the end would
    // fail, without saying why.
    ASSERT_GE(paths.size(), 40u) << "The real maps are missing: install the Debian package "
                                    "openarena-081-maps (scripts/install-deps), which provides "
                                 << realMapsArchive;
    size_t largestSize = 0;
    int32_t largestWorldFaces = 0;
    int mapsWithoutLightmaps = 0, mapsWithStart = 0;
    int mapsWithLightmapMinusOne = 0, mapsWithOtherNegativeLightmaps = 0;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::vector<uint8_t> bytes = readFileBytes(path);
        // The header is 8 + 17 * 8 = 144 bytes, so past this check directoryLength stays inside
        // the file for all 17 lumps.
        ASSERT_GT(bytes.size(), 144u);
        Level level;
        const std::string log = captureOutput([&] { parseLevel(bytes.data(), bytes.size(), path, level); });
        // A failed map ends the whole test here, showing only the last 300 characters of its log.
        ASSERT_FALSE(level.failed) << log.substr(log.size() > 300 ? log.size() - 300 : 0);

        // Each lump's length in bytes over the size of one record gives its count; a lightmap is
        // 128 * 128 * 3 = 49152 bytes. The entity lump is text, so its length is compared
        // undivided.
        EXPECT_EQ(level.numLightmaps, directoryLength(bytes, lumpLightmaps) / 49152);
        EXPECT_EQ(level.numVertices, directoryLength(bytes, lumpVertices) / 44);
        EXPECT_EQ(level.numMeshVerts, directoryLength(bytes, lumpMeshVerts) / 4);
        EXPECT_EQ(level.numFaces, directoryLength(bytes, lumpFaces) / 104);
        EXPECT_EQ(level.numModels, directoryLength(bytes, lumpModels) / 40);
        EXPECT_EQ(level.numTextures, directoryLength(bytes, lumpTextures) / 72);
        EXPECT_EQ(level.entityLength, directoryLength(bytes, lumpEntities));
        EXPECT_EQ(level.vertices.size(), size_t(level.numVertices));
        EXPECT_EQ(level.faces.size(), size_t(level.numFaces));
        EXPECT_EQ(countOf(log, "\nXXX: "), level.numLightmaps);
        EXPECT_NE(log.find("\nNumber of faces: " + std::to_string(level.numFaces) + "\n\tType 1: "),
                  std::string::npos);
        EXPECT_EQ(level.firstFace, level.models[0].firstFace);
        // lastFace is inclusive: 10 faces from 0 end at 9, and a model without faces ends one
        // before its first, so the loop below does not run.
        EXPECT_EQ(level.lastFace, level.models[0].firstFace + level.models[0].numFaces - 1);

        if (level.numLightmaps == 0) ++mapsWithoutLightmaps;
        bool minusOne = false, otherNegative = false;
        for (int32_t i = level.firstFace; i <= level.lastFace; ++i) {
            minusOne |= level.faces[size_t(i)].lightmap == -1;
            otherNegative |= level.faces[size_t(i)].lightmap < -1;
        }
        // The flag adds 0 or 1, so a map counts once however many such faces it has.
        mapsWithLightmapMinusOne += minusOne;
        mapsWithOtherNegativeLightmaps += otherNegative;
        if (log.find("Player Start Position: ") != std::string::npos) ++mapsWithStart;
        // Largest means bytes in the file, not faces; on a tie the earlier path stays.
        if (bytes.size() > largestSize) {
            largestSize = bytes.size();
            largestWorldFaces = level.lastFace - level.firstFace + 1;
        }
    }
    EXPECT_GT(largestWorldFaces, 3000);
    EXPECT_GE(mapsWithoutLightmaps, 1);      // oa_ctf2 keeps its lighting outside the file
    EXPECT_GE(mapsWithLightmapMinusOne, 2);  // faces without lightmap, drawn with the white stand-in
    EXPECT_GE(mapsWithOtherNegativeLightmaps, 40);  // -3 (lit by vertex) is the common marker
    EXPECT_GE(mapsWithStart, 40);            // a few maps use other start entities
}

}  // namespace
