// The game's sound on its real path: the game in a real window with OpenAL
// Soft writing its output into a WAV file, and that recording checked: the
// blast 5 s after the click of its bomb, the blast on the left after a turn
// to the right, the self-hit and the dying, the M key's silence; and the log
// on standard output the same with sound, without a device and with a
// damaged sound file.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/game_window_fixture.h"
#include "support/log_text.h"
#include "support/sound_recording.h"
#include "support/window_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string bombDeathLine =
    "\n\nYou were hit by a bomb you put down yourself! Don't worry, this can happen to anyone. "
    "Better luck next time.\n";

// Loudness windows of 10 ms; the mixer writes exact zeros while nothing plays.
constexpr double window = 0.01;
constexpr double silent = 1e-4;

// Seconds of window index i.
double secondsAt(size_t i) { return double(i) * window; }

// The first window from `from` on that is followed by `quietSeconds` of silence; loudness.size() if none.
size_t quietFrom(const std::vector<double>& loudness, size_t from, double quietSeconds) {
    const size_t needed = static_cast<size_t>(quietSeconds / window);
    size_t run = 0;
    for (size_t i = from; i < loudness.size(); ++i) {
        run = loudness[i] < silent ? run + 1 : 0;
        if (run >= needed) return i + 1 - needed;
    }
    return loudness.size();
}

class SoundWindowTest : public GameWindowTest {
protected:
    // Starts the game recording its sound and waits until the level intro's
    // tune has played out: from then on only what the test does is heard.
    void startRecorded() {
        ASSERT_TRUE(startGameWithSound(run, workDir, SoundOutput::recorded));
        ASSERT_TRUE(focusGameWindow());
        const Clock::time_point start = Clock::now();
        while (secondsSince(start) < 60.0) {
            const std::vector<double> loudness = loudnessOf(readRecording(recordingPath(workDir)), window);
            const auto firstSound = std::find_if(loudness.begin(), loudness.end(), [](double v) { return v >= silent; });
            if (firstSound != loudness.end()) {
                introEnd = quietFrom(loudness, static_cast<size_t>(firstSound - loudness.begin()), 0.5);
                if (introEnd < loudness.size()) return;
            }
            pause(0.2);
        }
        FAIL() << "the level intro was never heard";
    }

    // Lays a bomb at the start and stays until it has killed the player and the level restarted.
    void layBombAndDie(int turnPixels = 0) {
        clickMouse(1, holdSeconds);
        for (int moved = 0; moved < turnPixels; moved += 240) {
            moveMouseBy(240, 0);
            pause(0.3);
        }
        ASSERT_TRUE(waitForOutput(run, bombDeathLine, 20.0));
        pause(3.0);
        EXPECT_EQ(endWithEscape(run), 0);
    }

    // The whole recording, read after the game ended and closed its file.
    Recording recording() { return readRecording(recordingPath(workDir)); }

    size_t introEnd = 0;
};

// The two logs around their first difference (they are thousands of lines long).
std::string whereTheyDiffer(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    const size_t from = at > 80 ? at - 80 : 0;
    return "at byte " + std::to_string(at) + ":\n" + a.substr(from, 200) + "\n---- instead of ----\n" +
           b.substr(from, 200);
}

// The first window at or above half the recording's loudest.
size_t blastStart(const std::vector<double>& loudness) {
    const double loudest = *std::max_element(loudness.begin(), loudness.end());
    return static_cast<size_t>(
        std::find_if(loudness.begin(), loudness.end(), [&](double v) { return v >= 0.5 * loudest; }) -
        loudness.begin());
}

}  // namespace

TEST_F(SoundWindowTest, TheBlastIsHeardFiveSecondsAfterTheClickLouderThanAnythingBefore) {
    startRecorded();
    layBombAndDie();
    const std::vector<double> loudness = loudnessOf(recording(), window);
    ASSERT_GT(loudness.size(), introEnd);
    const size_t blast = blastStart(loudness);
    // The fuse burns without a pause from the click to the blast.
    size_t click = blast;
    while (click > introEnd && loudness[click - 1] >= silent) --click;
    ASSERT_GT(click, introEnd) << "nothing silent between the intro and the click";
    EXPECT_NEAR(secondsAt(blast - click), 5.0, 0.4);
    const double before = *std::max_element(loudness.begin(), loudness.begin() + blast);
    const double blastPeak = *std::max_element(loudness.begin() + blast, loudness.begin() + blast + 100);
    EXPECT_GT(blastPeak, 1.5 * before);
}

TEST_F(SoundWindowTest, TheSelfHitIsFollowedByTheDyingAfterTheBlast) {
    startRecorded();
    layBombAndDie();
    const std::vector<double> loudness = loudnessOf(recording(), window);
    const size_t blast = blastStart(loudness);
    // The blast's sound is over 1.65 s after it began and the restart's
    // intro is 2 s after the hit at the blast's end: only the hit and the
    // dying fill the time between.
    const size_t from = blast + static_cast<size_t>(1.7 / window);
    const size_t to = blast + static_cast<size_t>(2.9 / window);
    ASSERT_LT(to, loudness.size());
    for (size_t block = from; block + 10 <= to; block += 10) {
        const double loudest = *std::max_element(loudness.begin() + block, loudness.begin() + block + 10);
        EXPECT_GT(loudest, 0.005) << "at " << secondsAt(block - blast) << " s after the blast began";
    }
}

TEST_F(SoundWindowTest, AfterTurningRightTheBlastOnTheLeftIsLouderInTheLeftChannel) {
    startRecorded();
    layBombAndDie(720);  // 90 degrees
    const Recording heard = recording();
    const size_t blast = blastStart(loudnessOf(heard, window));
    const std::vector<double> left = loudnessOf(heard, window, Channels::left);
    const std::vector<double> right = loudnessOf(heard, window, Channels::right);
    double leftSum = 0.0, rightSum = 0.0;
    for (size_t i = blast; i < blast + 100 && i < left.size(); ++i) {
        leftSum += left[i];
        rightSum += right[i];
    }
    EXPECT_GT(leftSum, 1.5 * rightSum);
}

TEST_F(SoundWindowTest, AfterMTheRecordingStaysSilent) {
    startRecorded();
    pressKey("m", holdSeconds);
    layBombAndDie();
    const std::vector<double> loudness = loudnessOf(recording(), window);
    ASSERT_GT(loudness.size(), introEnd + static_cast<size_t>(8.0 / window));
    EXPECT_EQ(quietFrom(loudness, introEnd, secondsAt(loudness.size() - introEnd)), introEnd);
}

// Standard output does not depend on the sound: the same log with sound
// recorded, without any device, and with a damaged sound file; standard
// error holds nothing with sound and one line without.
TEST_F(SoundWindowTest, TheLogIsTheSameWithSoundWithoutADeviceAndWithADamagedFile) {
    struct Run {
        const char* what;
        SoundOutput output;
        bool damage;
        int errorLines;
    };
    const Run runs[] = {{"with sound", SoundOutput::recorded, false, 0},
                        {"without a device", SoundOutput::noDevice, false, 1},
                        {"with a damaged file", SoundOutput::recorded, true, 1}};
    std::string firstLog;
    for (const Run& r : runs) {
        SCOPED_TRACE(r.what);
        // Each run has its own copy of data/ and its own output.
        const std::string dir = r.damage ? makeGameDirectory(LevelChoice::fixture) : workDir;
        ASSERT_FALSE(dir.empty());
        if (r.damage) std::ofstream(dir + "/sounds/blast.wav", std::ios::trunc) << "RIFF, but nothing more";
        GameRun game;
        ASSERT_TRUE(startGameWithSound(game, dir, r.output));
        ASSERT_TRUE(focusGameWindow());
        pause(4.0);
        const std::string errors = readFileText(dir + "/stderr.txt");
        const bool recorded = !readRecording(recordingPath(dir)).left.empty();
        EXPECT_EQ(endWithEscape(game), 0);
        const std::string log = gameOutput(game);
        EXPECT_EQ(countOf(errors, "\n"), r.errorLines) << errors;
        EXPECT_EQ(recorded, r.output == SoundOutput::recorded && !r.damage);
        if (firstLog.empty()) firstLog = log;
        EXPECT_TRUE(log == firstLog) << whereTheyDiffer(log, firstLog);
        stopGame(game);  // removes its copy of data/
        if (!r.damage) workDir = makeGameDirectory(LevelChoice::fixture);
    }
    EXPECT_NE(firstLog.find("Shader-program linked successfully."), std::string::npos);
}
