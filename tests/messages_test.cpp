// Message slots, the glyph table and the HUD texts, driven by a set clock.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include <string>

#include "gfx/options.h"
#include "game/game_state.h"
#include "gfx/clock.h"
#include "hud/glyphs.h"
#include "app/game_reports.h"
#include "hud/hud_texts.h"
#include "hud/messages.h"
#include "game/update.h"
#include "support/game_fixture.h"

namespace {

// Drives the on-screen message code through a clock the tests set by hand and compares the results
// with exact numbers. A message goes into a numbered global slot as text, timing and per-character
// quads; glyph cells supply the texture coordinates, and separate expiry and fade passes read the
// clock later. The tests write fakeNow first and then call the code, because start times, fading
// and frame rates come from that value. Slots, glyphs and options are globals shared between
// tests, so the fixture resets them before each one.
double fakeNow = 0.0;
double fakeClock() { return fakeNow; }

// Every test starts from empty slots, a zero glyph table and a clock at 0.
class MessageSlots : public ::testing::Test {
protected:
    World world;
    // References into the world member. SetUp assigns a new value to that same object instead of
    // replacing it, so both stay valid after a reset.
    GameState& game = world.game;
    Bomb (&bombs)[bombSlotTotal] = world.bombs;

    void SetUp() override {
        setClockSource(fakeClock);
        fakeNow = 0.0;
        for (MessageSlot& slot : messageSlots) slot = MessageSlot{};
        for (Glyph& glyph : glyphs) glyph = Glyph{};
        options = Options{};
        world = World{};
    }
    void TearDown() override { setClockSource(nullptr); }
};

// Both counters as the world's records stand now, reported the way the game reports them.
void reportCounters(const World& world) {
    GameEvents events;
    // The counters go through an event and the frame's reports instead of being written to the
    // slots directly, so the tests also cover that path; the texts end up in slots 4 and 5.
    addEvent(events, countersOf(world));
    FrameReports reports;
    reportGameEvents(events, reports);
}

// Builds the table without filling the test log with its 256 lines.
std::string buildGlyphsQuietly(int width, int height) {
    // The returned string is the captured log; the table itself is left in the global glyphs.
    return captureOutput([&] { buildGlyphTable(width, height); });
}

}  // namespace

TEST_F(MessageSlots, NewSlotsAreEmpty) {
    const MessageSlot fresh;
    EXPECT_TRUE(fresh.text.empty());
    EXPECT_EQ(fresh.backColour, glm::vec4(0.0f));
    EXPECT_EQ(fresh.transp, glm::vec4(0.0f));
    EXPECT_EQ(fresh.start, 0.0);
    EXPECT_EQ(fresh.duration, 0.0);
    EXPECT_TRUE(fresh.positions.empty());
}

