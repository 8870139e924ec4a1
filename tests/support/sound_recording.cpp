/*
 * Runs the game with a chosen OpenAL Soft configuration and measures the sound it leaves behind.
 * startGameWithSound writes the configuration and starts the game, readRecording turns the
 * resulting WAV into samples, and loudnessOf reduces these to one level per time window. A
 * recording that can't be read stays empty with a sample rate of 0, and loudnessOf turns that into
 * an empty list.
 */
#include "support/sound_recording.h"

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <fstream>

#include "support/files.h"

std::string recordingPath(const std::string& workDir) { return workDir + "/recording.wav"; }

// The environment is only changed around the start, so the child inherits it and no other run does.
bool startGameWithSound(GameRun& run, const std::string& workDir, SoundOutput output) {
    const std::string config = workDir + "/openal.conf";
    std::ofstream file(config);
    if (output == SoundOutput::recorded) {
        file << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
                "[wave]\nfile = "
             << recordingPath(workDir) << "\n";
    } else {
        file << "[general]\ndrivers = no-such-backend\n";
    }
    // Closing flushes the configuration to disk before the child can open it.
    file.close();
    setenv("ALSOFT_CONF", config.c_str(), 1);
    const bool started = startGame(run, workDir);
    unsetenv("ALSOFT_CONF");
    return started;
}

namespace {
uint32_t read32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // Lowest byte first, so the loop starts at the highest: 44 AC 00 00 becomes 0xAC44 = 44100.
    // The unsigned cast keeps bytes above 127 from sign-extending.
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}
uint16_t read16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}
}  // namespace

Recording readRecording(const std::string& path) {
    Recording recording;
    bool ok = false;
    const std::string bytes = readFileText(path, &ok);
    if (!ok || bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return recording;
    int channels = 0, bits = 0, rate = 0;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string tag = bytes.substr(at, 4);
        const uint32_t size = read32(bytes, at + 4);
        // Offsets count from the chunk's tag, with the body 8 bytes in: channels at 10, sample
        // rate at 12, bits per sample at 22.
        if (tag == "fmt " && at + 24 <= bytes.size()) {
            channels = read16(bytes, at + 10);
            rate = static_cast<int>(read32(bytes, at + 12));
            bits = read16(bytes, at + 22);
        }
        if (tag == "data") {
            // The format chunk must come before the data; without it both values are still 0 and
            // the recording is rejected.
            if (channels != 2 || bits != 16) return recording;
            recording.sampleRate = rate;
            // One frame is 4 bytes, left sample then right; an incomplete last frame is dropped.
            // Dividing by 32768 maps -32768 to -1 and 32767 to just under 1.
            for (size_t s = at + 8; s + 4 <= bytes.size(); s += 4) {
                recording.left.push_back(static_cast<int16_t>(read16(bytes, s)) / 32768.0f);
                recording.right.push_back(static_cast<int16_t>(read16(bytes, s + 2)) / 32768.0f);
            }
            return recording;
        }
        // Chunks are padded to an even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    return recording;
}

std::vector<double> loudnessOf(const Recording& recording, double windowSeconds, Channels channels) {
    std::vector<double> windows;
    const size_t length = static_cast<size_t>(windowSeconds * recording.sampleRate);
    // A window shorter than one sample would never advance the loop below.
    if (length == 0) return windows;
    // Only full windows count, so a shorter rest at the end is ignored. At 44100 Hz, 0.5 s is
    // 22050 frames.
    for (size_t start = 0; start + length <= recording.left.size(); start += length) {
        double sum = 0.0;
        for (size_t i = start; i < start + length; ++i) {
            const double l = channels == Channels::right ? 0.0 : recording.left[i];
            const double r = channels == Channels::left ? 0.0 : recording.right[i];
            sum += l * l + r * r;
        }
        // With both channels the sum holds two squares per frame, hence the factor 2: a constant
        // 0.5 on both sides gives 0.5, as it does for one side alone.
        windows.push_back(std::sqrt(sum / double(length * (channels == Channels::both ? 2 : 1))));
    }
    return windows;
}
