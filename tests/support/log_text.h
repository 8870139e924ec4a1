#pragma once
// Searching what the game printed.

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

// Runs `body` and returns what it wrote to standard output.
template <typename Body>
std::string captureOutput(Body body) {
    std::ostringstream captured;
    std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
    body();
    std::cout.rdbuf(saved);
    return captured.str();
}

// The lines of `text` that begin with `prefix`, in order.
inline std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// How often `needle` occurs in `text`.
inline int countOf(const std::string& text, const std::string& needle) {
    int count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}
