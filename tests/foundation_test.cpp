// The GL-free rules of start-up: how an info log is turned into text.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "gfx/shader.h"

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
