#pragma once
// Whole-file reads for tests, through the game's own reader.

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/paths.h"

// The whole file as bytes in a string; empty, and `ok` false, when it cannot be read.
inline std::string readFileText(const std::string& path, bool* ok = nullptr) {
    std::string contents;
    const bool read = readGameFile(path, contents);
    if (ok) *ok = read;
    return contents;
}

// The whole file as bytes; empty when it cannot be read.
inline std::vector<uint8_t> readFileBytes(const std::string& path) {
    const std::string text = readFileText(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}
