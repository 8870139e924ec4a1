// The rules of the installer's journalled changes that need no installer
// run: which files belong to the game, which journals are taken as written,
// and how outside names are printed. The moves themselves are tested by
// killing the real installer (install_map_test).

#include <gtest/gtest.h>

#include <string>

#include "tools/lib/data_change.h"
#include "tools/lib/install_names.h"

namespace {

// Checks three sets of pure functions on strings alone, with no files touched. A table of paths
// goes through gameOwnsPath, one row per test. For journals, a filled DataChange is turned into
// text and parsed back to equal fields, and a table of malformed texts must each be refused with a
// one-line error. Last come the escaping and detection of control characters in names.
struct OwnedPath {
    const char* path;
    bool game;
};

class GameOwnsPathTest : public testing::TestWithParam<OwnedPath> {};

TEST_P(GameOwnsPathTest, Decides) {
    EXPECT_EQ(gameOwnsPath(GetParam().path), GetParam().game) << GetParam().path;
}

// Different spellings of one file must get one answer: "./maps/q3dm1.bsp" is false like the plain
// path, and "textures/../fonts/title.jpg" counts as fonts/title.jpg. The folder alone does not
// decide, since maps/q3dm1.tga is true where the .bsp is false. An empty path counts as the
// game's.
INSTANTIATE_TEST_SUITE_P(
    Paths, GameOwnsPathTest,
    testing::Values(OwnedPath{"maps/q3dm1.bsp", false}, OwnedPath{"./maps/q3dm1.bsp", false},
                    OwnedPath{"maps/q3dm1.tga", true}, OwnedPath{"fonts/consolefont.tga", true},
                    OwnedPath{"fonts//consolefont.tga", true}, OwnedPath{"textures/../fonts/title.jpg", true},
                    OwnedPath{"shader/simple_shader.jpg", true}, OwnedPath{"sounds/blast.tga", true},
                    OwnedPath{"models/char1.tga", true}, OwnedPath{"models/mapobjects/lamp/lamp.tga", false},
                    OwnedPath{"textures/quendorax/bricks.jpg", true},
                    OwnedPath{"textures/quendorax/./bricks.jpg", true},
                    OwnedPath{"textures/gothic_block/blocks18b.jpg", false},
                    OwnedPath{".installed-map", true}, OwnedPath{".install-map.journal", true},
                    OwnedPath{"", true}));

TEST(DataChangeTest, JournalReadsBackAsWritten) {
    DataChange change;
    change.staging = ".install-map.Ab12Cd";
    change.folders = {"textures/pack", "textures/pack/more"};
    // The space in "a b.tga" must survive, so a step's path cannot end at the first blank. The
    // marker .installed-map is accepted as a placed step although gameOwnsPath claims it.
    change.placed = {"maps/q3dm1.bsp", "textures/pack/more/a b.tga", ".installed-map"};
    change.removed = {"textures/old.jpg"};
    DataChange read;
    std::string error;
    ASSERT_TRUE(parseJournal(journalText(change), read, error)) << error;
    EXPECT_EQ(read.staging, change.staging);
    EXPECT_EQ(read.folders, change.folders);
    EXPECT_EQ(read.placed, change.placed);
    EXPECT_EQ(read.removed, change.removed);
}

// A journal is only acted on when every step in it is one an install can
// have written: nothing outside data/, nothing of the installer's own.
struct BadJournal {
    // Also becomes the test's name, so it must stay unique once punctuation and spaces turn into
    // underscores.
    const char* what;
    const char* text;
};

class BadJournalTest : public testing::TestWithParam<BadJournal> {};

TEST_P(BadJournalTest, IsRefused) {
    DataChange change;
    std::string error;
    EXPECT_FALSE(parseJournal(GetParam().text, change, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// The journal's own name starts with ".install-map." just like a staging folder, so a check of
// that prefix alone would let its row through. In the last row the step is refused for standing
// after "end".
INSTANTIATE_TEST_SUITE_P(
    Rows, BadJournalTest,
    testing::Values(
        BadJournal{"empty", ""},
        BadJournal{"no end", "quendorax data change 1\nstaging .install-map.Ab12Cd\nplace maps/q3dm1.bsp\n"},
        BadJournal{"no staging", "quendorax data change 1\nplace maps/q3dm1.bsp\nend\n"},
        BadJournal{"wrong header", "quendorax data change 2\nstaging .install-map.Ab12Cd\nend\n"},
        BadJournal{"staging outside", "quendorax data change 1\nstaging ../.install-map.Ab12Cd\nend\n"},
        BadJournal{"staging is the journal", "quendorax data change 1\nstaging .install-map.journal\nend\n"},
        BadJournal{"dot-dot path", "quendorax data change 1\nstaging .install-map.Ab12Cd\nremove ../outside\nend\n"},
        BadJournal{"absolute path", "quendorax data change 1\nstaging .install-map.Ab12Cd\nremove /etc/passwd\nend\n"},
        BadJournal{"control character", "quendorax data change 1\nstaging .install-map.Ab12Cd\nplace a\rb\nend\n"},
        BadJournal{"the staging folder itself",
                   "quendorax data change 1\nstaging .install-map.Ab12Cd\nremove .install-map.Ab12Cd\nend\n"},
        BadJournal{"unknown step", "quendorax data change 1\nstaging .install-map.Ab12Cd\ndelete x\nend\n"},
        BadJournal{"after the end", "quendorax data change 1\nstaging .install-map.Ab12Cd\nend\nremove x\n"}),
    [](const testing::TestParamInfo<BadJournal>& info) {
        std::string name;
        // GoogleTest names take only letters, digits and underscores: "dot-dot path" becomes
        // dot_dot_path. The cast matters because isalnum is undefined for negative char values.
        for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(InstallNamesTest, ControlCharactersPrintEscaped) {
    EXPECT_EQ(printableName("x\nshader\ny"), "x\\x0Ashader\\x0Ay");
    EXPECT_EQ(printableName("\x1b[2J\x7f\t"), "\\x1B[2J\\x7F\\x09");
    // Byte 0xE4 is no control character, yet it is negative where char is signed, so a plain "less
    // than space" test would wrongly escape it.
    EXPECT_EQ(printableName("textures/gothic_block/blocks18b \xe4"), "textures/gothic_block/blocks18b \xe4");
    // The explicit length keeps the NUL; built from the literal alone, the string would end after
    // "a".
    EXPECT_TRUE(hasControlCharacter(std::string("a\0b", 3)));
    EXPECT_FALSE(hasControlCharacter("textures/a b/c.tga"));
}

}  // namespace
