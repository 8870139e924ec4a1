// The GL-free rules of start-up and the frame loop: the fixed matrices, the
// pacing of the game update, the options' start values, the host path and
// how an info log is turned into text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

#include "app/frame_pacing.h"
#include "gfx/options.h"
#include "game/camera.h"
#include "game/world.h"
#include "gfx/matrices.h"
#include "gfx/paths.h"
#include "gfx/shader.h"
#include "gfx/window.h"
#include "render/scene_state.h"

TEST(FixedMatrices, PerspectiveIsSixtyDegreesAtFourThirdsFromPointOneToFifteenHundred) {
    const double aspect = 1.3333334f;
    const double nearPlane = 0.1f;
    const double farPlane = 1500.0f;
    const double t = std::tan(30.0 * M_PI / 180.0) * nearPlane;
    const double r = t * aspect;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            double expected = 0.0;
            if (column == 0 && row == 0) expected = 2.0 * nearPlane / (2.0 * r);
            if (column == 1 && row == 1) expected = 2.0 * nearPlane / (2.0 * t);
            if (column == 2 && row == 2) expected = -(farPlane + nearPlane) / (farPlane - nearPlane);
            if (column == 2 && row == 3) expected = -1.0;
            if (column == 3 && row == 2)
                expected = -2.0 * farPlane * nearPlane / (farPlane - nearPlane);
            EXPECT_NEAR(projectionMatrix[column][row], expected, std::fabs(expected) * 1e-6)
                << "[" << column << "][" << row << "]";
        }
}

TEST(FixedMatrices, TheFigureViewIsSeventyFiveUnitsAheadAndIdentityIsIdentity) {
    glm::mat4 expected(1.0f);
    expected[3][2] = -75.0f;
    EXPECT_EQ(SceneCamera{}.figureView, expected);
    EXPECT_EQ(identityMatrix, glm::mat4(1.0f));
}

// The sky's depth is the buffer's last value below its clear, whatever its
// width: a 24-bit buffer stores it one step below the top, a 16-bit one too,
// and a float buffer holds it below 1.
struct SkyDepthCase {
    int bits;
    double steps;  // the buffer's top value, 0 for a float buffer
};
class SkyDepthTest : public ::testing::TestWithParam<SkyDepthCase> {};

TEST_P(SkyDepthTest, LiesOneStepBelowTheClear) {
    const SkyDepthCase c = GetParam();
    const double depth = skyDepthLimit(c.bits);
    if (c.steps > 0) EXPECT_EQ(std::lround(depth * c.steps), std::lround(c.steps) - 1);
    EXPECT_LT(float(depth), 1.0f);
    EXPECT_GT(depth, 0.99);
}

INSTANTIATE_TEST_SUITE_P(DepthBuffers, SkyDepthTest,
                         ::testing::Values(SkyDepthCase{24, 16777215.0}, SkyDepthCase{16, 65535.0},
                                           SkyDepthCase{0, 16777215.0}, SkyDepthCase{32, 0.0}));

TEST(FramePacing, TheUpdateRunsOnlyAfterMoreThanAHundredthOfASecond) {
    EXPECT_FALSE(gameUpdateDue(0.0, 0.0));
    EXPECT_FALSE(gameUpdateDue(0.005, 0.0));
    EXPECT_FALSE(gameUpdateDue(0.01, 0.0));
    EXPECT_TRUE(gameUpdateDue(0.0100001, 0.0));
    EXPECT_TRUE(gameUpdateDue(3.5, 1.0));
}

TEST(FramePacing, AtAboutTwoMillisecondsPerFrameEverySixthFrameUpdates) {
    // 2^-9 s per frame keeps every reading exact, so only the rule decides.
    const double frame = 1.0 / 512.0;
    double lastUpdate = 0.0;
    std::string pattern;
    for (int k = 1; k <= 18; ++k) {
        const bool due = gameUpdateDue(k * frame, lastUpdate);
        if (due) lastUpdate = k * frame;
        pattern += due ? 'U' : '.';
    }
    EXPECT_EQ(pattern, ".....U.....U.....U");
}

TEST(Options, StartWithTheFrameRateHiddenTheSceneFilledAndAllElseOn) {
    // Constant-initialised: the start values exist before main runs.
    constexpr Options startValues{};
    static_assert(startValues.lightmaps && startValues.vsync && startValues.enemyMovement &&
                      !startValues.showFrameRate && !startValues.wireframe &&
                      startValues.bilinearFiltering && startValues.mipmapping &&
                      startValues.useVertexBufferObjects && startValues.frustumCulling &&
                      startValues.transparency,
                  "option start values");
    static_assert(sizeof(Options) == 10, "ten switches");
    EXPECT_EQ(std::memcmp(&options, &startValues, sizeof(Options)), 0);
}

TEST(HostPath, EveryBackslashBecomesASlashAndNothingElseChanges) {
    EXPECT_EQ(hostPath("maps\\q3dm1.bsp"), "maps/q3dm1.bsp");
    EXPECT_EQ(hostPath("fonts\\consolefont.tga"), "fonts/consolefont.tga");
    EXPECT_EQ(hostPath("shader/simple_shader.vert"), "shader/simple_shader.vert");
    EXPECT_EQ(hostPath("models\\sub\\char1.obj"), "models/sub/char1.obj");
    EXPECT_EQ(hostPath(""), "");
}

namespace {

// An info-log case: the reported length, what the driver writes, the text printed.
struct LogCase {
    const char* name;
    int32_t length;
    const char* written;  // nullptr: the driver writes nothing
    std::string printed;
};

// Names the case in test listings.
void PrintTo(const LogCase& c, std::ostream* out) { *out << c.name; }

class InfoLogTest : public ::testing::TestWithParam<LogCase> {};

}  // namespace

TEST_P(InfoLogTest, PrintsTheBufferUpToItsFirstNul) {
    const LogCase& c = GetParam();
    int calls = 0;
    std::string text = readInfoLog(c.length, [&](int32_t size, char* buffer) {
        ++calls;
        EXPECT_EQ(size, c.length);
        if (c.written) std::memcpy(buffer, c.written, std::strlen(c.written) + 1);
    });
    EXPECT_EQ(text, c.printed);
    EXPECT_EQ(calls, c.length > 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, InfoLogTest,
    ::testing::Values(LogCase{"Empty", 0, nullptr, ""},
                      LogCase{"Negative", -3, nullptr, ""},
                      LogCase{"OnlyTheNul", 1, "", ""},
                      LogCase{"DriverText", 12, "0:1: error\n", "0:1: error\n"},
                      LogCase{"ShorterThanReported", 20, "short", "short"},
                      LogCase{"NothingWritten", 4, nullptr, "    "}),
    [](const ::testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });
