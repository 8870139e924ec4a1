#pragma once
// The BSP format's 4-byte fields, little-endian whatever the host's order,
// read from raw bytes that carry no alignment. No GL.

#include <cstdint>
#include <cstring>

// A raw 4-byte field as the file's little-endian integer.
inline int32_t littleLong(uint32_t raw) {
    uint8_t b[4];
    std::memcpy(b, &raw, 4);
    const uint32_t v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    int32_t out;
    std::memcpy(&out, &v, 4);
    return out;
}

// A raw 4-byte field as the file's little-endian IEEE float.
inline float littleFloat(uint32_t raw) {
    const int32_t bits = littleLong(raw);
    float out;
    std::memcpy(&out, &bits, 4);
    return out;
}
