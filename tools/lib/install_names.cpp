/*
 * Checks names by their bytes alone, without looking at the disk, and spells out control bytes for
 * printing.
 */
#include "tools/lib/install_names.h"

#include <cstdio>

bool hasControlCharacter(const std::string& name) {
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and
    // count as control characters.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

std::string printableName(const std::string& name) {
    std::string text;
    for (const char c : name) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            text += escape;
        } else {
            text += c;
        }
    }
    return text;
}

std::string unsafeEntryReason(const std::string& name) {
    if (name.empty()) return "it has an empty name";
    if (hasControlCharacter(name)) return "it holds a control character";
    if (name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':'))
        return "it is an absolute path";
    size_t start = 0;
    // Whole components are compared, so "a/../b" is refused at its second part while "a..b"
    // passes.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return "it has a \"..\" component";
        start = end + 1;
    }
    return std::string();
}
