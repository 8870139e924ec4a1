// The real game on the private X server, watched through screenshots: the
// title during the start-up wait, the level intro and the engine banner that
// appear with the first frame and go after their lifetime, the radar with its
// label and dots, and the critical failures of a missing font or title.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "game/game_state.h"
#include "render/radar.h"
#include "support/screen_text.h"
#include "support/game_window_fixture.h"
#include "support/window_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

const PlacedText levelText{"LEVEL", -0.035f, 0.01f, 0.01f};
const PlacedText numberText{"1", 0.025f, 0.01f, 0.01f};
const PlacedText readyText{"GET READY", -0.0225f, 0.0f, 0.005f};
const PlacedText bannerText{"Quendorax Engine, V1.00", -0.075f, 0.05f, 0.003f};
const PlacedText radarText{"RADAR", 0.0512999967f, -0.055f, 0.003f};

// Full colour of a text with alpha 1: 0.5 is 127 or 128 depending on rounding.
constexpr uint32_t introGreen = 0x007F00;
constexpr uint32_t readyRed = 0x7F0000;
constexpr uint32_t statusYellow = 0xBFBF00;
constexpr uint32_t labelGrey = 0xBFBFBF;

// True when most of the pixels a text surely inks show its colour.
bool textShown(const Picture& screen, const PlacedText& placed, uint32_t colour) {
    return matchInk(screen, placed, colour, 3).fraction() >= 0.9;
}

// True when almost none of them do.
bool textGone(const Picture& screen, const PlacedText& placed, uint32_t colour) {
    return matchInk(screen, placed, colour, 3).fraction() <= 0.05;
}

class HudScreensWindowTest : public GameWindowTest {
protected:
    // Saves a screenshot under the build's screenshots folder for a person to look at.
    void keep(const std::string& name) {
        const std::string folder = std::string(QX_BINARY_DIR) + "/screenshots";
        std::system(("mkdir -p '" + folder + "'").c_str());
        takeScreenshot(folder + "/" + name + ".png");
    }
};

}  // namespace