TEST_F(MessageSlots, GeometryOfTwoCharacters) {
    glyphs['A'] = Glyph{0.1f, 0.2f, 0.3f, 0.4f};
    glyphs[0xE4] = Glyph{0.5f, 0.6f, 0.7f, 0.8f};
    fakeNow = 7.5;
    // The second character has code 0xE4 (228), which is negative where char is signed. The lookup
    // has to treat it as unsigned to find glyphs[0xE4], and the texture coordinates checked below
    // show that it does.
    setMessage(std::string("A\xE4"), {-0.05f, 0.01f, 0.005f, {0.1f, 0.2f, 0.3f}, 2.0, 6, {0.4f, 0.5f, 0.6f}});
    const MessageSlot& slot = messageSlots[6];
    EXPECT_EQ(slot.text, "A\xE4");
    EXPECT_EQ(slot.start, 7.5);
    EXPECT_EQ(slot.duration, 2.0);
    EXPECT_EQ(slot.backColour, glm::vec4(0.4f, 0.5f, 0.6f, 1.0f));
    EXPECT_EQ(slot.transp, glm::vec4(1.0f));
    // Four corners per character: 2 x 4 x 4 position floats, 2 x 4 x 2 texture coordinates and 2 x
    // 4 x 3 colour floats. Two triangles per character give 2 x 6 indices.
    ASSERT_EQ(slot.positions.size(), 32u);
    ASSERT_EQ(slot.texCoords.size(), 16u);
    ASSERT_EQ(slot.colours.size(), 24u);
    ASSERT_EQ(slot.indices.size(), 12u);
    EXPECT_EQ(slot.indexCount, 12);

    const float x0 = -0.05f;
    // The right edge is drawn in by 0.001, so this quad ends at about -0.046 while the next starts
    // at -0.045. The double literals keep the sum in double until the final cast, which the exact
    // comparison below depends on.
    const float x1 = static_cast<float>(-0.05f + 0.0 + 0.005f - 0.001);
    const float x0Second = static_cast<float>(-0.05f + 1.0 * 0.005f);
    const float x1Second = static_cast<float>(-0.05f + 1.0 * 0.005f + 0.005f - 0.001);
    const float y1 = 0.01f + 0.005f;
    // Corners run lower left, upper left, lower right, upper right, each as x, y, z, w.
    const float expectedPositions[32] = {
        x0, 0.01f, -0.1f, 1, x0, y1, -0.1f, 1, x1, 0.01f, -0.1f, 1, x1, y1, -0.1f, 1,
        x0Second, 0.01f, -0.1f, 1, x0Second, y1, -0.1f, 1, x1Second, 0.01f, -0.1f, 1, x1Second, y1, -0.1f, 1,
    };
    for (int i = 0; i < 32; ++i) EXPECT_EQ(slot.positions[i], expectedPositions[i]) << "float " << i;
    // The same corner order: a glyph's first two values are the horizontal coordinates, its last
    // two the vertical ones.
    const float expectedTex[16] = {0.1f, 0.3f, 0.1f, 0.4f, 0.2f, 0.3f, 0.2f, 0.4f,
                                   0.5f, 0.7f, 0.5f, 0.8f, 0.6f, 0.7f, 0.6f, 0.8f};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(slot.texCoords[i], expectedTex[i]) << "coordinate " << i;
    // The two triangles share the edge between corners 1 and 2; the second character repeats the
    // pattern with 4 added.
    const uint32_t expectedIndices[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(slot.indices[i], expectedIndices[i]);
    for (int corner = 0; corner < 8; ++corner) {
        EXPECT_EQ(slot.colours[corner * 3], 0.1f);
        EXPECT_EQ(slot.colours[corner * 3 + 1], 0.2f);
        EXPECT_EQ(slot.colours[corner * 3 + 2], 0.3f);
    }
}

TEST_F(MessageSlots, AdvanceIsFormedInDoubleForEveryCharacter) {
    // With x = -0.075 and size 0.003, float arithmetic differs from this from the second character on.
    const std::string text = "Enemy-Freeze Item eingesammelt.";
    const float x = -0.075f;
    const float size = 0.003f;
    setMessage(text, {x, 0.05f, size, {1, 1, 1}, 3.0, 9});
    const MessageSlot& slot = messageSlots[9];
    ASSERT_EQ(slot.positions.size(), text.size() * 16);
    // Counts the characters for which pure float arithmetic would give another edge. If it stayed
    // at 0, the exact comparisons could not tell the two ways of calculating apart.
    int differFromFloat = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const double advance = static_cast<double>(i) * size;
        const float x0 = static_cast<float>(x + advance);
        const float x1 = static_cast<float>(x + advance + size - 0.001);
        EXPECT_EQ(slot.positions[16 * i + 0], x0) << i;
        EXPECT_EQ(slot.positions[16 * i + 4], x0) << i;
        EXPECT_EQ(slot.positions[16 * i + 8], x1) << i;
        EXPECT_EQ(slot.positions[16 * i + 12], x1) << i;
        const float floatX1 = x + static_cast<float>(i) * size + size - 0.001f;
        if (x0 != x + static_cast<float>(i) * size || x1 != floatX1) ++differFromFloat;
    }
    EXPECT_GT(differFromFloat, 0);
}

