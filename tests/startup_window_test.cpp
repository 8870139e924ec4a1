// The game started for real on a private X server: its start-up log, the
// shader failures with their exit codes, and the two ways to end it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "support/game_window_fixture.h"
#include "support/window_harness.h"

namespace {

// Stops right after "OpenGL Version: " because the version that follows depends on the driver; the
// test compares this text with the very start of the output.
const std::string contextReport =
    "QUENDORAX\n"
    "GLFW initialized\n"
    "GLEW initialized\n"
    "\n"
    "Testing:\n"
    "OpenGL Version: ";

// The tests join this text directly to the lines expected after it, so it also fixes the order:
// nothing may be printed between this report and the first shader message.
const std::string compatibilityReport =
    "Having a compatibility-profile\n"
    "Context is NOT forward compatible.\n"
    "Doing illegal operation (glTranslate) now...\n"
    "Illegal operation did NOT cause an error message. :(\n"
    "\n";

const std::string sceneProgramLines =
    "Vertex-shader loaded and compiled successfully.\n"
    "Fragment-shader loaded and compiled successfully.\n"
    "Shader-program linked successfully.\n"
    "\n";

// Expected as the very end of the output, so the game must print nothing after it. A vertex shader
// that exists but is empty has to give the same lines.
const std::string missingVertexShaderLines =
    "Konnte Shader-File nicht finden!!!\n"
    "Dieser Fehler kommt z.Zt. immer wenn das Programm ueber Visual Studio gestartet wird.\n"
    "Workaround: Ueber die Kommandozeile die EXE-Datei starten.\n";

// True when `text` ends with `tail`.
bool endsWith(const std::string& text, const std::string& tail) {
    // The size check has to come first: with 3 characters of text and a tail of 5, the unsigned
    // subtraction would wrap to a huge position and compare would throw std::out_of_range.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class StartupWindowTest : public GameWindowTest {
protected:
    // Returns void because ASSERT_TRUE needs that. Tests that remove or replace game files do so
    // before calling it, so that the game meets the changed files while starting.
    void start() { ASSERT_TRUE(startGame(run, workDir)); }
};

}  // namespace

TEST_F(StartupWindowTest, LogsTheContextAndSceneProgramAndEndsWithEscape) {
    start();
    // Ending the game comes before reading its output, so the log is complete when it is compared.
    EXPECT_EQ(endWithEscape(run), 0);
    std::string output = gameOutput(run);
    EXPECT_EQ(output.compare(0, contextReport.size(), contextReport), 0);
    // The leading newline ties the report to the start of a line, and the joined strings require
    // the scene program's lines to follow it at once.
    EXPECT_NE(output.find("\n" + compatibilityReport + sceneProgramLines), std::string::npos);
    // The full-screen attempt succeeded, so neither windowed line is printed.
    EXPECT_EQ(output.find("context created"), std::string::npos);
}

TEST_F(StartupWindowTest, AWindowCloseRequestEndsTheGameNormally) {
    start();
    ASSERT_TRUE(focusGameWindow());
    ASSERT_TRUE(closeGameWindow());
    EXPECT_EQ(waitForExit(run), 0);
}

TEST_F(StartupWindowTest, TheFullScreenWindowCoversTheScreen) {
    start();
    ASSERT_TRUE(focusGameWindow());
    Picture screen;
    ASSERT_TRUE(grabScreen(screen));
    EXPECT_EQ(screen.width, 1024);
    EXPECT_EQ(screen.height, 768);
    EXPECT_EQ(endWithEscape(run), 0);
}

TEST_F(StartupWindowTest, MissingSceneVertexShaderEndsWithCodeOneBeforeTheFragmentFile) {
    ASSERT_EQ(std::remove(file("shader/simple_shader.vert").c_str()), 0);
    // A FIFO blocks whoever opens it: reading the fragment file would hang the game.
    ASSERT_EQ(std::remove(file("shader/simple_shader.frag").c_str()), 0);
    // mkfifo fails on a path that exists, so the real fragment file has to be removed first.
    ASSERT_EQ(mkfifo(file("shader/simple_shader.frag").c_str(), 0644), 0);
    start();
    // The time limit turns a hang into a failure: nothing ever writes to the FIFO, so a game that
    // opened it for reading would block and not exit with 1 in time.
    EXPECT_EQ(waitForExit(run, 20.0), 1);
    std::string output = gameOutput(run);
    EXPECT_TRUE(endsWith(output, compatibilityReport + missingVertexShaderLines)) << output;
    EXPECT_EQ(output.find("Fragment-shader"), std::string::npos);
}

