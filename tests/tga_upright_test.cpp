// Installed TGA pictures stored bottom-up are written top-down with the same
// pixels; whatever the turn does not understand whole is left byte for byte.

#include <gtest/gtest.h>

#include <string>

#include "tools/lib/tga_upright.h"

namespace {

// A TGA header: no image id, no colour map.
std::string header(uint8_t type, uint16_t width, uint16_t height, uint8_t bits, uint8_t descriptor) {
    std::string h(18, '\0');
    h[2] = char(type);
    h[12] = char(width & 0xff), h[13] = char(width >> 8);
    h[14] = char(height & 0xff), h[15] = char(height >> 8);
    h[16] = char(bits);
    h[17] = char(descriptor);
    return h;
}

// Three rows of two grey pixels, bottom row first: 1 2 / 3 4 / 5 6 (the top).
const std::string bottomUpRows = std::string("\x01\x02\x03\x04\x05\x06", 6);
const std::string topDownRows = std::string("\x05\x06\x03\x04\x01\x02", 6);

struct TurnCase {
    const char* name;
    std::string file;
    TgaTurn turn;
    std::string after;  // empty: the file as it was
};

class TgaUpright : public testing::TestWithParam<TurnCase> {};

TEST_P(TgaUpright, TurnsWhatItUnderstandsWhole) {
    std::string bytes = GetParam().file;
    EXPECT_EQ(uprightTga(bytes), GetParam().turn);
    EXPECT_EQ(bytes, GetParam().after.empty() ? GetParam().file : GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TgaUpright,
    testing::Values(
        TurnCase{"plainGreyBottomUp", header(3, 2, 3, 8, 0) + bottomUpRows, TgaTurn::rowsReversed,
                 header(3, 2, 3, 8, 0x20) + topDownRows},
        // A repeat packet of the first row, then a raw packet of four pixels.
        TurnCase{"runLengthGreyBottomUp", header(11, 2, 3, 8, 0) + std::string("\x81\x07\x03\x03\x04\x05\x06", 7),
                 TgaTurn::unpackedTopDown, header(3, 2, 3, 8, 0x20) + std::string("\x05\x06\x03\x04\x07\x07", 6)},
        // A packet running past the end of a row and of the picture.
        TurnCase{"runLengthAcrossRows", header(10, 1, 2, 24, 0) + std::string("\x83\x01\x02\x03", 4),
                 TgaTurn::unpackedTopDown, header(2, 1, 2, 24, 0x20) + std::string("\x01\x02\x03\x01\x02\x03", 6)},
        TurnCase{"plainKeepsWhatFollows", header(3, 2, 3, 8, 0x08) + bottomUpRows + "TRUEVISION", TgaTurn::rowsReversed,
                 header(3, 2, 3, 8, 0x28) + topDownRows + "TRUEVISION"},
        TurnCase{"alreadyTopDown", header(3, 2, 3, 8, 0x20) + topDownRows, TgaTurn::leftAsItWas, ""},
        TurnCase{"plainCutShort", header(3, 2, 3, 8, 0) + bottomUpRows.substr(0, 5), TgaTurn::leftAsItWas, ""},
        TurnCase{"runLengthCutShort", header(11, 2, 3, 8, 0) + std::string("\x81\x07\x03\x03\x04", 5),
                 TgaTurn::leftAsItWas, ""},
        TurnCase{"runLengthBeyondTheBound", header(10, 65535, 65535, 32, 0) + std::string("\xff\x01\x02\x03\x04", 5),
                 TgaTurn::leftAsItWas, ""},
        TurnCase{"colourMapped", std::string("\x00\x01\x01", 3) + header(1, 2, 3, 8, 0).substr(3) + bottomUpRows,
                 TgaTurn::leftAsItWas, ""},
        TurnCase{"headerCutShort", header(2, 2, 3, 24, 0).substr(0, 17), TgaTurn::leftAsItWas, ""},
        TurnCase{"emptyPicture", header(2, 0, 3, 24, 0), TgaTurn::leftAsItWas, ""}),
    [](const testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

}  // namespace