TEST_F(MessageSlots, SettingAgainReplacesAndEmptyTextShowsNothing) {
    fakeNow = 1.0;
    showStatus("Vsync deaktiviert.");
    fakeNow = 2.0;
    // Stands for a message that is already partly faded, so the check for 1.0 below proves that
    // setting a slot restores its alpha.
    messageSlots[9].transp.w = 0.3f;
    showStatus("Vsync aktiviert.");
    EXPECT_EQ(messageSlots[9].text, "Vsync aktiviert.");
    EXPECT_EQ(messageSlots[9].start, 2.0);
    EXPECT_EQ(messageSlots[9].duration, 3.0);
    EXPECT_EQ(messageSlots[9].transp.w, 1.0f);
    setMessage("", {0, 0, 0.01f, {1, 1, 1}, 2.0, 9});
    EXPECT_TRUE(messageSlots[9].text.empty());
    EXPECT_EQ(messageSlots[9].indexCount, 0);
    // No expectation follows these two slot numbers; the calls only have to return without doing
    // harm that the test run would notice.
    setMessage("ignored", {0, 0, 0.01f, {1, 1, 1}, 2.0, 10});
    setMessage("ignored", {0, 0, 0.01f, {1, 1, 1}, 2.0, -1});
}

TEST_F(MessageSlots, FadeAndExpiryEdges) {
    fakeNow = 10.0;
    setMessage("x", {0, 0, 0.01f, {1, 1, 1}, 2.0, 4});
    struct Step { double t; float alpha; bool shown; };
    // The message runs from 10 to 12 and fades linearly over its last half second: at 11.75 the
    // alpha is (12 - 11.75) / 0.5 = 0.5.
    const Step steps[] = {
        {11.0, 1.0f, true},
        {11.5, 1.0f, true},    // fading starts after 11.5
        {11.75, 0.5f, true},
        {12.0, 0.0f, true},    // not yet past the end
    };
    for (const Step& step : steps) {
        fakeNow = step.t;
        expireMessages();
        fadeMessages();
        EXPECT_FLOAT_EQ(messageSlots[4].transp.w, step.alpha) << step.t;
        EXPECT_EQ(!messageSlots[4].text.empty(), step.shown) << step.t;
    }
    // The fade runs after the expiry in a frame: just past the end the alpha goes below zero once.
    fakeNow = 12.1;
    fadeMessages();
    EXPECT_LT(messageSlots[4].transp.w, 0.0f);
    expireMessages();
    EXPECT_TRUE(messageSlots[4].text.empty());
    // One character leaves 4 corners of 4 floats. Cleared text is therefore what marks a slot as
    // empty, not empty arrays.
    EXPECT_EQ(messageSlots[4].positions.size(), 16u);  // arrays stay until the next set
}

TEST_F(MessageSlots, TransparencyOffKeepsAlpha) {
    fakeNow = 10.0;
    setMessage("x", {0, 0, 0.01f, {1, 1, 1}, 2.0, 4});
    fakeNow = 11.75;
    fadeMessages();
    options.transparency = false;
    fakeNow = 11.9;
    fadeMessages();
    // With the option on, the alpha would have dropped to about 0.2 by 11.9; switched off, it
    // stays where the last fade left it.
    EXPECT_FLOAT_EQ(messageSlots[4].transp.w, 0.5f);
    fakeNow = 10.0;
    setMessage("y", {0, 0, 0.01f, {1, 1, 1}, 2.0, 5});
    fakeNow = 11.99;
    fadeMessages();
    // A message set while the option is off stays fully opaque, even 0.01 s before its end.
    EXPECT_EQ(messageSlots[5].transp.w, 1.0f);
}

