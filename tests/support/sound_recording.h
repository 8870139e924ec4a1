#pragma once
// The game's real audio path in a test: OpenAL Soft's "wave" backend writes
// what the game plays into a WAV file instead of a device, chosen through a
// config file named by ALSOFT_CONF; or a config that names no usable backend,
// so the game finds no device at all.

#include <string>
#include <vector>

#include "support/window_harness.h"

enum class SoundOutput {
    recorded,  // into recordingPath(workDir)
    noDevice,
};

// The recording of a game run in `workDir`.
std::string recordingPath(const std::string& workDir);

// Starts the game with its sound going where `output` says.
bool startGameWithSound(GameRun& run, const std::string& workDir, SoundOutput output);

// A recording as floats in -1..1 per channel.
struct Recording {
    int sampleRate = 0;
    std::vector<float> left;
    std::vector<float> right;
};

// Reads a 16-bit PCM stereo WAV; the data runs to the end of the file, so a
// recording whose header was never finished still reads. Empty on failure.
Recording readRecording(const std::string& path);

// Which channels a loudness measures.
enum class Channels { both, left, right };

// Root mean square per window of `windowSeconds`, from the start.
std::vector<double> loudnessOf(const Recording& recording, double windowSeconds, Channels channels = Channels::both);
