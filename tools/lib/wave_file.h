#pragma once
// 16-bit PCM WAV files written byte for byte by our own code, so every run of
// the sound generator gives the same files.

#include <cstdint>
#include <vector>

// A RIFF/WAVE file with one "fmt " chunk (PCM, 16 bits) and one "data" chunk;
// `samples` holds the channels interleaved.
std::vector<uint8_t> encodeWave(const std::vector<int16_t>& samples, int channels, int sampleRate);
