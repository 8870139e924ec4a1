#pragma once
// The BSP format's 4-byte fields, little-endian whatever the host's order,
// read from raw bytes that carry no alignment. No GL.

#include <cstdint>
#include <cstring>

// A 4-byte field (an int32_t or an IEEE float) as the file lays it out:
// little-endian, with no alignment, so a disk record holds it as it lies in
// the file's bytes and reads and writes it through the host's own value.
template <typename Value>
struct LittleField {
    static_assert(sizeof(Value) == 4, "a 4-byte field");
    uint8_t bytes[4];
    LittleField() = default;
    LittleField(Value value) {
        uint32_t v;
        std::memcpy(&v, &value, 4);
        for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(v >> (8 * i));
    }
    operator Value() const {
        const uint32_t v = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        Value out;
        std::memcpy(&out, &v, 4);
        return out;
    }
};
using LittleInt = LittleField<int32_t>;
using LittleFloat = LittleField<float>;
