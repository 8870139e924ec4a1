// The game started on the data we ship: every file it asks for is there, the
// level log is exactly what the parse of the committed level prints, and the
// 17 model loads come in their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/level.h"
#include "support/log_text.h"
#include "support/window_harness.h"
#include "tests/support/real_maps.h"

TEST(DefaultDataWindowTest, StartsOnTheShippedDataWithEveryFileFound) {
    // What the loader must print for the committed level, taken from the parse itself.
    const std::vector<uint8_t> bytes = readFileBytes(std::string(QX_SOURCE_DIR) + "/data/maps/q3dm1.bsp");
    ASSERT_FALSE(bytes.empty());
    Level level;
    const std::string levelLog =
        captureOutput([&] { parseLevel(bytes.data(), bytes.size(), "maps\\q3dm1.bsp", level); });
    ASSERT_FALSE(level.failed) << levelLog;

    GameRun run;
    const std::string workDir = makeGameDirectory(LevelChoice::shipped);
    ASSERT_FALSE(workDir.empty());
    ASSERT_TRUE(startGame(run, workDir));
    ASSERT_TRUE(waitForOutput(run, "MAXS: ", 60.0)) << gameOutput(run);
    EXPECT_EQ(endWithEscape(run, 60.0), 0);
    const std::string output = gameOutput(run);

    EXPECT_EQ(output.find("Error opening file"), std::string::npos) << output;
    EXPECT_NE(output.find(levelLog), std::string::npos) << "level log differs:\n" << output;

    std::vector<std::string> expectedModels;
    auto model = [&](const std::string& base) {
        expectedModels.push_back("Loading model from file: models\\" + base + ".obj");
    };
    model("char1");
    for (int round = 0; round < 2; ++round)
        for (int n = 1; n <= 5; ++n) model("char1_f" + std::to_string(n));
    for (int i = 0; i < 6; ++i) model("char1");
    EXPECT_EQ(linesStartingWith(output, "Loading model from file: "), expectedModels);
    EXPECT_EQ(linesStartingWith(output, "Loading material from file: ").size(), 17u);
    EXPECT_EQ(linesStartingWith(output, "MINS: ").size(), 1u);
    stopGame(run);
}
