// The movers' hums in the audio layer, on OpenAL Soft's "wave" backend (no
// window, no device): a hum per moving piece, at most runLoopTotal at once
// with the oldest giving way, stopped by its piece's stop, silenced by the M
// switch and brought back with it for the pieces still moving.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "audio/game_sound.h"
#include "game/world.h"

namespace {

const std::string dataDir = std::string(QX_SOURCE_DIR) + "/data";
const std::string workDir = std::string(QX_BINARY_DIR) + "/game_sound_test";

class MoverHums : public testing::Test {
protected:
    World world;
    GameSound sound;
    std::string startDir;

    // The game loads sounds/ from its working directory, data/.
    void SetUp() override {
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        startDir = here;
        mkdir(workDir.c_str(), 0755);
        // ctest runs the cases side by side: each writes files of its own.
        const std::string name = workDir + "/" + testing::UnitTest::GetInstance()->current_test_info()->name();
        const std::string config = name + ".conf";
        std::ofstream(config) << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n"
                                 "frequency = 44100\n[wave]\nfile = "
                              << name << ".wav\n";
        setenv("ALSOFT_CONF", config.c_str(), 1);
        ASSERT_EQ(chdir(dataDir.c_str()), 0);
        for (int m = 0; m < 6; ++m) {
            Mover mover;
            mover.kind = MoverKind::door;
            world.movers.movers.push_back(mover);
        }
        world.player.x = 0.0f;
        world.player.y = 48.0f;
        world.player.z = 0.0f;
        startGameSound(sound, world);
        ASSERT_TRUE(gameSoundRunning(sound));
    }

    void TearDown() override {
        stopGameSound(sound);
        unsetenv("ALSOFT_CONF");
        ASSERT_EQ(chdir(startDir.c_str()), 0);
    }

    // One frame in which the movers' step gave these events.
    void frame(std::vector<MoverEvent> events) {
        world.movers.eventTotal += events.size();
        world.movers.events = std::move(events);
        updateGameSound(sound, world, {});
    }

    static MoverEvent started(int mover) {
        return {MoverEventKind::started, mover, glm::vec3(40.0f * float(mover), 48.0f, -100.0f)};
    }
    static MoverEvent stopped(int mover) { return {MoverEventKind::stopped, mover, glm::vec3(0.0f, 48.0f, -100.0f)}; }

    // The movers whose hum a voice plays, in voice order.
    std::vector<int> humming() const {
        std::vector<int> movers;
        for (const Voice& voice : sound.voices)
            if (voice.busy && voice.effect == SoundEffect::MoverRun) movers.push_back(voice.mover);
        return movers;
    }
    int kept() const {
        int count = 0;
        for (const RunLoop& loop : sound.runLoops) count += loop.on ? 1 : 0;
        return count;
    }
};

TEST_F(MoverHums, AStartedPieceHumsUntilItStops) {
    frame({started(2)});
    EXPECT_EQ(humming(), std::vector<int>{2});
    frame({});
    EXPECT_EQ(humming(), std::vector<int>{2});
    frame({stopped(2)});
    EXPECT_TRUE(humming().empty());
    EXPECT_EQ(kept(), 0);
}

TEST_F(MoverHums, APieceSetOffAgainHumsOnce) {
    frame({started(1)});
    frame({started(1)});
    EXPECT_EQ(humming(), std::vector<int>{1});
    EXPECT_EQ(kept(), 1);
}

TEST_F(MoverHums, AFifthPieceTakesTheOldestsPlace) {
    frame({started(0), started(1)});
    frame({started(2), started(3)});
    frame({started(4)});
    EXPECT_EQ(kept(), runLoopTotal);
    std::vector<int> movers = humming();
    std::sort(movers.begin(), movers.end());
    EXPECT_EQ(movers, (std::vector<int>{1, 2, 3, 4}));
    // The dropped one's stop finds no hum, and the others hum on.
    frame({stopped(0)});
    EXPECT_EQ(humming().size(), 4u);
}

TEST_F(MoverHums, SoundOffSilencesThemAndOnBringsBackThoseStillMoving) {
    frame({started(1), started(3)});
    sound.enabled = false;
    frame({});
    EXPECT_TRUE(humming().empty());
    frame({stopped(1)});
    sound.enabled = true;
    frame({});
    EXPECT_EQ(humming(), std::vector<int>{3});
}

}  // namespace
