#pragma once
// A sound file read into memory as 16-bit samples (libsndfile reads it);
// no audio device is needed.

#include <cstdint>
#include <string>
#include <vector>

struct SoundClip {
    bool failed = true;
    int channels = 0;
    int sampleRate = 0;
    std::vector<int16_t> samples;  // channels interleaved
};

// Reads a sound file; `failed` is set when it is missing, unreadable, empty or
// not mono or stereo. Prints nothing: the caller reports.
SoundClip loadSoundClip(const std::string& path);