TEST_F(HudScreensWindowTest, TitleThenIntroAndBannerThatGoAfterTheirLifetimeAndTheRadar) {
    const std::string title = file("fonts/title.png");
    ASSERT_TRUE(startGame(run, workDir));
    const Clock::time_point start = Clock::now();

    // The title fills the window during the start-up wait, before any frame.
    bool titleSeen = false;
    Picture screen;
    while (!titleSeen && secondsSince(start) < 90.0) {
        ASSERT_TRUE(grabScreen(screen));
        const InkMatch shown = matchFullWindowPicture(screen, title, 6);
        titleSeen = shown.total > 30 && shown.fraction() >= 0.9;
        if (!titleSeen) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(titleSeen) << "no title picture within 90 s";
    keep("hud_screens_title");
    EXPECT_TRUE(textGone(screen, levelText, introGreen));

    // The first frame brings "LEVEL 1", "GET READY" and the engine banner.
    bool introSeen = false;
    const Clock::time_point titleTime = Clock::now();
    while (!introSeen && secondsSince(titleTime) < 30.0) {
        ASSERT_TRUE(grabScreen(screen));
        introSeen = textShown(screen, levelText, introGreen);
    }
    ASSERT_TRUE(introSeen) << "no level intro after the title";
    keep("hud_screens_intro");
    EXPECT_TRUE(textShown(screen, numberText, introGreen));
    EXPECT_TRUE(textShown(screen, bannerText, statusYellow));
    EXPECT_GE(matchInk(screen, readyText, readyRed, 3).fraction(), 0.9)
        << "GET READY shows with the first frame";

    // The radar: the label, the player's green dot centred on (911, 650), and
    // enemy 0's red dot where its offset from the fixture's start puts it
    // (it may have walked a few units since).
    EXPECT_TRUE(textShown(screen, radarText, labelGrey));
    for (int y = 648; y <= 652; ++y)
        for (int x = 909; x <= 913; ++x) EXPECT_EQ(pixelAt(screen, x, y), 0x00BF00u) << x << "," << y;
    Player startPlace;  // the fixture starts at (0, 0) looking along +x
    Enemy walkers[enemyTotal];
    for (int e = 0; e < enemyTotal; ++e) {
        walkers[e].x = enemyStarts[e].x;
        walkers[e].z = enemyStarts[e].z;
    }
    float points[24];
    buildRadarPoints(startPlace, walkers, points);
    const WindowPoint enemyDot = windowPointOf(points[4], points[5]);
    int red = 0;
    for (int y = static_cast<int>(enemyDot.y) - 10; y <= static_cast<int>(enemyDot.y) + 10; ++y)
        for (int x = static_cast<int>(enemyDot.x) - 10; x <= static_cast<int>(enemyDot.x) + 10; ++x)
            red += pixelAt(screen, x, y) == 0xBF0000u;
    EXPECT_EQ(red, 25) << "one 5 x 5 red dot near " << enemyDot.x << ", " << enemyDot.y;

    // All three intro texts are gone once their 2 s are over, the banner after 3 s.
    bool introGone = false;
    const Clock::time_point introTime = Clock::now();
    while (!introGone && secondsSince(introTime) < 30.0) {
        ASSERT_TRUE(grabScreen(screen));
        introGone = textGone(screen, levelText, introGreen) && textGone(screen, numberText, introGreen) &&
                    textGone(screen, readyText, readyRed);
    }
    EXPECT_TRUE(introGone);
    EXPECT_GE(secondsSince(introTime), 0.5) << "the intro stays about 2 s";
    bool bannerGone = false;
    while (!bannerGone && secondsSince(introTime) < 30.0) {
        ASSERT_TRUE(grabScreen(screen));
        bannerGone = textGone(screen, bannerText, statusYellow);
    }
    EXPECT_TRUE(bannerGone);
    keep("hud_screens_after_intro");
    // The radar label is set every frame and stays.
    EXPECT_TRUE(textShown(screen, radarText, labelGrey));

    // F1 shows the engine banner in the status line again, at every press.
    for (int press = 0; press < 2; ++press) {
        pressKey("F1", 0.3);
        bool bannerBack = false;
        const Clock::time_point pressTime = Clock::now();
        while (!bannerBack && secondsSince(pressTime) < 30.0) {
            ASSERT_TRUE(grabScreen(screen));
            bannerBack = textShown(screen, bannerText, statusYellow);
        }
        EXPECT_TRUE(bannerBack) << "press " << press;
        if (press == 0) {
            keep("hud_screens_f1_banner");
            bool goneAgain = false;
            while (!goneAgain && secondsSince(pressTime) < 30.0) {
                ASSERT_TRUE(grabScreen(screen));
                goneAgain = textGone(screen, bannerText, statusYellow);
            }
            EXPECT_TRUE(goneAgain);
        }
    }
    EXPECT_EQ(endWithEscape(run), 0);
}

namespace {

struct MissingFile {
    const char* path;   // inside the game's folder
    const char* named;  // as the failure line names it
};

void PrintTo(const MissingFile& missing, std::ostream* out) { *out << missing.path; }

class MissingPictureWindowTest : public HudScreensWindowTest,
                                 public ::testing::WithParamInterface<MissingFile> {};

}  // namespace

TEST_P(MissingPictureWindowTest, IsCriticalWithCodeTwoBeforeTheFirstFrame) {
    ASSERT_EQ(std::remove(file(GetParam().path).c_str()), 0);
    ASSERT_TRUE(startGame(run, workDir));
    EXPECT_EQ(waitForExit(run, 90.0), 2);
    const std::string output = gameOutput(run);
    const std::string block =
        std::string("\n\nKritischer Fehler:\nDatei '") + GetParam().named + "' konnte nicht geladen werden.\n\n";
    ASSERT_GE(output.size(), block.size());
    EXPECT_EQ(output.substr(output.size() - block.size()), block) << output;
}

INSTANTIATE_TEST_SUITE_P(Files, MissingPictureWindowTest,
                         ::testing::Values(MissingFile{"fonts/consolefont.tga", "fonts\\consolefont.tga"},
                                           MissingFile{"fonts/title.png", "fonts\\title.png"}));

TEST_F(HudScreensWindowTest, AMissingFontStopsRightAfterTheConsoleLine) {
    ASSERT_EQ(std::remove(file("fonts/consolefont.tga").c_str()), 0);
    ASSERT_TRUE(startGame(run, workDir));
    EXPECT_EQ(waitForExit(run, 90.0), 2);
    const std::string output = gameOutput(run);
    EXPECT_NE(output.find("Konsole vorbereiten.\n\nKritischer Fehler:\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("Zeichen"), std::string::npos);
    EXPECT_EQ(output.find("maps\\"), std::string::npos);
}