TEST_F(MessageSlots, GlyphTableOfA256Font) {
    const std::string log = buildGlyphsQuietly(256, 256);
    EXPECT_EQ(glyphs[0].left, 0.0f);
    // A cell is 256 / 16 = 16 pixels, so code 0 covers pixels 0 to 15. Left and lower are divided
    // by 255, right and upper by 255.01. Lower is the larger value because rows count downwards.
    EXPECT_EQ(glyphs[0].lower, 15.0f / 255.0f);
    EXPECT_EQ(glyphs[0].right, static_cast<float>(15.0 / 255.01));
    EXPECT_EQ(glyphs[0].upper, 0.0f);
    EXPECT_EQ(glyphs[255].left, 240.0f / 255.0f);
    EXPECT_EQ(glyphs[255].lower, 1.0f);
    EXPECT_EQ(glyphs[255].right, static_cast<float>(255.0 / 255.01));
    EXPECT_EQ(glyphs[255].upper, static_cast<float>(240.0 / 255.01));
    // Code 0x41 sits in row 4, column 1.
    EXPECT_EQ(glyphs[0x41].left, 16.0f / 255.0f);
    EXPECT_EQ(glyphs[0x41].upper, static_cast<float>(64.0 / 255.01));
    // The padded divisors are doubles: for column 9 and row 3 a float division would differ.
    ASSERT_NE(static_cast<float>(159.0 / 255.01), 159.0f / (255.0f + 0.01f));
    ASSERT_NE(static_cast<float>(48.0 / 255.01), 48.0f / (255.0f + 0.01f));
    // Column 9 ends at pixel 9 x 16 + 15 = 159, and code 0x30 is row 3, starting at pixel 48.
    EXPECT_EQ(glyphs[9].right, static_cast<float>(159.0 / 255.01));
    EXPECT_EQ(glyphs[0x30].upper, static_cast<float>(48.0 / 255.01));
    size_t lines = 0;
    for (char c : log) lines += c == '\n';
    EXPECT_EQ(lines, 256u);
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(log.rfind("Zeichen 0: 0, 0.0588235 - 0.0588212, 0\n", 0), 0u);
    EXPECT_NE(log.find("Zeichen 255: 0.941176, 1 - 0.999961, 0.94114\n"), std::string::npos);
}

TEST_F(MessageSlots, GlyphCellsTruncate) {
    buildGlyphsQuietly(200, 100);  // cells of 12 x 6, 8 and 4 pixels left over
    // Column 15 starts at 15 x 12 = 180 and ends 11 pixels on, at 191; row 15 ends at 15 x 6 + 5 =
    // 95. The divisors are still the full image size less one, 199 and 99.
    EXPECT_EQ(glyphs[15].left, 180.0f / 199.0f);
    EXPECT_EQ(glyphs[15].right, static_cast<float>(191.0 / 199.01));
    EXPECT_EQ(glyphs[255].lower, 95.0f / 99.0f);
}

TEST_F(MessageSlots, LevelIntroAndStatus) {
    fakeNow = 3.0;
    showLevelIntro();
    EXPECT_EQ(messageSlots[3].text, "LEVEL");
    EXPECT_EQ(messageSlots[3].positions[0], -0.035f);
    EXPECT_EQ(messageSlots[3].duration, 2.0);
    EXPECT_EQ(messageSlots[3].colours[1], 0.5f);
    EXPECT_EQ(messageSlots[1].text, "1");
    EXPECT_EQ(messageSlots[1].positions[0], 0.025f);
    EXPECT_EQ(messageSlots[2].text, "GET READY");
    // A quarter second shorter than the other two texts, so this line goes first.
    EXPECT_EQ(messageSlots[2].duration, 1.75);
    EXPECT_EQ(messageSlots[2].positions[5], 0.005f);  // y1 = 0 + size
    showStatus("Quendorax Engine, V1.00");
    EXPECT_EQ(messageSlots[9].positions[0], -0.075f);
    EXPECT_EQ(messageSlots[9].positions[1], 0.05f);
    EXPECT_EQ(messageSlots[9].colours[0], 0.75f);
    EXPECT_EQ(messageSlots[9].colours[1], 0.75f);
    EXPECT_EQ(messageSlots[9].colours[2], 0.0f);
}

TEST_F(MessageSlots, Counters) {
    reportCounters(world);
    EXPECT_EQ(messageSlots[4].text, "%0/1");
    EXPECT_EQ(messageSlots[5].text, "&x5");
    // With a limit of 2 only bombs 0 and 1 can count, so the two active ones set below give
    // "%1/2".
    game.bombLimit = 2;
    bombs[0].active = true;
    bombs[3].active = true;  // beyond the limit: not counted
    game.kills = 3;
    reportCounters(world);
    EXPECT_EQ(messageSlots[4].text, "%1/2");
    // The second counter falls with the kills: 5 at the start, less 3.
    EXPECT_EQ(messageSlots[5].text, "&x2");
    EXPECT_EQ(messageSlots[4].positions[1], -0.045f);
    // The rows are 0.008 apart and the characters 0.006 high, which leaves a gap of 0.002.
    EXPECT_EQ(messageSlots[5].positions[1], -0.053f);
}

