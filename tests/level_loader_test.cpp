// The level parse on small fixture files written by the BSP writer: the log
// byte for byte, the record, and the refusal of files that point outside
// themselves.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/level.h"
#include "assets/level_textures.h"
#include "tools/lib/bsp_writer.h"
#include "support/level_records.h"
#include "support/log_text.h"

namespace {

// Most tests here start from the same in-memory level, change one thing in its records, its raw
// lumps or its finished bytes, and run the parser over the result. Output is captured while the
// level record is filled by reference, so a test can compare both the printed text and the stored
// values. A refused file sets the failed flag and makes its reason the last line printed, which is
// what the refusal tests compare. The path is only text that the log repeats; the bytes come from
// a buffer. The last two tests call the lightmap and texture path helpers directly, without a
// parse.
const std::string fixturePath = "maps\\fixture.bsp";
const std::string startEntities =
    "{\n\"classname\" \"worldspawn\"\n}\n{\n\"classname\" \"info_player_deathmatch\"\n"
    "\"origin\" \"-64 128 24\"\n}\n";

// A small valid level: one lightmap, a quad as a polygon and as a mesh, two
// textures, the world model over both faces and a player start.
BspFileRecords fixtureLevel() {
    // Each call builds a fresh copy, so a test may alter its records freely. The counts are small
    // on purpose: with 4 vertices, 6 meshverts, 2 faces and 2 textures, an index one too high is
    // already out of range. Changing a count here shifts the expected messages in the tests below.
    BspFileRecords file;
    file.entities = startEntities;
    file.textures = {{"textures/base/floor", 0, 1}, {"textures/base/wall", 0, 1}};
    const float corners[4][2] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
    for (const auto& c : corners) {
        BspVertex v{};
        v.position[0] = c[0];
        v.position[1] = c[1];
        v.texCoord[0] = c[0] / 64;
        v.normal[2] = 1;
        v.color[0] = 200;
        v.color[1] = 128;
        v.color[2] = 0;
        v.color[3] = 255;
        file.vertices.push_back(v);
    }
    // Two triangles that share the diagonal of the quad. The values count from the face's own
    // first vertex, not from the start of the vertex array.
    file.meshVerts = {0, 1, 2, 0, 2, 3};
    // The arguments are type, texture, first vertex, vertex count, first meshvert, meshvert count
    // and, optionally, the lightmap. Both faces share the same four vertices; the second has
    // lightmap -1, meaning none.
    file.faces = {makeFace(1, 0, 0, 4, 0, 6), makeFace(3, 1, 0, 4, 0, 6, -1)};
    BspModel world{};
    world.firstFace = 0;
    world.numFaces = 2;
    file.models = {world};
    file.lightmaps.assign(bspLightmapBytes, 90);
    // The log prints the first two lightmap bytes as characters, so they are set to letters that
    // show up as "XXX: A B".
    file.lightmaps[0] = 'A';
    file.lightmaps[1] = 'B';
    return file;
}

// Parses the bytes and returns everything the parse printed.
std::string parse(const std::vector<uint8_t>& bytes, Level& level) {
    // The captured text is returned while the level stays with the caller, so one call yields both
    // results to compare. Passing a level that was parsed before is allowed, and some tests rely
    // on the second parse replacing its values.
    return captureOutput([&] { parseLevel(bytes.data(), bytes.size(), fixturePath, level); });
}

// The last line the parse printed, without its line end.
std::string lastLine(const std::string& log) {
    // Dropping the final newline first lets rfind find the one before the last line. If the log
    // has a single line, rfind gives npos, and npos + 1 wraps to 0, so the whole line is returned.
    std::string body = log.substr(0, log.size() - 1);
    return body.substr(body.rfind('\n') + 1);
}

// Overwrites one int32 of the file, little-endian.
void patchInt(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
    // The cast to unsigned comes before the shift so that negative values split into well-defined
    // bytes: -4 is stored as fc ff ff ff. The caller must make sure that four bytes exist from the
    // given position.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(uint32_t(value) >> (8 * i));
}

TEST(LevelLoader, PrintsTheWholeLogOfAValidLevel) {
    Level level;
    const std::string log = parse(writeBsp(fixtureLevel()), level);
    // The order of these sections is the order in which the parser reports the lumps. 2e is
    // version 46 in hex, the entity length is one more than the text because the closing NUL
    // counts, and the last face is 0 + 2 - 1 = 1.
    const std::string expected =
        "Loading level from file: maps\\fixture.bsp\n\n"
        "BSP-File Version: 2e\n\n"
        "\nNumber of lightmaps; 1\nXXX: A B\n"
        "\nNumber of vertices: 4\n"
        "\nNumber of meshverts: 6\n"
        "\nNumber of faces: 2\n\tType 1: 1, Type 2: 0\n\tType 3: 1, Type 4: 0\n"
        "\nNumber of models: 1\n"
        "\nLength of Entity String: " + std::to_string(startEntities.size() + 1) + "\n"
        "\nNumber of Textures: 2\n"
        "\nFirst Face: 0\nLast Face: 1\n\n"
        "Player Start Position: -64 128 24\n";
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(level.failed);
}

TEST(LevelLoader, FillsTheRecordWithTheFilesValues) {
    Level level;
    parse(writeBsp(fixtureLevel()), level);
    ASSERT_FALSE(level.failed);
    EXPECT_EQ(level.numVertices, 4);
    EXPECT_EQ(level.vertices[2].position[0], 64.0f);
    EXPECT_EQ(level.vertices[1].texCoord[0], 1.0f);
    EXPECT_EQ(level.vertices[0].color[0], 200);  // widened unsigned, not -56
    EXPECT_EQ(level.vertices[0].color[3], 255);
    EXPECT_EQ(level.meshVerts, (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(level.faces[1].type, 3);
    EXPECT_EQ(level.faces[1].lightmap, -1);
    EXPECT_EQ(level.faces[0].effect, -1);
    EXPECT_EQ(level.textures[1].name, "textures/base/wall");
    EXPECT_EQ(level.textures[1].contents, 1);
    EXPECT_EQ(level.entities, startEntities);
    // The length is that of the lump and includes the closing NUL, while the text compared above
    // it does not.
    EXPECT_EQ(level.entityLength, int32_t(startEntities.size() + 1));
    EXPECT_EQ(level.numLightmaps, 1);
    EXPECT_EQ(level.lightmapBytes.size(), size_t(bspLightmapBytes));
    EXPECT_EQ(level.textures.size(), 2u);
    // Lump data starts right behind the header: 8 bytes of magic and version plus 17 directory
    // entries of 8 bytes make 144.
    EXPECT_EQ(level.lumpOffsets[lumpEntities], 144);
}

TEST(LevelLoader, RefusesFilesThatAreNoLevel) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string log;
    };
    std::vector<uint8_t> wrongMagic = writeBsp(fixtureLevel());
    // Only the fourth letter changes, so a check of the first three would let this file through.
    wrongMagic[3] = 'Q';
    std::vector<uint8_t> shortHeader = writeBsp(fixtureLevel());
    // The magic is still intact at 100 bytes, so the file gets past that check and has to be
    // stopped by the header length.
    shortHeader.resize(100);
    const std::string head = "Loading level from file: maps\\fixture.bsp\n\n";
    // The rows follow the stages of refusal: too few bytes for the magic reads as a file that
    // could not be opened, then comes a wrong magic, then a header that is cut off. Comparing the
    // whole log also proves that nothing more is printed after the error.
    const Case cases[] = {
        {"empty", {}, head + "Error opening file: maps\\fixture.bsp\n"},
        {"three bytes", {'I', 'B', 'S'}, head + "Error opening file: maps\\fixture.bsp\n"},
        {"IBSQ", wrongMagic, head + "maps\\fixture.bsp is not a valid BSP-File.\n"},
        {"header cut", shortHeader, head + "maps\\fixture.bsp is shorter than the 144-byte BSP header.\n"},
    };
    for (const Case& c : cases) {
        Level level;
        EXPECT_EQ(parse(c.bytes, level), c.log) << c.what;
        EXPECT_TRUE(level.failed) << c.what;
    }
    Level level;
    // A null buffer of size 0 must give the same message as an empty file.
    EXPECT_EQ(captureOutput([&] { parseLevel(nullptr, 0, fixturePath, level); }),
              head + "Error opening file: maps\\fixture.bsp\n");
}

TEST(LevelLoader, AcceptsAnyVersionAndPrintsItInLowerCaseHex) {
    BspFileRecords file = fixtureLevel();
    file.version = 47;
    Level level;
    const std::string log = parse(writeBsp(file), level);
    // 47 is 2f in hex. The search text starts with the newline that ends the blank line before it,
    // so the version line has to begin there.
    EXPECT_NE(log.find("\nBSP-File Version: 2f\n\n"), std::string::npos);
    EXPECT_FALSE(level.failed);
}

TEST(LevelLoader, IgnoresTheRemainderOfALumpThatIsNoWholeNumberOfRecords) {
    // Going through raw lumps allows lengths that whole records could never produce. The resize
    // calls keep the existing bytes and only append, so the complete records stay those of the
    // fixture.
    std::vector<LumpBytes> lumps = lumpsToBytes(fixtureLevel());
    // One byte short of two lightmaps, so the count must round down to 1. The next two lumps do
    // the same: 4 * 44 + 43 = 219 bytes hold 4 vertices, and 2 * 104 + 103 = 311 bytes hold 2
    // faces.
    lumps[lumpLightmaps].bytes.resize(bspLightmapBytes * 2 - 1, 7);
    lumps[lumpVertices].bytes.resize(4 * 44 + 43, 7);
    lumps[lumpFaces].bytes.resize(2 * 104 + 103, 0);
    Level level;
    const std::string log = parse(writeBsp(lumps), level);
    EXPECT_FALSE(level.failed);
    EXPECT_EQ(level.numLightmaps, 1);
    EXPECT_EQ(level.numVertices, 4);
    EXPECT_EQ(level.numFaces, 2);
    EXPECT_NE(log.find("Number of lightmaps; 1\nXXX: A B\n\n"), std::string::npos);
}

TEST(LevelLoader, FaceTypeAboveFourStopsTheLoad) {
    BspFileRecords file = fixtureLevel();
    file.faces[1].type = 5;
    Level level;
    const std::string log = parse(writeBsp(file), level);
    EXPECT_TRUE(level.failed);
    // Taking everything from the face count to the end shows that the error replaces the table of
    // types and that no later section is printed.
    EXPECT_EQ(log.substr(log.find("\nNumber of faces")),
              "\nNumber of faces: 2\nParser error: face type > 4.\n");
}

TEST(LevelLoader, CountsFaceTypesAndKeepsTypesBelowOne) {
    BspFileRecords file = fixtureLevel();
    // The types are 1, 0, 3, 3 and -7. The last four-way count must therefore show one of type 1
    // and two of type 3, while 0 and -7 are stored but appear in no column.
    file.faces = {makeFace(1, 0, 0, 4, 0, 6), makeFace(0, 0, 0, 4, 0, 6), makeFace(3, 0, 0, 4, 0, 6),
                  makeFace(3, 0, 0, 4, 0, 6), makeFace(-7, 0, 0, 4, 0, 6)};
    // The world covers all five faces, so the faces with odd types also go through the check of
    // drawn faces and must not fail it.
    file.models[0].numFaces = 5;
    Level level;
    const std::string log = parse(writeBsp(file), level);
    EXPECT_FALSE(level.failed);
    EXPECT_EQ(level.numFaces, 5);
    EXPECT_EQ(level.faces[4].type, -7);
    EXPECT_NE(log.find("\tType 1: 1, Type 2: 0\n\tType 3: 2, Type 4: 0\n"), std::string::npos);
}

TEST(LevelLoader, WorldFaceRangeComesFromModelZero) {
    BspFileRecords file = fixtureLevel();
    file.faces.assign(15, makeFace(1, 0, 0, 4, 0, 6));
    // The range ends exactly at the end of the array, 10 + 5 = 15, which is allowed. The last face
    // is inclusive: 10 + 5 - 1 = 14.
    file.models[0].firstFace = 10;
    file.models[0].numFaces = 5;
    // A second model with a different range, 0 to 9, shows that the parser takes neither the last
    // model nor the union of all of them.
    BspModel door{};
    door.firstFace = 0;
    door.numFaces = 10;
    file.models.push_back(door);
    Level level;
    const std::string log = parse(writeBsp(file), level);
    EXPECT_EQ(level.firstFace, 10);
    EXPECT_EQ(level.lastFace, 14);
    EXPECT_NE(log.find("\nFirst Face: 10\nLast Face: 14\n\n"), std::string::npos);

    file.models[0].numFaces = 0;  // an empty world is a valid, empty range
    parse(writeBsp(file), level);
    EXPECT_FALSE(level.failed);
    EXPECT_EQ(level.firstFace, 10);
    // With no faces the inclusive end falls one below the start, 10 + 0 - 1 = 9, so a loop from
    // first to last runs zero times.
    EXPECT_EQ(level.lastFace, 9);
}

// The start is the origin of the spawn entity itself, read as decimals.
TEST(LevelLoader, ScansThePlayerStart) {
    struct Case {
        const char* entities;
        int32_t start[3];
        bool printed;
    };
    // The class name counts only as the value of "classname" inside braces, not in a message or in
    // loose text. Numbers missing from a cut-off origin become 0, and a fourth number is ignored.
    // Values that fit no int32 are held at its limits, and nan becomes 0. The lowest limit is
    // written as a subtraction because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {"{ \"classname\" \"info_player_deathmatch\" \"origin\" \"-64 128 24\" }", {-64, 128, 24}, true},
        // Decimals are read as such and rounded to whole units.
        {"{ \"classname\" \"info_player_deathmatch\" \"origin\" \"10 20 24.5\" }", {10, 20, 25}, true},
        {"{\n\"classname\" \"info_player_deathmatch\"\n\"origin\" \"-1008.000000 1040.000000 152.000000\"\n}",
         {-1008, 1040, 152}, true},
        {"{ \"classname\" \"info_player_deathmatch\" \"origin\" \"1 2 3 4\" }", {1, 2, 3}, true},
        // The origin written before the class name is the spawn's own.
        {"{ \"origin\" \"1 2 3\" \"classname\" \"info_player_deathmatch\" }\n{ \"classname\" \"light\" \"origin\" "
         "\"5 6 7\" }",
         {1, 2, 3}, true},
        // A later entity's origin is never taken.
        {"{ \"classname\" \"info_player_deathmatch\" }\n{ \"classname\" \"light\" \"origin\" \"5 6 7\" }",
         {0, 0, 0}, false},
        // Without a deathmatch spawn, the first info_player_start; with one, the deathmatch spawn.
        {"{ \"classname\" \"info_player_start\" \"origin\" \"4 5 6\" }", {4, 5, 6}, true},
        {"{ \"classname\" \"info_player_start\" \"origin\" \"4 5 6\" }\n{ \"classname\" "
         "\"info_player_deathmatch\" \"origin\" \"7 8 9\" }",
         {7, 8, 9}, true},
        {"{ \"classname\" \"worldspawn\" \"message\" \"info_player_deathmatch\" \"origin\" \"1 2 3\" }", {0, 0, 0},
         false},
        {"{ \"classname\" \"team_CTF_redspawn\" \"origin\" \"1 2 3\" }", {0, 0, 0}, false},
        {"info_player_deathmatch \"origin\" \"9 8 7\"", {0, 0, 0}, false},
        {"{ \"classname\" \"info_player_deathmatch\" \"origin\" \"9 8", {9, 8, 0}, true},
        {"{ \"classname\" \"info_player_deathmatch\" \"origin\" \"nan 1e30 -1e30\" }",
         {0, 2147483647, -2147483647 - 1}, true},
        {"", {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        BspFileRecords file = fixtureLevel();
        file.entities = c.entities;
        Level level;
        const std::string log = parse(writeBsp(file), level);
        // A level without a player start still loads; its start stays at zero and the log simply
        // lacks the line.
        EXPECT_FALSE(level.failed) << c.entities;
        EXPECT_EQ(level.playerStart[0], c.start[0]) << c.entities;
        EXPECT_EQ(level.playerStart[1], c.start[1]) << c.entities;
        EXPECT_EQ(level.playerStart[2], c.start[2]) << c.entities;
        const std::string line = "Player Start Position: " + std::to_string(c.start[0]) + " " +
                                 std::to_string(c.start[1]) + " " + std::to_string(c.start[2]) + "\n";
        // When there is a start, its line must be the very end of the log, so nothing may be
        // printed after it.
        if (c.printed) EXPECT_EQ(log.substr(log.size() - line.size()), line) << c.entities;
        else EXPECT_EQ(log.find("Player Start"), std::string::npos) << c.entities;
    }
}

TEST(LevelLoader, EntityTextEndsAtItsFirstNul) {
    std::vector<LumpBytes> lumps = lumpsToBytes(fixtureLevel());
    // Set as raw bytes to put a NUL in the middle. The text stops at "ab", but the reported length
    // remains the full 5 bytes of the lump.
    lumps[lumpEntities].bytes = {'a', 'b', 0, 'c', 'd'};
    Level level;
    const std::string log = parse(writeBsp(lumps), level);
    EXPECT_EQ(level.entities, "ab");
    EXPECT_EQ(level.entityLength, 5);
    EXPECT_NE(log.find("\nLength of Entity String: 5\n"), std::string::npos);
}

TEST(LevelLoader, TextureNamesFillingTheWholeFieldAreKept) {
    BspFileRecords file = fixtureLevel();
    // A name of 64 characters leaves no room for a closing NUL, so the reader has to stop at the
    // end of the field instead of searching for one.
    file.textures[0].name = std::string(64, 'n');
    Level level;
    parse(writeBsp(file), level);
    EXPECT_EQ(level.textures[0].name, std::string(64, 'n'));
}

TEST(LevelLoader, LumpsOutsideTheFileFailTheLoadNamingTheLump) {
    struct Lump {
        int index;
        const char* line;
    };
    // The rows are in the order in which the lumps are reported in the log. The number in brackets
    // is the lump's index in the header directory.
    const Lump lumps[] = {
        {lumpLightmaps, "Lump lightmaps (14) lies outside the file."},
        {lumpVertices, "Lump vertices (10) lies outside the file."},
        {lumpMeshVerts, "Lump meshverts (11) lies outside the file."},
        {lumpFaces, "Lump faces (13) lies outside the file."},
        {lumpModels, "Lump models (7) lies outside the file."},
        {lumpEntities, "Lump entities (0) lies outside the file."},
        {lumpTextures, "Lump textures (1) lies outside the file."},
    };
    const std::vector<uint8_t> good = writeBsp(fixtureLevel());
    for (const Lump& lump : lumps) {
        // The directory follows 8 bytes of magic and version, with 8 bytes per lump: the offset,
        // then the length. For lump 14 the entry is at 8 + 112 = 120 and its length at 124.
        const size_t entry = 8 + size_t(lump.index) * 8;
        int32_t offset, length;
        std::memcpy(&offset, &good[entry], 4);
        std::memcpy(&length, &good[entry + 4], 4);
        // Each pair replaces offset and length. A start past the end is refused even with length
        // 0, where no byte would be read. In the last pair the sum is 0xffffffe0, which as a
        // signed 32-bit number is -32 and would pass a plain comparison with the file size.
        const std::pair<int32_t, int32_t> faults[] = {
            {-4, length},                                   // negative offset
            {offset, -1},                                   // negative length
            {offset, int32_t(good.size()) - offset + 1},    // one byte past the end
            {int32_t(good.size()) + 8, 0},                  // starts past the end
            {0x7ffffff0, 0x7ffffff0},                       // would overflow 32 bits
        };
        for (const auto& fault : faults) {
            // A fresh copy for every fault keeps all other lumps valid, so the message can only be
            // about the one that was patched.
            std::vector<uint8_t> bytes = good;
            patchInt(bytes, entry, fault.first);
            patchInt(bytes, entry + 4, fault.second);
            Level level;
            const std::string log = parse(bytes, level);
            EXPECT_TRUE(level.failed) << lump.line << " " << fault.first << " " << fault.second;
            EXPECT_EQ(lastLine(log), lump.line) << fault.first << " " << fault.second;
        }
    }
}

TEST(LevelLoader, DrawnWorldFacesPointingOutsideTheirTablesFailTheLoad) {
    struct Case {
        const char* what;
        BspFace face;
        std::vector<int32_t> meshVerts;
        std::string line;
    };
    const std::vector<int32_t> mesh = {0, 1, 2, 0, 2, 3};
    // Each row breaks one table reference of face 1; face 0 stays valid, so the index in the
    // message is tested too. Ranges are checked as first plus count: vertices 1 + 4 = 5 exceed 4,
    // meshverts 3 + 6 = 9 exceed 6. The meshvert number in a message counts from the face's own
    // first one: with start 3, the -2 at array position 7 is reported as meshvert 4.
    const Case cases[] = {
        {"negative first vertex", makeFace(1, 0, -1, 4, 0, 6), mesh,
         "Face 1 uses vertices outside the vertex array."},
        {"vertices past the end", makeFace(3, 0, 1, 4, 0, 6), mesh,
         "Face 1 uses vertices outside the vertex array."},
        {"negative vertex count", makeFace(1, 0, 0, -1, 0, 0), mesh,
         "Face 1 uses vertices outside the vertex array."},
        {"meshverts past the end", makeFace(1, 0, 0, 4, 3, 6), mesh,
         "Face 1 uses meshverts outside the meshvert array."},
        {"negative meshvert count", makeFace(3, 0, 0, 4, 0, -3), mesh,
         "Face 1 uses meshverts outside the meshvert array."},
        {"meshvert beyond the face's vertices", makeFace(1, 0, 0, 3, 0, 6), mesh,
         "Face 1 has meshvert 5 = 3 outside its 3 vertices."},
        {"negative meshvert", makeFace(3, 0, 0, 4, 3, 6), {0, 1, 2, 0, 2, 3, 0, -2, 2},
         "Face 1 has meshvert 4 = -2 outside its 4 vertices."},
        {"texture past the table", makeFace(1, 2, 0, 4, 0, 6), mesh,
         "Face 1 names texture 2, but the level has 2 textures."},
        {"negative texture", makeFace(3, -1, 0, 4, 0, 6), mesh,
         "Face 1 names texture -1, but the level has 2 textures."},
    };
    for (const Case& c : cases) {
        BspFileRecords file = fixtureLevel();
        file.faces[1] = c.face;
        file.meshVerts = c.meshVerts;
        Level level;
        const std::string log = parse(writeBsp(file), level);
        EXPECT_TRUE(level.failed) << c.what;
        EXPECT_EQ(lastLine(log), c.line) << c.what;
        // The check has to come before the world's face range is printed, so a refused level never
        // shows that line.
        EXPECT_EQ(log.find("First Face"), std::string::npos) << c.what;
    }
}

TEST(LevelLoader, FacesNobodyDrawsAreNotChecked) {
    BspFileRecords file = fixtureLevel();
    // Every reference in this face is out of range, so any check that looks at it must fail. The
    // copies differ only in type, which shows that types 2, 4 and 0 are skipped while 1 and 3 are
    // checked.
    const BspFace broken = makeFace(1, 99, -5, 1000, -5, 1000);
    BspFace patch = broken;
    patch.type = 2;
    BspFace billboard = broken;
    billboard.type = 4;
    BspFace untyped = broken;
    untyped.type = 0;
    BspFace incomplete = makeFace(3, 0, 0, 4, 0, 4);  // the last triangle is incomplete: allowed
    file.faces = {makeFace(1, 0, 0, 4, 0, 6), patch, billboard, untyped, incomplete, broken};
    file.models[0].numFaces = 5;  // face 5 is no world face
    Level level;
    parse(writeBsp(file), level);
    EXPECT_FALSE(level.failed);

    // Now the range takes in face 5, the broken polygon, and the same file is refused. Of its
    // several faults the vertex range is the one reported, as that check comes first.
    file.models[0].numFaces = 6;
    const std::string log = parse(writeBsp(file), level);
    EXPECT_TRUE(level.failed);
    EXPECT_EQ(lastLine(log), "Face 5 uses vertices outside the vertex array.");
}

TEST(LevelLoader, TheWorldModelMustExistAndLieInsideTheFaces) {
    struct Case {
        int32_t firstFace, numFaces;
        bool noModel;
        std::string line;
    };
    // The range must fit as a whole: 1 + 2 = 3 exceeds the 2 faces. An empty range is refused as
    // well when it starts past the end, as in 3 + 0, whereas an empty one that starts inside the
    // array loads. In the first row the numbers are unused because the model is removed.
    const Case cases[] = {
        {0, 0, true, "The level has no model 0 (the world)."},
        {1, 2, false, "Model 0 names faces 1 + 2 outside the face array (2 faces)."},
        {-1, 2, false, "Model 0 names faces -1 + 2 outside the face array (2 faces)."},
        {0, -1, false, "Model 0 names faces 0 + -1 outside the face array (2 faces)."},
        {3, 0, false, "Model 0 names faces 3 + 0 outside the face array (2 faces)."},
    };
    for (const Case& c : cases) {
        BspFileRecords file = fixtureLevel();
        if (c.noModel) file.models.clear();
        else {
            file.models[0].firstFace = c.firstFace;
            file.models[0].numFaces = c.numFaces;
        }
        Level level;
        const std::string log = parse(writeBsp(file), level);
        EXPECT_TRUE(level.failed) << c.line;
        EXPECT_EQ(lastLine(log), c.line);
    }
}

TEST(LevelLoader, LightmapIndexOutsideTheTableGetsTheWhiteStandIn) {
    LevelTextures textures;
    textures.lightmapIds = {11, 12};
    textures.whiteLightmapId = 99;
    BspFace face{};
    // Index 2 equals the table size and is the first invalid one above; -1 is the first below. The
    // large negative value guards against a check for -1 alone. The ids are arbitrary but
    // distinct, so a wrong pick shows.
    const std::pair<int32_t, uint32_t> cases[] = {{0, 11}, {1, 12}, {-1, 99}, {2, 99}, {-2000000000, 99}};
    for (const auto& c : cases) {
        face.lightmap = c.first;
        EXPECT_EQ(lightmapTextureFor(textures, face), c.second) << c.first;
    }
}

TEST(LevelLoader, TexturePathsMayNotLeaveTheGameFolder) {
    // Both slashes count as separators, and an absolute start or a drive letter is refused. Two
    // dots are refused only when they form a whole path part, also at the very end, so "a..b" and
    // "textures/..x/a" remain valid names.
    const std::pair<const char*, bool> cases[] = {
        {"textures/base/floor", true}, {"textures\\base\\floor", true}, {"textures/..x/a", true},
        {"a..b", true}, {"", true},
        {"/etc/passwd", false}, {"\\etc\\passwd", false}, {"C:/x", false},
        {"..", false}, {"../x", false}, {"textures/../../x", false}, {"textures\\..\\x", false},
        {"textures/..", false},
    };
    for (const auto& c : cases) EXPECT_EQ(texturePathAllowed(c.first), c.second) << c.first;
}

}  // namespace
