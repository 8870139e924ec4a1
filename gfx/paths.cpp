#include "gfx/paths.h"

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
