// Pictures of any layout and size turned into the 800 x 600 RGB bytes the
// upload reads, without GL: files in other layouts written by ImageMagick and
// loaded through the image library as the game loads them, and the fit itself.
#include <IL/il.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "assets/picture_pixels.h"
#include "gfx/critical_error.h"
#include "support/log_text.h"

namespace {

// A scratch folder for the written files, removed at the end.
class PictureConversion : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/quendorax-pictures-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ilInit();
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failed removal there instead of throwing, so
        // leftovers do not fail the test.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    std::string folder;
};

// The pixel (x, y) of a fitted picture.
const uint8_t* at(const RgbPixels& picture, int x, int y) {
    // Rows follow each other without padding, three bytes a pixel: in an 800 wide picture (400,
    // 298) starts at byte (298 * 800 + 400) * 3 = 716400. Nothing checks x and y, so callers stay
    // inside the picture.
    return &picture.bytes[(static_cast<size_t>(y) * picture.width + x) * 3];
}

struct Layout {
    const char* name;
    // Arguments for convert; a last word ending in a colon is the output format and goes in front
    // of the file name instead.
    const char* options;
    int width, height;
    const char* colour;
    int r, g, b;
    // The covered rectangle of the 800 x 600 result (fitted, centred).
    int left, top, right, bottom;
};

}  // namespace

TEST_F(PictureConversion, EveryLayoutAndSizeGives800By600RgbBytes) {
    // The rectangles follow from the smaller of the two scales. 1024 x 512 is limited by its
    // width: 800 / 1024 makes it 800 x 400, leaving 100 black rows above and below. 13 x 61 is
    // limited by its height: 600 / 61 makes it about 128 wide, so it covers columns 336 to 463.
    const Layout layouts[] = {
        {"rgb.png", "PNG24:", 800, 600, "#4080c0", 0x40, 0x80, 0xC0, 0, 0, 800, 600},
        {"paletted.png", "-type Palette PNG8:", 800, 600, "#c04020", 0xC0, 0x40, 0x20, 0, 0, 800, 600},
        {"grey.png", "-type Grayscale", 400, 300, "#808080", 0x80, 0x80, 0x80, 0, 0, 800, 600},
        {"rgba.png", "-alpha on PNG32:", 640, 480, "#10e030", 0x10, 0xE0, 0x30, 0, 0, 800, 600},
        {"sixteen.png", "PNG48:", 1600, 1200, "#ff0000", 0xFF, 0x00, 0x00, 0, 0, 800, 600},
        {"wide.png", "PNG24:", 1024, 512, "#00ff00", 0x00, 0xFF, 0x00, 0, 100, 800, 500},
        {"dot.png", "PNG24:", 1, 1, "#0000ff", 0x00, 0x00, 0xFF, 100, 0, 700, 600},
        {"tall.tga", "", 13, 61, "#ffff00", 0xFF, 0xFF, 0x00, 336, 0, 464, 600},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        std::string options = layout.options;
        std::string prefix;
        if (!options.empty() && options.back() == ':') {
            // "-alpha on PNG32:" splits into the options "-alpha on" and the prefix "PNG32:";
            // "PNG24:" has no space, so all of it is the prefix and no options remain.
            const size_t space = options.rfind(' ');
            prefix = space == std::string::npos ? options : options.substr(space + 1);
            options = space == std::string::npos ? "" : options.substr(0, space);
        }
        const std::string path = folder + "/" + layout.name;
        const std::string command = "convert -size " + std::to_string(layout.width) + "x" +
                                    std::to_string(layout.height) + " 'xc:" + layout.colour + "' " + options +
                                    " '" + prefix + path + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        RgbPixels picture;
        ASSERT_TRUE(loadPicture(path, picture));
        EXPECT_EQ(picture.width, 800);
        EXPECT_EQ(picture.height, 600);
        // Fatal, because the probes below read through raw pointers that a shorter buffer would
        // not cover.
        ASSERT_EQ(picture.bytes.size(), 800u * 600u * 3u);
        // Inside the fitted rectangle the flat colour, outside it black.
        const int probes[][2] = {{layout.left, layout.top},
                                 {layout.right - 1, layout.bottom - 1},
                                 {(layout.left + layout.right) / 2, (layout.top + layout.bottom) / 2}};
        for (const auto& probe : probes) {
            const uint8_t* p = at(picture, probe[0], probe[1]);
            // One level of difference is allowed for rounding in the conversion and scaling.
            EXPECT_NEAR(p[0], layout.r, 1) << probe[0] << "," << probe[1];
            EXPECT_NEAR(p[1], layout.g, 1);
            EXPECT_NEAR(p[2], layout.b, 1);
        }
        if (layout.left > 0) {
            // The bytes are added as non-negative ints, so the sum is 0 only if both the column
            // touching the picture and the outermost one are black in this channel.
            EXPECT_EQ(at(picture, layout.left - 1, 300)[2] + at(picture, 0, 300)[2], 0);
        }
        if (layout.top > 0) {
            EXPECT_EQ(at(picture, 400, layout.top - 1)[1] + at(picture, 400, 0)[1], 0);
        }
    }
}

