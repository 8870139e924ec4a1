#include "tests/support/real_maps.h"

#include "assets/level.h"
#include "tests/support/log_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>

#include <unistd.h>

#ifndef QX_BINARY_DIR
#define QX_BINARY_DIR "."
#endif

namespace fs = std::filesystem;

// Lists the .bsp files of a directory, sorted by path.
static std::vector<std::string> listMaps(const fs::path& dir) {
    std::vector<std::string> paths;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".bsp") paths.push_back(it->path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Several test processes may ask at once, so each extracts into its own
// temporary folder and the first finished one is renamed into place.
std::vector<std::string> realMapPaths() {
    const fs::path cache = fs::path(QX_BINARY_DIR) / "real_maps";
    const fs::path mapsDir = cache / "maps";
    std::error_code ec;
    if (fs::exists(cache / "complete", ec)) return listMaps(mapsDir);
    if (!fs::exists(realMapsArchive, ec)) {
        std::cerr << "Real maps missing: " << realMapsArchive
                  << " not found; install the Debian package openarena-081-maps "
                     "(scripts/install-deps)." << std::endl;
        return {};
    }
    const fs::path staging = fs::path(QX_BINARY_DIR) / ("real_maps.tmp." + std::to_string(getpid()));
    fs::remove_all(staging, ec);
    fs::create_directories(staging, ec);
    const std::string command = std::string("unzip -o -q '") + realMapsArchive + "' 'maps/*.bsp' -d '" +
                                staging.string() + "'";
    if (std::system(command.c_str()) != 0) {
        std::cerr << "Real maps: extraction failed: " << command << std::endl;
        fs::remove_all(staging, ec);
        return {};
    }
    std::ofstream(staging / "complete") << "ok\n";
    fs::rename(staging, cache, ec);
    fs::remove_all(staging, ec);  // another process won the race, or the rename worked
    if (!fs::exists(cache / "complete", ec)) {
        std::cerr << "Real maps: could not fill the cache " << cache << std::endl;
        return {};
    }
    return listMaps(mapsDir);
}

// The loader logs every lump of every map; none of that is wanted here.
LargestRealMap largestRealMap() {
    LargestRealMap largest;
    for (const std::string& path : realMapPaths()) {
        const std::vector<uint8_t> bytes = readFileBytes(path);
        Level level;
        captureOutput([&] { parseLevel(bytes.data(), bytes.size(), path, level); });
        if (level.failed || level.lastFace - level.firstFace + 1 <= largest.worldFaces) continue;
        largest.worldFaces = level.lastFace - level.firstFace + 1;
        largest.path = path;
        largest.name = fs::path(path).stem().string();
    }
    return largest;
}
