/*
 * Turns game paths into host paths and reads whole files through them.
 */
#include "gfx/paths.h"

#include <fstream>
#include <iterator>

std::string hostPath(const std::string& gamePath) {
#ifdef _WIN32
    return gamePath;
#else
    std::string path = gamePath;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
#endif
}

bool readGameFile(const std::string& gamePath, std::string& contents) {
    std::ifstream in(hostPath(gamePath), std::ios::binary);
    if (!in) return false;
    // Replaces whatever contents held; a failed open has already returned, leaving it untouched.
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}
