// Every GL error code maps to its line without a GL context: the error read
// is swapped for a queue of codes.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>

#include "gfx/shader.h"
#include "support/log_text.h"

namespace {

std::deque<uint32_t> pendingErrors;

// Hands out the queued codes oldest first, then "no error", like glGetError.
uint32_t queuedError() {
    if (pendingErrors.empty()) return GL_NO_ERROR;
    uint32_t code = pendingErrors.front();
    pendingErrors.pop_front();
    return code;
}

struct ErrorCase {
    uint32_t code;
    const char* printed;
};

// Names the case by its code in test listings.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << "0x" << std::hex << c.code; }

class GlErrorTest : public ::testing::TestWithParam<ErrorCase> {
protected:
    void SetUp() override {
        pendingErrors.clear();
        setGlErrorSource(queuedError);
    }
    void TearDown() override { setGlErrorSource(nullptr); }
};

// Runs checkGlError once and returns what it printed.
std::string printedByCheck() {
    return captureOutput([] { checkGlError(); });
}

}  // namespace

TEST_P(GlErrorTest, PrintsTheLineOfItsCode) {
    pendingErrors.push_back(GetParam().code);
    EXPECT_EQ(printedByCheck(), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    EveryCode, GlErrorTest,
    ::testing::Values(
        ErrorCase{GL_NO_ERROR, ""},
        ErrorCase{GL_INVALID_ENUM, "GL: enum argument out of range.\n"},
        ErrorCase{GL_INVALID_VALUE, "GL: Numeric argument out of range.\n"},
        ErrorCase{GL_INVALID_OPERATION, "GL: Operation illegal in current state.\n"},
        ErrorCase{GL_OUT_OF_MEMORY, "GL: Not enough memory left to execute command.\n"},
        ErrorCase{GL_INVALID_FRAMEBUFFER_OPERATION, "GL: Framebuffer object is not complete.\n"},
        ErrorCase{GL_STACK_OVERFLOW, "GL: Unknown error.\n"},
        ErrorCase{GL_STACK_UNDERFLOW, "GL: Unknown error.\n"},
        ErrorCase{0x1234, "GL: Unknown error.\n"}));

TEST_F(GlErrorTest, ReadsOnlyTheOldestErrorAndLeavesTheRestPending) {
    pendingErrors = {GL_INVALID_VALUE, GL_OUT_OF_MEMORY};
    EXPECT_EQ(printedByCheck(), "GL: Numeric argument out of range.\n");
    ASSERT_EQ(pendingErrors.size(), 1u);
    EXPECT_EQ(pendingErrors.front(), static_cast<uint32_t>(GL_OUT_OF_MEMORY));
    EXPECT_EQ(printedByCheck(), "GL: Not enough memory left to execute command.\n");
    EXPECT_EQ(printedByCheck(), "");
}