TEST_F(PictureConversion, AMissingOrUnreadableFileIsNotLoaded) {
    RgbPixels picture;
    EXPECT_FALSE(loadPicture(folder + "/none.png", picture));
    const std::string broken = folder + "/broken.png";
    // This file exists but holds plain text, so opening it succeeds and the refusal has to come
    // from decoding.
    FILE* out = std::fopen(broken.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("not a picture", out);
    std::fclose(out);
    EXPECT_FALSE(loadPicture(broken, picture));
}

TEST(PictureFit, TheGameSizeIsCopiedAndOtherSizesKeepTheirProportions) {
    // A horizontal ramp: shrinking keeps it a ramp, with its ends.
    std::vector<uint8_t> ramp(1600 * 2 * 3);
    // Integer division gives exactly 0 at x = 0 and 255 at x = 1599, never falling in between;
    // both rows are alike.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 1600; ++x)
            for (int c = 0; c < 3; ++c) ramp[(y * 1600 + x) * 3 + c] = static_cast<uint8_t>(x * 255 / 1599);
    const RgbPixels fitted = fitPicture(ramp.data(), 1600, 2, 800, 600);
    // 1600 x 2 is fitted to 800 x 1, in the middle row.
    for (int x = 1; x < 800; ++x) EXPECT_GE(at(fitted, x, 299)[0], at(fitted, x - 1, 299)[0]);
    // The outermost source pairs are 0, 0 and 254, 255, so averaging them stays within one level
    // of the ends.
    EXPECT_LE(at(fitted, 0, 299)[0], 1);
    EXPECT_GE(at(fitted, 799, 299)[0], 254);
    // The rows directly above and below stay black, which shows the strip is one row high.
    EXPECT_EQ(at(fitted, 400, 298)[0], 0);
    EXPECT_EQ(at(fitted, 400, 300)[0], 0);

    std::vector<uint8_t> exact(800 * 600 * 3);
    // The value wraps at 256, and neighbouring bytes differ, so a shifted or blended copy would
    // not compare equal.
    for (size_t i = 0; i < exact.size(); ++i) exact[i] = static_cast<uint8_t>(i * 31);
    EXPECT_EQ(fitPicture(exact.data(), 800, 600, 800, 600).bytes, exact);
    // An empty source still yields a full-size black picture, without reading the null pointer.
    const RgbPixels none = fitPicture(nullptr, 0, 0, 800, 600);
    EXPECT_EQ(none.bytes, std::vector<uint8_t>(800 * 600 * 3, 0));
}

TEST(PictureFit, RedAndBlueSwapInEveryPixel) {
    uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
    // The count is in pixels, not bytes; the middle bytes 2 and 5 keep their places.
    swapRedAndBlue(pixels, 2);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 6), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
}

TEST(PictureFailure, TheCriticalBlockNamesTheFile) {
    int code = 0;
    // The code is passed out through the captured reference, since captureOutput's own result is
    // the printed text.
    const std::string output = captureOutput([&] { code = reportUnloadableFile("fonts\\title.png"); });
    EXPECT_EQ(code, 2);
    EXPECT_EQ(output, "\nKritischer Fehler:\nDatei 'fonts\\title.png' konnte nicht geladen werden.\n\n");
}
