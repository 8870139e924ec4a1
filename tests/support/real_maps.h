#pragma once
// Real third-party maps from Debian's openarena-081-maps package, used only as
// test, fuzz and benchmark input.

#include <cstdint>
#include <string>
#include <vector>

#include "support/files.h"

// The package's map archive (a zip file).
inline const char* realMapsArchive = "/usr/share/games/openarena/baseoa/pak1-maps.pk3";

// Extracts the archive's maps/*.bsp into a cache under the build directory
// (once) and returns their paths, sorted. Empty, with a line on stderr, when
// the package is missing (scripts/install-deps installs it).
std::vector<std::string> realMapPaths();

// The real map with the most world faces (the first of equals by path).
struct LargestRealMap {
    std::string path;        // empty without the package
    std::string name;        // the file name without ".bsp"
    int32_t worldFaces = -1;
};

// Parses every real map (their log lines dropped) and picks the largest.
LargestRealMap largestRealMap();
