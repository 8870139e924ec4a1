// The 2D overlays drawn inside the test process on the private X server,
// with the game's own graphics start-up, console and off-screen targets:
// message text, its fade, the radar's dots, the depth-of-field composition of
// known pictures, the win picture and the font in other layouts. Pixels are
// checked where the projection and the font's glyph shapes put them.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <IL/il.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/world.h"
#include "gfx/clock.h"
#include "gfx/options.h"
#include "gfx/window.h"
#include "hud/console.h"
#include "hud/messages.h"
#include "render/depth_of_field.h"
#include "render/scene_programs.h"
#include "render/message_drawing.h"
#include "render/picture.h"
#include "render/radar.h"
#include "support/log_text.h"
#include "support/in_process_window_fixture.h"
#include "support/scene_world.h"
#include "support/screen_text.h"
#include "tools/lib/image_file.h"

namespace {

double fakeNow = 0.0;
double fakeClock() { return fakeNow; }

// The back buffer as a Picture, top row first, before any swap.
Picture readBackBuffer() {
    Picture picture;
    picture.width = windowWidth;
    picture.height = windowHeight;
    std::vector<uint8_t> rows(static_cast<size_t>(windowWidth) * windowHeight * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, windowWidth, windowHeight, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    picture.rgb.resize(rows.size());
    const size_t stride = static_cast<size_t>(windowWidth) * 3;
    for (int y = 0; y < windowHeight; ++y)
        std::copy(rows.begin() + static_cast<long>((windowHeight - 1 - y) * stride),
                  rows.begin() + static_cast<long>((windowHeight - y) * stride),
                  picture.rgb.begin() + static_cast<long>(y * stride));
    return picture;
}

// Writes a picture as PNG next to the build for a person to look at.
void keepScreenshot(const Picture& picture, const std::string& name) {
    const std::string folder = std::string(QX_BINARY_DIR) + "/screenshots";
    std::filesystem::create_directories(folder);
    savePicture(picture, folder + "/" + name + ".png");
}

class OverlayWindowTest : public InProcessWindowTest {
protected:
    // A set clock, empty message slots and the default options.
    void SetUp() override {
        InProcessWindowTest::SetUp();
        if (HasFatalFailure()) return;
        setClockSource(fakeClock);
        fakeNow = 10.0;
        for (MessageSlot& slot : messageSlots) slot = MessageSlot{};
        options = Options{};
    }
    // Graphics, console and off-screen targets as start-up makes them.
    void startGraphics() {
        log = captureOutput([this] {
            graphicsExit = initGraphics(window);
            if (graphicsExit == 0) graphicsExit = buildSceneProgram(sceneProgram);
            if (graphicsExit == 0) consoleExit = prepareConsole(console);
            if (graphicsExit == 0 && consoleExit == 0) depthOfField = makeDepthOfField();
        });
        ASSERT_EQ(graphicsExit, 0) << log;
        ASSERT_EQ(consoleExit, 0) << log;
    }
    // A path inside the test's data copy.
    std::string file(const std::string& relative) const { return workDir + "/" + relative; }

    std::string log;
    int graphicsExit = -1;
    int consoleExit = -1;
    Console console;
    DepthOfField depthOfField;
};

// Clears the window to a known colour.
void clearWindow(float r, float g, float b) {
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace

TEST_F(OverlayWindowTest, ConsoleLogsItsLinesAndMakesACompleteFontTexture) {
    startGraphics();
    const std::string expected = "Konsole vorbereiten.\nfonts\\consolefont.tga: 256 x 256\nZeichen 0: ";
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    EXPECT_EQ(countOf(log, "Zeichen "), 256);
    ASSERT_NE(console.fontTexture, 0u);
    glBindTexture(GL_TEXTURE_2D, console.fontTexture);
    GLint width = 0, minFilter = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(width, 256);
    EXPECT_TRUE(minFilter == GL_LINEAR || minFilter == GL_NEAREST) << "the texture needs no mipmaps";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OverlayWindowTest, TextIsDrawnInItsColourWhereTheGlyphsHaveInk) {
    startGraphics();
    clearWindow(0.0f, 0.0f, 0.2f);
    const uint32_t background = 0x000033;
    // Big green, small yellow with Latin-1 bytes above 127, and the counters' icons.
    setMessage("LEVEL", {-0.035f, 0.01f, 0.01f, {0.0f, 0.5f, 0.0f}, 2.0, 3});
    setMessage("Gr\xFC\xDF" "e \xE4 Quendorax", {-0.075f, 0.05f, 0.003f, {0.75f, 0.75f, 0.0f}, 3.0, 9});
    setMessage("%0/1", {-0.075f, -0.045f, 0.006f, {1.0f, 1.0f, 1.0f}, 2.0, 4});
    drawMessages(console);
    const Picture screen = readBackBuffer();
    keepScreenshot(screen, "text_overlays_text");

    struct Case {
        PlacedText placed;
        uint32_t colour;
    };
    const Case cases[] = {
        {{"LEVEL", -0.035f, 0.01f, 0.01f}, 0x007F00},
        {{"Gr\xFC\xDF" "e \xE4 Quendorax", -0.075f, 0.05f, 0.003f}, 0xBFBF00},
        {{"%0/1", -0.075f, -0.045f, 0.006f}, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placed.text);
        const InkMatch ink = matchInk(screen, c.placed, c.colour, 12);
        const InkMatch clear = matchClear(screen, c.placed, background, 2);
        EXPECT_GT(ink.total, 20);
        EXPECT_GE(ink.fraction(), 0.95) << ink.matching << " of " << ink.total;
        EXPECT_GE(clear.fraction(), 0.99) << clear.matching << " of " << clear.total;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OverlayWindowTest, AFadingSlotLosesItsAlphaUntilItEnds) {
    startGraphics();
    const PlacedText placed{"GET READY", -0.0225f, 0.0f, 0.005f};
    fakeNow = 10.0;
    setMessage(placed.text, {placed.x, placed.y, placed.size, {0.5f, 0.0f, 0.0f}, 2.0, 2});
    // (clock, alpha the fade gives): full until 11.5, then linear to 0 at 12.
    const double times[] = {11.0, 11.6, 11.75, 11.9};
    const double alphas[] = {1.0, 0.8, 0.5, 0.2};
    int previousRed = 256;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(times[i]);
        fakeNow = times[i];
        fadeMessages();
        EXPECT_NEAR(messageSlots[2].transp.a, alphas[i], 1e-6);
        clearWindow(0.0f, 0.0f, 0.0f);
        drawMessages(console);
        const Picture screen = readBackBuffer();
        const int red = static_cast<int>(std::lround(127.5 * alphas[i]));
        const InkMatch ink = matchInk(screen, placed, static_cast<uint32_t>(red) << 16, 3);
        EXPECT_GE(ink.fraction(), 0.95) << ink.matching << " of " << ink.total;
        EXPECT_LT(red, previousRed);
        previousRed = red;
    }
    fakeNow = 12.01;
    expireMessages();
    clearWindow(0.0f, 0.0f, 0.0f);
    drawMessages(console);
    EXPECT_EQ(matchInk(readBackBuffer(), placed, 0x000000, 0).fraction(), 1.0);
}

TEST_F(OverlayWindowTest, RadarDrawsTheLabelAndSixDotsWhereTheOffsetsPutThem) {
    startGraphics();
    World world;
    world.player = Player{};
    world.player.x = 500.0f;
    world.player.z = -300.0f;
    world.player.heading = 90.0f;  // looking along +x
    const float offsets[5][2] = {{1000, 0}, {0, 1000}, {-500, 0}, {0, -100000}, {300, -400}};
    for (int e = 0; e < 5; ++e) {
        world.enemies[e].x = world.player.x + offsets[e][0];
        world.enemies[e].z = world.player.z + offsets[e][1];
    }
    clearWindow(0.0f, 0.0f, 0.0f);
    float points[24];
    buildRadarPoints(world.player, world.enemies, points);
    drawRadar(points, console);
    const Picture screen = readBackBuffer();
    keepScreenshot(screen, "text_overlays_radar");

    // Straight ahead is up, +z (behind the right hand when looking along +x) is
    // to the right, the enemy 100000 units away is off the screen.
    const double ahead[5][2] = {{0.0, 0.01}, {0.01, 0.0}, {0.0, -0.005}, {1.0, 0.0}, {-0.004, 0.003}};
    struct Dot {
        double eyeX, eyeY;
        uint32_t colour;
    };
    std::vector<Dot> dots = {{0.06, -0.04, 0x00BF00}};
    for (int e = 0; e < 5; ++e)
        if (e != 3) dots.push_back({0.06 + ahead[e][0], -0.04 + ahead[e][1], 0xBF0000});
    for (const Dot& dot : dots) {
        const WindowPoint at = windowPointOf(dot.eyeX, dot.eyeY);
        SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
        const int cx = static_cast<int>(std::floor(at.x));
        const int cy = static_cast<int>(std::floor(at.y));
        EXPECT_EQ(pixelAt(screen, cx, cy), dot.colour);
        int coloured = 0;
        for (int y = cy - 4; y <= cy + 4; ++y)
            for (int x = cx - 4; x <= cx + 4; ++x) coloured += pixelAt(screen, x, y) == dot.colour;
        EXPECT_EQ(coloured, 25) << "a dot is 5 x 5 pixels";
    }
    // The player's dot is centred on pixel (911, 650).
    EXPECT_EQ(pixelAt(screen, 911, 650), 0x00BF00u);
    EXPECT_EQ(pixelAt(screen, 909, 648), 0x00BF00u);
    EXPECT_EQ(pixelAt(screen, 913, 652), 0x00BF00u);
    EXPECT_EQ(pixelAt(screen, 914, 650), 0x000000u);
    const InkMatch label = matchInk(screen, {"RADAR", 0.0512999967f, -0.055f, 0.003f}, 0xBFBFBF, 12);
    EXPECT_GE(label.fraction(), 0.95) << label.matching << " of " << label.total;
    EXPECT_EQ(messageSlots[7].text, "RADAR");
}

namespace {

// Packs a distance (0..1 of the far plane) as the scene program writes it.
void storeDepth(uint8_t* texel, double depth, bool drawn) {
    if (!drawn) {
        texel[0] = texel[1] = texel[2] = texel[3] = 0;
        return;
    }
    const double scaled = depth * 255.0;
    texel[0] = static_cast<uint8_t>(std::floor(scaled));
    texel[1] = static_cast<uint8_t>(std::lround((scaled - std::floor(scaled)) * 255.0));
    texel[2] = 255;
    texel[3] = 255;
}

// A known scene colour: a position code in red and blue, one-pixel stripes in green.
void sceneColour(int x, int y, uint8_t* texel) {
    texel[0] = static_cast<uint8_t>((x * 7 + y * 3) & 0xFF);
    texel[1] = (x & 1) ? 255 : 0;
    texel[2] = static_cast<uint8_t>(y & 0xFF);
    texel[3] = 255;
}

}  // namespace

TEST_F(OverlayWindowTest, DepthOfFieldKeepsTheFocusSharpAndBlursFarAway) {
    startGraphics();
    EXPECT_EQ(log.find("Fehler beim Initialiseren"), std::string::npos);
    glBindFramebuffer(GL_FRAMEBUFFER, depthOfField.framebuffer);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Left half and the middle (where the focus is taken) 300 units away; the
    // right half 1400 away; a patch at 30 units (the player's figure) on the
    // right; and a strip where nothing was drawn.
    const int w = windowWidth, h = windowHeight;
    std::vector<uint8_t> colour(static_cast<size_t>(w) * h * 4), depth(colour.size());
    auto region = [](int x, int y) {
        if (x >= 800 && x < 900 && y >= 100 && y < 200) return 2;  // figure
        if (x >= 700 && y >= 600 && y < 650) return 3;             // nothing drawn
        if (x < 512 || (x >= 380 && x < 644 && y >= 300 && y < 468)) return 0;
        return 1;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = (static_cast<size_t>(y) * w + x) * 4;
            sceneColour(x, y, &colour[at]);
            const int kind = region(x, y);
            storeDepth(&depth[at], kind == 0 ? 300.0 / 1500.0 : kind == 1 ? 1400.0 / 1500.0 : 30.0 / 1500.0,
                       kind != 3);
        }
    glBindTexture(GL_TEXTURE_2D, depthOfField.colorTexture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, colour.data());
    glBindTexture(GL_TEXTURE_2D, depthOfField.depthTexture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, depth.data());

    clearWindow(0.0f, 0.0f, 0.0f);
    drawDepthOfField(depthOfField, console);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    const Picture screen = readBackBuffer();
    keepScreenshot(screen, "text_overlays_depth_of_field");

    // Texel (x, y) (row 0 at the bottom) lands on window pixel (x, 767 - y).
    int sharpMismatch = 0, sharpTotal = 0, softStripes = 0, softTotal = 0;
    long brightness = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t expected[4];
            sceneColour(x, y, expected);
            const uint32_t shown = pixelAt(screen, x, h - 1 - y);
            const int kind = region(x, y);
            if (kind == 0 || kind == 2) {
                ++sharpTotal;
                const uint32_t rgb = (uint32_t(expected[0]) << 16) | (uint32_t(expected[1]) << 8) | expected[2];
                sharpMismatch += shown != rgb;
            } else if (x > 520 && x < w - 4 && y > 4 && y < h - 4 && (kind == 1 || kind == 3) &&
                       region(x + 4, y) == kind && region(x - 4, y) == kind && region(x, y + 4) == kind &&
                       region(x, y - 4) == kind) {
                ++softTotal;
                const int green = static_cast<int>((shown >> 8) & 0xFF);
                softStripes += green > 40 && green < 215;
                brightness += green;
            }
        }
    EXPECT_EQ(sharpMismatch, 0) << "of " << sharpTotal << " sharp pixels";
    ASSERT_GT(softTotal, 100000);
    EXPECT_GE(softStripes, softTotal * 99 / 100) << "the far stripes are blurred";
    // Blurring keeps the brightness: the stripes average half.
    EXPECT_NEAR(static_cast<double>(brightness) / softTotal, 127.5, 6.0);
    // The corners are covered by the quad: nothing of the black clear colour shows.
    EXPECT_NE(pixelAt(screen, 1023, 0) & 0xFF00FF, 0u);
    EXPECT_NE(pixelAt(screen, 1023, 767) & 0xFF00FF, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OverlayWindowTest, TheWinPictureFillsTheWindowUpright) {
    startGraphics();
    int exitCode = -1;
    const std::string output = captureOutput([&] { exitCode = showPicture(PictureKind::win, console); });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(output, "");
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    Picture screen;
    ASSERT_TRUE(grabScreen(screen));
    keepScreenshot(screen, "text_overlays_win_picture");
    // The first row the library hands over is the bottom of the quad.
    const InkMatch shown = matchFullWindowPicture(screen, file("fonts/win.png"), 4);
    EXPECT_GT(shown.total, 30);
    EXPECT_GE(shown.fraction(), 0.95) << shown.matching << " of " << shown.total;
}

TEST_F(OverlayWindowTest, AMissingWinPictureIsCriticalAndNamesWinPng) {
    startGraphics();
    ASSERT_EQ(std::remove(file("fonts/win.png").c_str()), 0);
    int exitCode = -1;
    const std::string output = captureOutput([&] { exitCode = showPicture(PictureKind::win, console); });
    EXPECT_EQ(exitCode, 2);
    EXPECT_EQ(output, "\nKritischer Fehler:\nDatei 'win.png' konnte nicht geladen werden.\n\n");
}

namespace {

// A font picture in some layout, written by ImageMagick from a PPM of the
// given size, and the RGB texels the texture must then hold.
struct FontLayout {
    const char* name;
    const char* options;  // ImageMagick options for the TGA it writes; "" for our own encoder
    int width, height;
    bool grey;
};

void PrintTo(const FontLayout& layout, std::ostream* out) { *out << layout.name; }

class FontLayoutWindowTest : public OverlayWindowTest, public ::testing::WithParamInterface<FontLayout> {};

// A coloured test sheet of 32 colours (so a palette holds it exactly): the
// channel order shows in every texel.
RgbImage fontSheet(int width, int height, bool grey) {
    RgbImage sheet = makeImage(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = imagePixel(sheet, x, y);
            p[0] = static_cast<uint8_t>((x * 4 / width) * 85);
            p[1] = grey ? p[0] : static_cast<uint8_t>((y * 4 / height) * 85);
            p[2] = grey ? p[0] : static_cast<uint8_t>(((x / 8 + y / 8) % 2) * 200);
        }
    return sheet;
}

}  // namespace

TEST_P(FontLayoutWindowTest, TheFontTextureHoldsTheSheetInRedGreenBlue) {
    const FontLayout& layout = GetParam();
    const RgbImage sheet = fontSheet(layout.width, layout.height, layout.grey);
    const std::string target = file("fonts/consolefont.tga");
    if (std::string(layout.options).empty()) {
        ASSERT_TRUE(writeFileBytes(target, encodeTga(sheet)));
    } else {
        const std::string ppm = file("sheet.ppm");
        FILE* out = std::fopen(ppm.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fprintf(out, "P6\n%d %d\n255\n", sheet.width, sheet.height);
        std::fwrite(sheet.pixels.data(), 1, sheet.pixels.size(), out);
        std::fclose(out);
        const std::string command = "convert '" + ppm + "' " + layout.options + " 'tga:" + target + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    startGraphics();
    EXPECT_NE(log.find("fonts\\consolefont.tga: " + std::to_string(layout.width) + " x " +
                       std::to_string(layout.height) + "\n"),
              std::string::npos);
    glBindTexture(GL_TEXTURE_2D, console.fontTexture);
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    ASSERT_EQ(width, layout.width);
    ASSERT_EQ(height, layout.height);
    std::vector<uint8_t> texels(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    // Rows may come in either order (the library's origin per format); the
    // colours must be the sheet's.
    int exact = 0, flipped = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* t = &texels[(static_cast<size_t>(y) * width + x) * 3];
            const uint8_t* a = &sheet.pixels[(static_cast<size_t>(y) * width + x) * 3];
            const uint8_t* b = &sheet.pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 3];
            bool sameA = true, sameB = true;
            for (int c = 0; c < 3; ++c) {
                sameA = sameA && std::abs(t[c] - a[c]) <= 1;
                sameB = sameB && std::abs(t[c] - b[c]) <= 1;
            }
            exact += sameA;
            flipped += sameB;
        }
    EXPECT_EQ(std::max(exact, flipped), width * height);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, FontLayoutWindowTest,
    ::testing::Values(FontLayout{"Tga24BitOddSize", "", 250, 123, false},
                      FontLayout{"PalettedTga", "-type Palette", 256, 256, false},
                      FontLayout{"GreyTga", "-type Grayscale", 200, 100, true},
                      FontLayout{"RgbaTga", "-type TrueColorAlpha", 97, 61, false},
                      FontLayout{"RunLengthTga", "-compress RLE", 130, 70, false}));