TEST_F(MessageSlots, HudTextParameters) {
    struct Case { const char* what; std::function<void()> show; SlotExpectation slot; };
    const Case cases[] = {
        {"intro level", showLevelIntro, {3, "LEVEL", -0.035f, 0.01f, 0.01f, {0, 0.5f, 0}, 2.0}},
        {"intro number", showLevelIntro, {1, "1", 0.025f, 0.01f, 0.01f, {0, 0.5f, 0}, 2.0}},
        {"intro get ready", showLevelIntro, {2, "GET READY", -0.0225f, 0.0f, 0.005f, {0.5f, 0, 0}, 1.75}},
        {"status", [&] { showStatus("Mip Mapping aktiviert."); },
         {9, "Mip Mapping aktiviert.", -0.075f, 0.05f, 0.003f, {0.75f, 0.75f, 0}, 3.0}},
        {"bomb counter", [&] { reportCounters(world); }, {4, "%0/1", -0.075f, -0.045f, 0.006f, {1, 1, 1}, 2.0}},
        {"enemy counter", [&] { reportCounters(world); }, {5, "&x5", -0.075f, -0.053f, 0.006f, {1, 1, 1}, 2.0}},
    };
    for (const Case& c : cases) {
        // Called again by hand for each case, so a slot filled by an earlier case cannot satisfy a
        // later one, and the counters start from a fresh world.
        SetUp();
        c.show();
        expectSlot(c.slot, c.what);
    }
}

TEST_F(MessageSlots, FrameRateLine) {
    FrameRateMeter meter;
    // The first call measures everything since the clock began and reports at once.
    fakeNow = 1.0;
    updateFrameRate(meter);
    EXPECT_TRUE(messageSlots[8].text.empty());  // option off at start
    options.showFrameRate = true;
    for (int frame = 1; frame <= 30; ++frame) {
        // Thirty frames of 1/60 s end at 1.5, half a second after the first report. 1/60 has no
        // exact binary form, so the truncated rate may come out as 59 or 60.
        fakeNow = 1.0 + frame / 60.0;
        updateFrameRate(meter);
    }
    EXPECT_THAT(messageSlots[8].text, ::testing::MatchesRegex("ms/Frame: 16, FPS: (59|60)"));

    // Steady frame times that add up exactly: each report covers only the frames
    // since the last one, and both numbers are truncated.
    struct Steady { double interval; int frames; const char* line; };
    // A report comes once half a second has gathered: 32 x 1/64 is exactly 0.5, while 3/128 needs
    // 22 frames, as 21 make only 0.492. Truncation turns 15.625 ms into 15, and 23.4375 ms and
    // 42.67 frames into 23 and 42.
    const Steady runs[] = {
        {1.0 / 64.0, 32, "ms/Frame: 15, FPS: 64"},
        {3.0 / 128.0, 22, "ms/Frame: 23, FPS: 42"},
    };
    double t = 1.5;
    for (const Steady& run : runs) {
        for (int frame = 1; frame <= run.frames; ++frame) {
            // Cleared just before the last frame, so the line must come from that very update; a
            // report one frame early would leave the slot empty.
            if (frame == run.frames) messageSlots[8].text.clear();
            t += run.interval;
            fakeNow = t;
            updateFrameRate(meter);
        }
        EXPECT_EQ(messageSlots[8].text, run.line);
        expectSlot({8, run.line, -0.075f, 0.055f, 0.003f, {0, 0.75f, 0}, 1.0}, run.line);
    }
    // Switched off, the last line is left alone.
    options.showFrameRate = false;
    // Forty frames of 1/64 s make 0.625 s, longer than the half second between reports, so a
    // report would have shown up if the option were still on.
    for (int frame = 0; frame < 40; ++frame) {
        t += 1.0 / 64.0;
        fakeNow = t;
        updateFrameRate(meter);
    }
    EXPECT_EQ(messageSlots[8].text, "ms/Frame: 23, FPS: 42");
}