TEST_F(StartupWindowTest, MissingSceneFragmentShaderIsReportedAndTheGameStillRuns) {
    ASSERT_EQ(std::remove(file("shader/simple_shader.frag").c_str()), 0);
    start();
    EXPECT_EQ(endWithEscape(run), 0);
    std::string output = gameOutput(run);
    // Unlike a missing vertex shader, this does not stop the game: the vertex shader still
    // compiles, the fragment error follows, and Escape still gives exit code 0.
    EXPECT_NE(output.find(compatibilityReport +
                          "Vertex-shader loaded and compiled successfully.\n"
                          "Fragment-shader compile error:\n"
                          "\n"),
              std::string::npos);
    // Searched for separately, so whatever the log holds between the compile error and the link
    // error does not matter.
    EXPECT_NE(output.find("\nShader-program link error:\n\n"), std::string::npos);
    EXPECT_EQ(output.find("Fragment-shader loaded"), std::string::npos);
}

TEST_F(StartupWindowTest, AMissingLevelEndsWithCodeOneBeforeAnyModelIsLoaded) {
    ASSERT_EQ(std::remove(file("maps/q3dm1.bsp").c_str()), 0);
    start();
    EXPECT_EQ(waitForExit(run, 20.0), 1);
    std::string output = gameOutput(run);
    // The game names the level with a backslash, although the test removes it under a forward
    // slash.
    EXPECT_TRUE(endsWith(output, "Error opening file: maps\\q3dm1.bsp\n")) << output;
    EXPECT_EQ(output.find("models\\"), std::string::npos);
}

TEST_F(StartupWindowTest, AnEmptySceneVertexShaderFailsLikeAMissingOne) {
    // Opening with "w" cuts the existing file to zero bytes, so it can still be found but holds no
    // source.
    FILE* source = std::fopen(file("shader/simple_shader.vert").c_str(), "w");
    ASSERT_NE(source, nullptr);
    std::fclose(source);
    start();
    EXPECT_EQ(waitForExit(run, 20.0), 1);
    std::string output = gameOutput(run);
    EXPECT_TRUE(endsWith(output, compatibilityReport + missingVertexShaderLines)) << output;
}

namespace {

// A strict program's source file that is missing or empty, and the path the game names.
struct BrokenStrictShader {
    // Used both to find the file in the game's directory and word for word in the expected
    // message, so it must be spelled as the game prints it.
    const char* path;
    bool empty;  // false: removed
};

// Names the case by its file in test listings.
void PrintTo(const BrokenStrictShader& shader, std::ostream* out) {
    *out << shader.path << (shader.empty ? ",empty" : ",missing");
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// base beside the one from StartupWindowTest.
class StrictShaderWindowTest : public StartupWindowTest,
                               public ::testing::WithParamInterface<BrokenStrictShader> {};

}  // namespace

TEST_P(StrictShaderWindowTest, AMissingOrEmptyFileIsCriticalWithCodeTwo) {
    if (GetParam().empty) {
        FILE* source = std::fopen(file(GetParam().path).c_str(), "w");
        ASSERT_NE(source, nullptr);
        std::fclose(source);
    } else {
        ASSERT_EQ(std::remove(file(GetParam().path).c_str()), 0);
    }
    start();
    // Strict programs end with code 2, while a missing scene vertex shader or level ends with 1.
    EXPECT_EQ(waitForExit(run, 20.0), 2);
    std::string output = gameOutput(run);
    // The message says "Fragment-shader" for the vertex file too, so one expected block serves
    // every row.
    std::string block = std::string("\n\nKritischer Fehler:\nDatei '") + GetParam().path +
                        "' konnte nicht geladen werden.\n\nFragment-shader compile error:\n\n";
    EXPECT_NE(output.find(block), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(ParticleProgram, StrictShaderWindowTest,
                         ::testing::Values(BrokenStrictShader{"shader/particleShader.vert", false},
                                           BrokenStrictShader{"shader/particleShader.frag", false},
                                           BrokenStrictShader{"shader/particleShader.vert", true}));

TEST_F(StartupWindowTest, AStrictProgramThatDoesNotLinkIsCriticalWithCodeTwo) {
    // Compiles on its own, but takes the colour the vertex shader writes as
    // the wrong type.
    FILE* source = std::fopen(file("shader/particleShader.frag").c_str(), "w");
    ASSERT_NE(source, nullptr);
    std::fputs("#version 130\nin vec2 particleColor;\nout vec4 fragColor;\n"
               "void main() { fragColor = vec4(particleColor, 0.0, 1.0); }\n",
               source);
    // Closing writes out the buffered source, so the game started next reads the whole shader.
    std::fclose(source);
    start();
    EXPECT_EQ(waitForExit(run, 20.0), 2);
    EXPECT_TRUE(endsWith(gameOutput(run),
                         "\n\nKritischer Fehler:\nFehler beim Linken der Partikel Shader.\n\n"))
        << gameOutput(run);
}
